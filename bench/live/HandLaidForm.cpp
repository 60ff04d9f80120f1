// The peer: lays its controls out by hand in resizeEvent, before the resized window is
// painted.
#include <QResizeEvent>

#include "PeerForm.h"

namespace {

class HandLaidForm : public PeerForm {
protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        LayOut(size());
    }
};

}  // namespace

int main(int argc, char** argv) { return RunPeer<HandLaidForm>(argc, argv); }
