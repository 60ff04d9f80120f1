#pragma once
// Forms, streamed from their form description, and the application that owns them.

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Platform.h"

namespace ui {

class TApplication;

class TForm : public TComponent, private IFormEvents {
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Streams in the form description named after the class, creates the windows, scales them
    // to the monitor's density, then fires OnCreate. Runs once the constructor is done.
    virtual void AfterConstruction();

    void SetCaption(std::string caption);
    Size ClientSize() const { return client_; }
    void SetClientWidth(std::int32_t v) { SetClientSize({v, client_.Height}); }
    void SetClientHeight(std::int32_t v) { SetClientSize({client_.Width, v}); }
    void SetClientSize(Size size);
    const FontParams& Font() const { return font_; }
    // Density the form's numbers are currently given at.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(std::int32_t v);

    // The controls this form is parent of, in creation order (their z-order).
    const std::vector<TControl*>& Controls() const { return controls_; }
    TControl* ActiveControl() const { return activeControl_; }
    // Moves the focus to the next (or previous) control in tab order that is a tab stop.
    void SelectNext(bool forward);

    void SetColor(TColor color);
    void SetBorderStyle(TBorderStyle style);

    // Whether the form scales itself to the density of the monitor its window opens on.
    bool Scaled = true;

    TNotifyEvent OnCreate;

    INativeForm* Native() const { return native_.get(); }
    void Show(TShowState state);
    void Close();
    // Lays the anchored controls out for the current client size, in one batch.
    void Realign();

    IPlatform& Platform() const;

    // Hands what escaped an event of the form or its controls to the application; never throws.
    void ReportException(std::exception_ptr error) noexcept;

    // Used by controls.
    void InsertControl(TControl& control);
    void RemoveControl(TControl& control);
    void ControlFocused(TControl& control) { activeControl_ = &control; }
    // Whether the form is moving the focus on for Tab or Shift+Tab right now.
    bool MovingFocusForTab() const { return movingForTab_; }

    void Loaded() override;
    void InsertChild(TComponent& child) override { child.SetParentForm(*this); }

private:
    friend class TFormStreamingAccess;
    void SetFontName(std::string name) { font_.Name = std::move(name); }
    void SetFontHeight(std::int32_t h) { font_.Height = h; }
    void SetFontStyle(std::vector<std::string> styles);

    // The application this form belongs to, through its owners; nullptr if none.
    TApplication* OwningApplication() const;
    void CreateHandle();
    // Scales the controls, the font and the anchoring state, without pushing the controls'
    // bounds; returns the client size scaled alike.
    Size ScaleTo(int newPpi);
    // Anchors the controls to the client size and pushes what moved (or, with `pushAll`,
    // every control) to the native windows in one batch.
    void LayOut(bool pushAll);
    void ApplyFont();
    void DoCreate();

    // IFormEvents
    void NativeResized(Size client) override;
    void NativeDensityChanged(const DensityChange& change) override;
    void NativeActivated() override;
    void NativeTabPressed(bool backward) override;
    void NativeCloseRequested() override;
    void NativeException(std::exception_ptr error) noexcept override { ReportException(error); }

    std::string caption_;
    TColor color_ = clBtnFace;
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TBorderIcons borderIcons_;
    Size client_{0, 0};
    FontParams font_;
    int pixelsPerInch_ = DesignPixelsPerInch;
    // The font height as the description gives it, and at which density: every density
    // change scales from these, so the font never drifts.
    std::int32_t fontOriginHeight_ = 0;
    int fontOriginPpi_ = DesignPixelsPerInch;
    std::vector<TControl*> controls_;
    TControl* activeControl_ = nullptr;
    bool movingForTab_ = false;
    std::unique_ptr<INativeForm> native_;
};

class TApplication : public TComponent {
public:
    explicit TApplication(std::unique_ptr<IPlatform> platform);
    ~TApplication() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Runs the deferred initialisation registered in InitProc, if any, once.
    void Initialize();

    // Creates a form owned by the application. `Reference` holds the new form's address
    // before its constructor runs and is reset to null if construction fails, and when the
    // application ends and takes the form with it. The first form created becomes the main
    // form.
    template <class T>
    void CreateForm(T*& Reference);

    // Shows the main form and dispatches messages until it is closed.
    void Run();
    void Terminate();

    void ShowException(const Exception& e);
    // Reports whatever escaped an event handler; never throws.
    void HandleException(std::exception_ptr error) noexcept;

    TForm* MainForm() const { return mainForm_; }
    IPlatform& Platform() const { return *platform_; }

    bool MainFormOnTaskBar = false;
    std::string Title;
    // Deferred initialisation for the application that comes up next: its Initialize runs it,
    // and it is gone when that application ends, whether it ran or not.
    static std::function<void()> InitProc;

private:
    std::unique_ptr<IPlatform> platform_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    // Clears each reference CreateForm filled, once the forms are gone.
    std::vector<std::function<void()>> forgetForms_;
};

// The program's application object; it exists while an ApplicationScope does.
extern TApplication* Application;

// Brings up an application on a window system and makes it `Application` for the scope's
// lifetime; at the end destroys it with its forms, then the window system.
class ApplicationScope {
public:
    explicit ApplicationScope(std::unique_ptr<IPlatform> platform);
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;
    TApplication& App() const { return *app_; }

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

template <class T>
void TApplication::CreateForm(T*& Reference) {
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
        static_cast<T&>(*form).AfterConstruction();
        if (!mainForm_) mainForm_ = &static_cast<T&>(*form);
        forgetForms_.push_back([&Reference] { Reference = nullptr; });
        Adopt(std::move(form));
    } catch (...) {
        Reference = nullptr;
        throw;
    }
}

}  // namespace ui
