// A window drawn again at its output's scale when that scale changes under it (Wayland).
#include "OutputScale.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ui::qt {

namespace {

// Follows one window's output: a child of the window, gone with it.
class OutputScaleFollower final : public QObject {
public:
    explicit OutputScaleFollower(QWidget& widget) : QObject(&widget), widget_(widget), window_(*widget.windowHandle()) {
        // A new scale comes as a change of the screen's logical geometry (the output's mode
        // divided by its scale); a window that is not exposed then (hidden in a scratchpad, say)
        // is made again when it is next exposed.
        for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &OutputScaleFollower::Watch);
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Expose) return false;
        // The new platform window's first exposure comes once the compositor has given it its
        // size and has given back the old one's buffers. Qt 6.4 would paint into any free
        // buffer of the window's size in device pixels, at the scale that buffer was made for:
        // where that size stays (a full screen at 1, then at 2 on an output of half the size),
        // into an old one, at the old scale. Painted once at a size no buffer has, the backing
        // store lets them go; back at the window's size, it is painted whole.
        if (remade_ && window_.isExposed()) {
            remade_ = false;
            QBackingStore& store = *widget_.backingStore();
            store.resize(QSize(1, 1));
            store.beginPaint(QRegion(0, 0, 1, 1));
            store.endPaint();
        }
        Soon();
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

    void Follow() {
        if (!window_.handle() || !window_.isExposed() || window_.devicePixelRatio() == window_.screen()->devicePixelRatio())
            return;
        // Qt 6.4 reads the output's scale only when it makes a platform window: make it again,
        // as Qt itself does for a screen the window's platform window cannot follow. The style
        // keeps the pictures of the bevels it drew (a button's) by their size in logical pixels,
        // drawn at the highest scale of all outputs then: they are drawn again.
        QPixmapCache::clear();
        window_.destroy();
        remade_ = true;
        window_.setVisible(true);
    }

    QWidget& widget_;
    QWindow& window_;
    bool pending_ = false;
    bool remade_ = false;  // until the new platform window is first exposed
};

}  // namespace

void FollowOutputScale(QWidget& window) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) new OutputScaleFollower(window);
}

}  // namespace ui::qt
