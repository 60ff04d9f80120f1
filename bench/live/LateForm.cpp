// The peer made late on purpose, for the live-resize benchmark to show that it catches a
// layout behind the window: the controls are laid out for each size 60 ms after the window
// took it, so a window dragged in 16 ms steps is painted at each new size with the layout
// of an older one.
#include <QResizeEvent>
#include <QTimer>

#include "PeerForm.h"

namespace {

class LateForm : public PeerForm {
protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        QTimer::singleShot(60, this, [this, size = event->size()] { LayOut(size); });
    }
};

}  // namespace

int main(int argc, char** argv) { return RunPeer<LateForm>(argc, argv); }
