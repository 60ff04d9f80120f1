// A plain Qt Widgets program with the main form's controls at their design places and Qt's
// own scaling left as the desktop sets it: what every other Qt program on the desktop does,
// for the tests to hold the program's physical size against.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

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
    return QApplication::exec();
}
