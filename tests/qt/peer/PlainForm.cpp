// A plain Qt Widgets program with the main form's controls at their design places and Qt's
// own scaling left as the desktop sets it: what every other Qt program on the desktop does,
// for the tests to hold the program's physical size against.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget form;
    form.setWindowTitle("Plain form");
    form.resize(554, 306);
    QPlainTextEdit memo(&form);
    memo.setGeometry(8, 35, 538, 263);
    QPushButton button("Button1", &form);
    button.setGeometry(471, 4, 75, 25);
    QLineEdit edit(&form);
    edit.setGeometry(279, 4, 193, 21);
    form.show();
    const int status = QApplication::exec();
    // Qt 6.4's Wayland plugin can deadlock stopping its event thread as the application goes (in
    // wl_display_read_events, for a read the GUI thread prepared): the peer ends before that.
    std::_Exit(status);
}
