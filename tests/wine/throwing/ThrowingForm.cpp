// A program of the tests' own, run by the same entry as AnchorForm.exe, whose form's buttons
// fail: each click handler throws its button's caption as the message, so the tests see how an
// error in the middle of handling a message reaches the user, and that the program goes on
// afterwards. Its form also fails every density change it is told of, so that the tests see
// the window take nothing the form did not answer.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/Program.h"
#include "ui/core/Application.h"
#include "ui/core/Controls.h"
#include "ui/core/Forms.h"

using namespace ui;

namespace {

// Each button's caption in ThrowingForm.form, by the button's name.
constexpr std::pair<std::string_view, const char*> kCaptions[] = {
    {"Sentence", "The handler refused the click"},
    {"FullStop", "Already a full stop."},
    {"Empty", ""},
    {"Comma", "Ends in a comma,"},
    {"Hyphen", "Ends in a hyphen-"},
    {"Slash", "Ends in a slash/"},
    {"Japanese", "クリックを拒否しました"},
};

class TThrowingForm : public TForm {
public:
    TButton* Sentence = nullptr;
    TButton* FullStop = nullptr;
    TButton* Empty = nullptr;
    TButton* Comma = nullptr;
    TButton* Hyphen = nullptr;
    TButton* Slash = nullptr;
    TButton* Japanese = nullptr;

    void ButtonClick(TComponent* Sender) {
        for (const auto& [name, caption] : kCaptions)
            if (Sender->Name() == name) throw Exception(caption);
        throw Exception("no caption for " + Sender->Name());
    }

    explicit TThrowingForm(TComponent* Owner) : TForm(Owner) {}
    std::optional<Size> NativeDensityChanged(const DensityChange& change) override {
        throw Exception("The form refused the density " + std::to_string(change.NewDensity));
    }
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

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunProgram(MakePlatform, [] { Application->CreateForm<ThrowingForm>(); });
}
