#pragma once
// An in-memory window system for unit tests of the core: it records what it is asked to do
// and lets a test play the user (resize, change density, close). Never proof that the
// program works on a real window system.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/Expectations.h"
#include "ui/core/Application.h"
#include "ui/core/Platform.h"

namespace fake {

struct NativeControl;
struct NativeForm;

// What the fake has been asked to do, shared by all its windows.
struct World {
    std::vector<std::string> Log;
    std::map<std::string, std::vector<std::byte>> Resources;
    std::string Title = "AnchorForm";
    ui::TWindowState ShowState = ui::TWindowState::wsNormal;
    int Density = 96;
    ui::Size MaximizedClient{1000, 700};
    // The smallest client area a window takes, as Windows' minimum tracking size: asked for
    // less, a window is made at this size and says so while it is being made, and it is never
    // sized below it.
    ui::Size MinimumClient{0, 0};
    // Whether a minimised or maximised window's normal placement takes the size the core
    // gives it (Windows), or keeps its own until the window is restored (Qt).
    bool NormalPlacementSettable = true;
    // Whether a window takes the size the core asks for only later, when the test lets it
    // (NativeForm::TakeRequested), as an X11 window manager does.
    bool ResizesLater = false;
    // Whether the left mouse button is held, which the fake reports with every focus change.
    bool LeftButtonDown = false;
    std::vector<std::pair<std::string, std::string>> ErrorBoxes;  // caption, text
    // Played by RunMessageLoop, one step after another, until something quits.
    std::vector<std::function<void()>> Script;
    std::vector<NativeForm*> Forms;
    int LiveWindows = 0;
    int BoundsBatches = 0;
    bool QuitRequested = false;
};

struct NativeControl : ui::INativeControl {
    NativeControl(World& w, NativeForm& f, const ui::ControlParams& s, ui::IControlEvents& e);
    ~NativeControl() override;
    void Focus() override;
    void SelectAll() override { AllSelected = true; }
    void UserClick();
    // The user (or the window system) puts the focus here, and reports it as `report` says.
    void UserFocus(const ui::FocusReport& report);

    World& W;
    NativeForm& Form;
    ui::ControlParams Params;
    ui::IControlEvents& Events;
    ui::Rect Bounds;
    std::string Text;
    bool AllSelected = false;
};

struct NativeForm : ui::INativeForm {
    NativeForm(World& w, const ui::FormWindowParams& s, ui::IFormEvents& e);
    ~NativeForm() override;
    std::unique_ptr<ui::INativeControl> CreateControl(const ui::ControlParams& params, ui::IControlEvents& events) override;
    bool SetClientSize(ui::Size s) override;
    int Density() const override { return MonitorDensity; }
    void SetFont(const ui::FontParams& f) override {
        Font = f;
        ++FontsSet;
    }
    // As Windows measures Tahoma's line.
    std::int32_t FontTextHeight() const override { return expectations::TahomaLineHeightOfPixels(-Font.Height); }
    void ApplyBounds(std::span<const BoundsChange> changes) override;
    void Show(ui::TWindowState state) override;
    void Hide() override { Visible = false; }

    // Playing the user and the window manager.
    void UserResize(ui::Size client);
    void Minimize();
    void Restore();
    void Maximize();
    // Maximised on the vertical axis alone, the width left to the window; or full screen, the
    // state under it kept for when it leaves.
    void MaximizeVertically();
    void EnterFullScreen();
    void LeaveFullScreen();
    // The window system moves the window to a monitor of another density, in whatever state
    // it is, proposing a client size for the normal placement or not.
    void MoveToDensity(int ppi, std::optional<ui::Size> proposedClient = std::nullopt);
    // The window is placed among monitors, where the program follows the one it is on.
    void Place(const ui::Placement& placement);
    ui::WindowState State() const;
    // Tells the form the window's size and state, as a binding does after every change.
    void Report();
    // The window takes a size: the last the core asked for, where it resizes later.
    void TakeRequested(ui::Size size);
    void TakeRequested() { TakeRequested(Requested.value()); }
    void UserClose() { Events.NativeCloseRequested(); }
    void UserTab(bool backward = false) { Events.NativeTabPressed(backward); }
    NativeControl* Find(const std::string& name) const;

    World& W;
    ui::FormWindowParams Params;
    ui::FontParams Font;
    int FontsSet = 0;
    ui::IFormEvents& Events;
    ui::Size Client;
    ui::Size NormalClient;
    std::optional<ui::Size> Requested;
    int MonitorDensity;
    bool Visible = false;
    bool Minimized = false;
    bool Maximized = false;
    bool MaximizedVertically = false;
    bool FullScreen = false;
    std::vector<NativeControl*> Controls;
    NativeControl* Focused = nullptr;
};

class Platform : public ui::IPlatform {
public:
    explicit Platform(std::shared_ptr<World> world) : W(std::move(world)) {}
    std::unique_ptr<ui::INativeForm> CreateFormWindow(const ui::FormWindowParams& params, ui::IFormEvents& events) override;
    std::optional<std::vector<std::byte>> FindResourceData(std::string_view name) override;
    std::string ExecutableTitle() override { return W->Title; }
    ui::TWindowState LauncherShowState() override { return W->ShowState; }
    void RunMessageLoop() override;
    void Quit() override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;

    std::shared_ptr<World> W;
};

// Installs a fresh application on a fake world as the global Application for one test.
class ScopedApplication {
public:
    ScopedApplication();

    World& world() { return *world_; }
    std::shared_ptr<World> sharedWorld() { return world_; }
    ui::TApplication& app() { return *ui::Application; }
    // Destroys the application, as the program's end does.
    void Shutdown() { scope_.reset(); }

private:
    std::shared_ptr<World> world_;
    std::optional<ui::ApplicationScope> scope_;
};

// The compiled main form description, as the build made it.
std::vector<std::byte> CompiledMainForm();

}  // namespace fake
