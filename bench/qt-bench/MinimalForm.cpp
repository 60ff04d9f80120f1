// The least a Qt program does to show AnchorForm's window: the same widgets, caption, font and
// design rectangles, placed by hand at 96 pixels per inch; no form description, no component
// layer, no anchoring, no icon. What AnchorForm costs beyond this is the layer's.
#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    // The same conditions as AnchorForm's: Qt's own scaling off, X11.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // Tahoma comes with Wine's fonts, outside fontconfig's directories: AnchorForm loads it too.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));

    QWidget form;
    form.setWindowTitle(QString::fromUtf8("GUI\u3000フォームのサイズ変更にコンポーネント位置を追従"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    form.setFont(font);
    form.resize(554, 306);

    auto* memo = new QPlainTextEdit(QStringLiteral("Memo1\n"), &form);
    memo->setGeometry(8, 35, 538, 263);
    memo->setTabChangesFocus(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* button = new QPushButton(QStringLiteral("Button1"), &form);
    button->setGeometry(471, 4, 75, 25);
    button->setAutoDefault(false);
    auto* edit = new QLineEdit(QStringLiteral("Edit1"), &form);
    edit->setGeometry(279, 4, 193, 21);

    form.show();
    memo->setFocus();
    return app.exec();
}
