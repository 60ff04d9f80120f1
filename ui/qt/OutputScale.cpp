// A window drawn again at its output's scale when that scale changes under it (Wayland).
#include "OutputScale.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "Binding.h"
#include "WindowNow.h"

namespace ui::qt {

namespace {

// Follows one window's output: a child of the window, gone with it.
class OutputScaleFollower final : public QObject {
public:
    OutputScaleFollower(QWidget& widget, IFormEvents& events)
        : QObject(&widget), widget_(widget), window_(*widget.windowHandle()), events_(events) {
        // A new scale comes as a change of the screen's logical geometry (the output's mode
        // divided by its scale); a window that is not exposed then is followed when it is next
        // exposed.
        for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &OutputScaleFollower::Watch);
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::UpdateRequest:
            // The frame asked for came: the compositor shows the window.
            if (awaitingFrame_) {
                awaitingFrame_ = false;
                QMetaObject::invokeMethod(this, [this] { Remake(); }, Qt::QueuedConnection);
            }
            break;
        case QEvent::Expose:
            if (remade_ && window_.isExposed()) {
                remade_ = false;
                ReleaseOldBuffers();
            }
            Soon();
            break;
        default: break;
        }
        return false;
    }

private:
    void Watch(QScreen* screen) { connect(screen, &QScreen::geometryChanged, this, &OutputScaleFollower::Soon); }

    // Once the screen's change has been delivered whole: the screen sends several signals for
    // one change of the output.
    void Soon() {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(this, [this] { pending_ = false; Follow(); }, Qt::QueuedConnection);
    }

    bool Stale() const {
        return window_.handle() && window_.isExposed() && window_.devicePixelRatio() != window_.screen()->devicePixelRatio();
    }

    void Follow() {
        if (awaitingFrame_ || !Stale()) return;
        // Only a window the compositor shows is made again: a new toplevel of one it hides
        // (sway's scratchpad) would be shown. It shows the window if it asks for the frame after
        // this one; one it hides gets no frame, and Qt takes it for unexposed a while later.
        awaitingFrame_ = true;
        widget_.repaint();
        window_.requestUpdate();
    }

    void Remake() {
        if (!Stale()) return;
        // Made again as Qt does for a screen a platform window cannot follow (OutputScale.h). The
        // style's cached bevels (a button's), drawn at the highest scale of all outputs, go too.
        QPixmapCache::clear();
        const WindowState state = ReadWindow(widget_).State;
        Guarded(events_, [&] { events_.NativeRemade(state); });
        window_.destroy();
        remade_ = true;
        window_.setVisible(true);
    }

    // At the new platform window's first exposure: Qt 6.4 would paint into a free old buffer of the
    // window's size in device pixels, at its old scale (a full screen at 1, then at 2 on an output of
    // half the size). Painted once at a size no buffer has, the backing store lets them go.
    void ReleaseOldBuffers() {
        QBackingStore& store = *widget_.backingStore();
        store.resize(QSize(1, 1));
        store.beginPaint(QRegion(0, 0, 1, 1));
        store.endPaint();
    }

    QWidget& widget_;
    QWindow& window_;
    IFormEvents& events_;
    bool pending_ = false;
    bool awaitingFrame_ = false;  // from a stale window's frame until the compositor asks for the next
    bool remade_ = false;         // until the new platform window is first exposed
};

}  // namespace

void FollowOutputScale(QWidget& window, IFormEvents& events) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) new OutputScaleFollower(window, events);
}

}  // namespace ui::qt
