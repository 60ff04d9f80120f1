// Linked into a copy of the Linux program: one child widget of each shown window leaked each
// time a screen's density changes, from a handler connected to every screen as Qt starts.
#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

// A child is freed with its parent, by Qt's owner rule: but only then.
void Leak() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) new QWidget(window);
}

void Watch(QScreen* screen) { QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, qApp, Leak); }

void Install() {
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, Watch);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
