#pragma once
// The form a user would otherwise write in plain Qt: AnchorForm's window with the same
// widgets, caption and font, its three controls placed by hand from the window's size. On
// X11 it lays out at the desktop's density (Xft.dpi) with Qt's own scaling off, as AnchorForm
// does; on Wayland in the output's logical pixels, which Qt draws at the output's scale.
// Where the numbers come from: tests/shared/Expectations.h, the one layout oracle.
#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "shared/Expectations.h"

class PeerForm : public QWidget {
public:
    PeerForm() {
        ppi_ = QGuiApplication::platformName() == QLatin1String("xcb") ? qRound(screen()->logicalDotsPerInch())
                                                                         : expectations::DesignPpi;
        setWindowTitle(QString::fromUtf8("GUI\u3000フォームのサイズ変更にコンポーネント位置を追従"));
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(expectations::Scale(11, ppi_, expectations::DesignPpi));
        setFont(font);
        memo_ = new QPlainTextEdit(QStringLiteral("Memo1\n"), this);
        memo_->setTabChangesFocus(true);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        button_ = new QPushButton(QStringLiteral("Button1"), this);
        button_->setAutoDefault(false);
        edit_ = new QLineEdit(QStringLiteral("Edit1"), this);
        const expectations::ClientSize design = expectations::At(ppi_, expectations::DesignClient);
        resize(design.Width, design.Height);
        LayOut(size());
    }

protected:
    // The anchoring written out: the memo stretches, the edit and the button keep their
    // distance from the right edge.
    void LayOut(QSize client) {
        const expectations::FormLayout l = expectations::AnchoredLayout({client.width(), client.height()}, ppi_);
        auto place = [](QWidget* w, const expectations::Box& b) {
            w->setGeometry(b.Left, b.Top, std::max(b.Width, 0), std::max(b.Height, 0));
        };
        place(memo_, l.Memo);
        place(button_, l.Button);
        place(edit_, l.Edit);
    }

private:
    int ppi_ = expectations::DesignPpi;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* button_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

// Shows a peer of class `Form` until it is closed, in the conditions AnchorForm runs in: Qt's
// own scaling off, Wine's Tahoma where fontconfig has none.
template <class Form>
int RunPeer(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    Form form;
    form.show();
    return QApplication::exec();
}
