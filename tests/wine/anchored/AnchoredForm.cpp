// A program of the tests' own, run by the same entry as AnchorForm.exe, whose form description
// (AnchoredForm.form) sets its controls' anchors itself and asks for a client area narrower
// than a window with a caption can be: the window system gives the window another size than
// the one asked for, and where the window's frame is first measured at another density than
// its own, it reports that size before the form is whole.
#include <windows.h>

#include "app/Program.h"
#include "ui/core/Application.h"
#include "ui/core/Controls.h"
#include "ui/core/Forms.h"

using namespace ui;

namespace {

class TAnchoredForm : public TForm {
public:
    TEdit* TopRight = nullptr;
    TEdit* Across = nullptr;
    TEdit* FixedHeight = nullptr;
    TMemo* Whole = nullptr;
    TButton* BottomRight = nullptr;
    TEdit* BottomLeft = nullptr;

    explicit TAnchoredForm(TComponent* Owner) : TForm(Owner) {}
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            TClassInfo c("TAnchoredForm", &TForm::StaticClassInfo());
            c.Field("TopRight", &TAnchoredForm::TopRight)
                .Field("Across", &TAnchoredForm::Across)
                .Field("FixedHeight", &TAnchoredForm::FixedHeight)
                .Field("Whole", &TAnchoredForm::Whole)
                .Field("BottomRight", &TAnchoredForm::BottomRight)
                .Field("BottomLeft", &TAnchoredForm::BottomLeft);
            return c;
        }();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

TAnchoredForm* AnchoredForm = nullptr;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunProgram(MakePlatform, [] { Application->CreateForm<AnchoredForm>(); });
}
