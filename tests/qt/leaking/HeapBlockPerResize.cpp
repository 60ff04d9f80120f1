// Linked into a copy of the Linux program: one small heap block leaked each time a window of
// the program is resized, by an event filter on the whole application, set as Qt starts.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "shared/Hoard.h"

namespace {

class EveryResize : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The form's widget, not the controls inside it, nor the native window behind it.
        if (event->type() == QEvent::Resize && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            hoard::OneMoreBlock();
        return false;
    }
};

void Install() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new EveryResize(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
