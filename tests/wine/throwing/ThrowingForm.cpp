// A form of the tests' own whose buttons fail: each click handler throws its button's
// caption as the message, so the tests see how an error in the middle of handling a
// message reaches the user, and that the program goes on afterwards.
#include <windows.h>

#include "ui/core/Controls.h"
#include "ui/core/Application.h"

using namespace ui;

namespace {

class TThrowingForm : public TForm {
public:
    TButton* Sentence = nullptr;
    TButton* FullStop = nullptr;
    TButton* Empty = nullptr;
    TButton* Comma = nullptr;
    TButton* Hyphen = nullptr;
    TButton* Slash = nullptr;
    TButton* Japanese = nullptr;

    void ButtonClick(TComponent* Sender) { throw Exception(static_cast<TButton*>(Sender)->Caption()); }

    explicit TThrowingForm(TComponent* Owner) : TForm(Owner) {}
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            TClassInfo c("TThrowingForm", &TForm::StaticClassInfo());
            c.Field("Sentence", &TThrowingForm::Sentence)
                .Field("FullStop", &TThrowingForm::FullStop)
                .Field("Empty", &TThrowingForm::Empty)
                .Field("Comma", &TThrowingForm::Comma)
                .Field("Hyphen", &TThrowingForm::Hyphen)
                .Field("Slash", &TThrowingForm::Slash)
                .Field("Japanese", &TThrowingForm::Japanese)
                .Method("ButtonClick", &TThrowingForm::ButtonClick);
            return c;
        }();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

TThrowingForm* ThrowingForm = nullptr;
[[maybe_unused]] const bool Registered = (ClassRegistry::Register(TThrowingForm::StaticClassInfo()), true);

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const ApplicationScope application(MakePlatform());
    try {
        Application->Initialize();
        Application->CreateForm(ThrowingForm);
        Application->Run();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
    return 0;
}
