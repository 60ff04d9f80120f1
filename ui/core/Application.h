#pragma once
// The application: the forms it owns, its message loop, the rule for what an error box shows,
// and the program's `Application`, which lives for one ApplicationScope.

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "Components.h"
#include "FormHost.h"
#include "Forms.h"
#include "Platform.h"

namespace ui {

// Made only by an ApplicationScope, so that `Application` exists whenever an application does.
// Its forms reach it only as their host, which it hands each one as it creates it.
class TApplication : public TComponent, private IFormHost {
public:
    ~TApplication() override;

    // Runs the deferred initialisation registered in InitProc, if any, once.
    void Initialize();

    // Creates a form owned by the application; the first becomes the main form. `Reference`, a
    // global pointer to the form's class (Form1), holds the form's address before its constructor
    // runs, and is null again if construction fails or once the application ends.
    template <auto& Reference>
    void CreateForm();

    // Shows the main form and dispatches messages until it is closed.
    void Run();
    void Terminate();

    void ShowException(const Exception& e);
    // The rule for whatever escaped the start, the loop or a window system's callback: shown
    // in an error box (ExceptionToShow); never throws.
    void HandleException(std::exception_ptr error) noexcept override;

    TForm* MainForm() const { return mainForm_; }
    IPlatform& Platform() const override { return *platform_; }

    // Whether the main form's window asks for a taskbar button of its own: read as the main
    // form is created (FormWindowParams::TaskbarButton).
    bool MainFormOnTaskBar = false;
    std::string Title;
    // Deferred initialisation for the application that comes up next: its Initialize runs it,
    // and it is gone when that application ends, whether it ran or not.
    static std::function<void()> InitProc;

private:
    friend class ApplicationScope;
    explicit TApplication(std::unique_ptr<IPlatform> platform);

    // IFormHost
    // Closing the main form ends the program.
    void FormClosed(const TForm& form) override;

    std::unique_ptr<IPlatform> platform_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    // Clears each reference CreateForm filled, once the forms are gone.
    std::vector<void (*)()> forgetForms_;
};

// The program's application object; it exists while an ApplicationScope does, and so while
// any form or window does.
extern TApplication* Application;

// Brings up an application on a window system and makes it `Application` for the scope's
// lifetime; at the end destroys it with its forms, then the window system.
class ApplicationScope {
public:
    explicit ApplicationScope(std::unique_ptr<IPlatform> platform);
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

private:
    std::unique_ptr<TApplication> app_;
    TApplication* previous_;
};

// What the user is shown for whatever was thrown: an Exception as it is, and anything else as
// an Exception without a message. The one rule for every place that reports errors.
Exception ExceptionToShow(std::exception_ptr error);

// Text as ShowException presents it: a "." is appended unless the message is empty or
// already ends in a character whose code is not greater than that of ".".
std::string ExceptionText(const std::string& message);

template <auto& Reference>
void TApplication::CreateForm() {
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(Reference)>>;
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm fills a pointer to a form class");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "form classes need default alignment");
    // Raw storage first, so that the reference holds the form's address before it exists.
    struct Storage {
        void* p = ::operator new(sizeof(T));
        ~Storage() { ::operator delete(p, sizeof(T)); }
    } storage;
    Reference = static_cast<T*>(storage.p);
    try {
        std::unique_ptr<TComponent> form(::new (storage.p) T(this));
        storage.p = nullptr;  // `form` owns the memory from here on
        T& made = static_cast<T&>(*form);
        // The first form made whole is the main form.
        made.AfterConstruction(static_cast<IFormHost&>(*this), MainFormOnTaskBar && !mainForm_);
        forgetForms_.push_back([] { Reference = nullptr; });
        Adopt(std::move(form));
        // Only a form the application owns can be its main form: one that failed is gone.
        if (!mainForm_) mainForm_ = &made;
    } catch (...) {
        Reference = nullptr;
        throw;
    }
}

}  // namespace ui
