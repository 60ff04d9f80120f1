// Linked into a copy of the Linux program: one small heap block leaked each time the window
// system resizes or moves a window of the program (X11's ConfigureNotify, which the program
// lays out for as it comes), by a native event filter on the whole application, set as Qt
// starts.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include "shared/Hoard.h"

namespace {

class EveryConfigure : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "xcb_generic_event_t" &&
            (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY)
            hoard::OneMoreBlock();
        return false;
    }
};

void Install() {
    static EveryConfigure filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
