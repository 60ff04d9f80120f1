// The application, its scope and the program's `Application`, and the rule for what an error
// box shows.
#include "Application.h"

#include <utility>

#include "Controls.h"

namespace ui {

namespace {

// The classes a form description may create by name.
void RegisterStandardClasses() {
    for (const TClassInfo* c : {&TMemo::StaticClassInfo(), &TEdit::StaticClassInfo(), &TButton::StaticClassInfo(),
                                &TForm::StaticClassInfo()})
        ClassRegistry::Register(*c);
}

}  // namespace

// ---- TApplication ----

std::function<void()> TApplication::InitProc;

TApplication::TApplication(std::unique_ptr<IPlatform> platform)
    : TComponent(nullptr), platform_(std::move(platform)) {
    RegisterStandardClasses();
    Title = platform_->ExecutableTitle();
}

TApplication::~TApplication() {
    DestroyComponents();
    for (const auto& forget : forgetForms_) forget();
}

void TApplication::Initialize() {
    if (const auto init = std::exchange(InitProc, nullptr)) init();
}

void TApplication::Run() {
    if (!mainForm_) return;
    mainForm_->Show(platform_->LauncherShowState());
    if (!terminated_) platform_->RunMessageLoop();
}

void TApplication::FormClosed(const TForm& form) {
    if (&form == mainForm_) Terminate();
}

void TApplication::Terminate() {
    terminated_ = true;
    platform_->Quit();
}

std::string ExceptionText(const std::string& message) {
    // Comparing the last byte is enough: in UTF-8 every byte of a character past ASCII is
    // greater than '.', and so is that character's code.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

void TApplication::ShowException(const Exception& e) { platform_->ShowErrorBox(Title, ExceptionText(e.Message)); }

Exception ExceptionToShow(std::exception_ptr error) {
    // Not even a standard exception's what(): its words are the library's, not the user's.
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e;
    } catch (...) {
        return Exception("");
    }
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        ShowException(ExceptionToShow(error));
    } catch (...) {
        // Showing the error failed too; there is nobody left to tell.
    }
}

// ---- the program's application object ----

TApplication* Application = nullptr;

ApplicationScope::ApplicationScope(std::unique_ptr<IPlatform> platform)
    : app_(new TApplication(std::move(platform))), previous_(Application) {
    Application = app_.get();
}

ApplicationScope::~ApplicationScope() {
    app_.reset();  // the forms first, then the window system under them
    Application = previous_;
    TApplication::InitProc = nullptr;
}

}  // namespace ui
