#pragma once
// The Win32 binding of the platform interface: one window class per form class, native
// EDIT and BUTTON controls, the message loop, and message boxes.

#include <windows.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Handles.h"
#include "ui/core/Platform.h"

namespace ui::win32 {

class FormWindow;

class ControlWindow : public INativeControl {
public:
    ControlWindow(FormWindow& form, const ControlParams& params, IControlEvents& events, int id);
    ~ControlWindow() override;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    void Focus() override;
    void SelectAll() override;

    HWND Handle() const { return window_.get(); }
    FormWindow& Form() const { return form_; }
    bool IsButton() const { return button_; }
    // Notifications the control sends its parent window.
    void Clicked();
    void Focused();

    // The control object behind one of our native controls, or nullptr.
    static ControlWindow* FromHandle(HWND window);

private:
    UniqueWindow Make(const ControlParams& params, int id);

    FormWindow& form_;
    IControlEvents& events_;
    const bool button_;
    UniqueWindow window_;
};

class Platform;

class FormWindow : public INativeForm {
public:
    FormWindow(Platform& platform, const FormWindowParams& params, IFormEvents& events);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    std::unique_ptr<INativeControl> CreateControl(const ControlParams& params, IControlEvents& events) override;
    bool SetClientSize(Size client) override;
    int Density() const override;
    void SetFont(const FontParams& font) override;
    std::int32_t FontTextHeight() const override;
    void ApplyBounds(std::span<const BoundsChange> changes) override;
    void Show(TWindowState state) override;
    void Hide() override;

    HWND Handle() const { return hwnd_; }
    HFONT Font() const { return font_.get(); }
    // Tab or Shift+Tab from the message loop; what it throws goes to the form.
    void TabPressed(bool backward) noexcept;
    void Forget(ControlWindow& control);
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

private:
    Size ClientSize() const;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnDpiChanged(int newDensity, const RECT& suggested);
    void OnCommand(WORD code, HWND from);
    void TakeColor(TColor color);
    void TakeIcons(int density);
    // What the frame adds to a client size, as the window's frame is drawn: at the window's
    // density (`density`) where the system scales it, at the system's where it does not.
    Size FrameSize(int density) const;
    // The window's size for a client size, with that frame.
    Size OuterSize(Size client, int density) const;

    IFormEvents& events_;
    HINSTANCE instance_;
    // Whether the system draws the frame at the monitor's density, as asked in WM_NCCREATE.
    bool scaledFrame_ = false;
    // The icons shown on a scaled frame; released after the window.
    UniqueIcon smallIcon_;
    UniqueIcon bigIcon_;
    DWORD exStyle_;
    HWND hwnd_ = nullptr;  // valid from the first message on; owned by window_ once created
    UniqueWindow window_;
    UniqueFont font_;
    UniqueBrush ownBackground_;
    HBRUSH background_;
    std::vector<ControlWindow*> controls_;
    int nextId_ = 1;
};

class Platform : public IPlatform {
public:
    Platform();

    std::unique_ptr<INativeForm> CreateFormWindow(const FormWindowParams& params, IFormEvents& events) override;
    std::optional<std::vector<std::byte>> FindResourceData(std::string_view name) override;
    std::string ExecutableTitle() override;
    TWindowState LauncherShowState() override;
    void RunMessageLoop() override;
    void Quit() override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;

    HINSTANCE Instance() const { return instance_; }
    // Registers the window class for a form class once; returns its name.
    const wchar_t* FormClass(const std::string& className);

private:
    HINSTANCE instance_;
    UniqueIcon icon_;
    UniqueIcon smallIcon_;
    std::set<std::wstring> registered_;
};

}  // namespace ui::win32
