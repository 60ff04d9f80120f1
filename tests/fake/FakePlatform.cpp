/*
 * Plays a window system in memory: user and window manager actions set a form's state flags and
 * client size, then report both to the core through its event interface. Calls from the core come
 * back the other way, and the size it asks for goes through one method that decides which part the
 * current state lets the window take. Flags and sizes are set before the event goes out, because a
 * handler may call back into the window while it runs. All windows share one World, which holds
 * the log, the live count and the switches that choose how the window system behaves.
 */
#include "FakePlatform.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fake {

namespace {
// Written as left,top widthxheight, so a box at 8,16 that is 75 wide and 25 high reads "8,16
// 75x25" in the log.
std::string Describe(const ui::Rect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width) + "x" + std::to_string(r.Height);
}

// Stops an exception at a callback the way a binding must, and hands it to the object called.
template <class Events, class F>
void Guarded(Events& events, F&& f) {
    try {
        f();
    } catch (...) {
        events.NativeException(std::current_exception());
    }
}
}  // namespace

NativeControl::NativeControl(World& w, NativeForm& f, const ui::ControlParams& s, ui::IControlEvents& e)
    : W(w), Form(f), Params(s), Events(e), Bounds(s.Bounds), Text(s.Text) {
    // Counted last: a window whose making failed is no window.
    W.Log.push_back("CreateControl " + Params.Name + " " + Describe(Bounds));
    ++W.LiveWindows;
}

// The form keeps plain pointers to its controls, so a control takes itself out of the list and the
// focus here; the form must therefore outlive it.
NativeControl::~NativeControl() {
    --W.LiveWindows;
    std::erase(Form.Controls, this);
    if (Form.Focused == this) Form.Focused = nullptr;
}

// The layer moves the focus itself; the window system reports the buttons held meanwhile.
void NativeControl::Focus() { UserFocus({.LeftButtonDown = W.LeftButtonDown}); }

// The selection is cleared before the event, so a SelectAll made by the handler lasts.
void NativeControl::UserFocus(const ui::FocusReport& report) {
    Form.Focused = this;
    AllSelected = false;
    Guarded(Events, [&] { Events.NativeFocused(report); });
}

void NativeControl::UserClick() {
    Guarded(Events, [&] { Events.NativeClicked(); });
}

NativeForm::NativeForm(World& w, const ui::FormWindowParams& s, ui::IFormEvents& e)
    : W(w), Params(s), Events(e), MonitorDensity(w.Density) {
    W.Log.push_back("CreateFormWindow " + std::to_string(s.ClientSize.Width) + "x" + std::to_string(s.ClientSize.Height));
    W.Forms.push_back(this);
    ++W.LiveWindows;
    // Each axis is raised on its own: 100 x 500 asked for with a minimum of 120 x 40 gives 120 x
    // 500.
    Client = NormalClient = {std::max(s.ClientSize.Width, W.MinimumClient.Width), std::max(s.ClientSize.Height, W.MinimumClient.Height)};
    // As Windows' WM_SIZE from inside CreateWindowEx: the form has no window yet.
    if (Client != s.ClientSize) Guarded(Events, [&] { Events.NativeResized(Client, State()); });
}

ui::WindowState NativeForm::State() const {
    return {.Minimized = Minimized,
            .FullScreen = FullScreen,
            .MaximizedHorizontally = Maximized,
            .MaximizedVertically = Maximized || MaximizedVertically};
}

void NativeForm::Report() {
    Guarded(Events, [&] { Events.NativeResized(Client, State()); });
}

NativeForm::~NativeForm() {
    --W.LiveWindows;
    std::erase(W.Forms, this);
}

// The caller owns the control; the list only borrows it until the control's destructor removes it.
std::unique_ptr<ui::INativeControl> NativeForm::CreateControl(const ui::ControlParams& params, ui::IControlEvents& events) {
    auto control = std::make_unique<NativeControl>(W, *this, params, events);
    Controls.push_back(control.get());
    return control;
}

void NativeForm::ApplyBounds(std::span<const BoundsChange> changes) {
    ++W.BoundsBatches;
    for (const BoundsChange& c : changes) static_cast<NativeControl*>(c.Control)->Bounds = c.Bounds;
}

void NativeForm::Show(ui::TWindowState state) {
    W.Log.push_back("Show " + std::to_string(static_cast<int>(state)));
    Visible = true;
    if (state == ui::TWindowState::wsMaximized) {
        Maximize();
    } else if (state == ui::TWindowState::wsMinimized) {
        Minimize();
    } else {
        // Maximize sends its own activation and a minimised window gets none, so only the normal
        // case sends it here.
        Guarded(Events, [&] { Events.NativeActivated(); });
    }
}

void NativeForm::UserResize(ui::Size client) {
    Client = NormalClient = client;
    Maximized = Minimized = MaximizedVertically = FullScreen = false;
    Report();
}

void NativeForm::Restore() {
    // Read before the flags are cleared, since only a return from minimised activates the window.
    const bool wasMinimized = Minimized;
    Minimized = Maximized = MaximizedVertically = FullScreen = false;
    Client = NormalClient;
    Report();
    if (wasMinimized) Guarded(Events, [&] { Events.NativeActivated(); });
}

// As Windows reports it: a minimised window has no client area.
void NativeForm::Minimize() {
    Minimized = true;
    Maximized = MaximizedVertically = FullScreen = false;
    // NormalClient is left alone, which is what lets Restore bring the size back.
    Client = {0, 0};
    Report();
}

void NativeForm::Maximize() {
    Minimized = MaximizedVertically = false;
    Maximized = true;
    // Over full screen only the flag changes; the maximised size is taken when full screen is
    // left.
    Client = FullScreen ? Client : W.MaximizedClient;
    Report();
    Guarded(Events, [&] { Events.NativeActivated(); });
}

void NativeForm::MaximizeVertically() {
    MaximizedVertically = true;
    Client.Height = W.MaximizedClient.Height;
    Report();
}

// Full screen has no caption: a little more than the maximised client area.
void NativeForm::EnterFullScreen() {
    // The maximised flags stay set beneath, and LeaveFullScreen picks the size from them.
    FullScreen = true;
    Client = {W.MaximizedClient.Width, W.MaximizedClient.Height + 20};
    Report();
}

void NativeForm::LeaveFullScreen() {
    FullScreen = false;
    Client = Maximized ? W.MaximizedClient : MaximizedVertically ? ui::Size{NormalClient.Width, W.MaximizedClient.Height} : NormalClient;
    Report();
}

// Like a real window: the axes the window system leaves to the window take the size at once;
// the rest waits in the normal placement where the window system keeps one the program can set.
bool NativeForm::SetClientSize(ui::Size asked) {
    // Example: 700 x 400 maximised vertically to 700 x 700, asked for 1050 x 600, becomes 1050 x
    // 700 at once. The normal size becomes 1050 x 600 if it is settable; otherwise it is 1050 x
    // 400 and the result is false, as the height was not taken.
    const ui::Size s{std::max(asked.Width, W.MinimumClient.Width), std::max(asked.Height, W.MinimumClient.Height)};
    const bool normal = !Minimized && !Maximized && !MaximizedVertically && !FullScreen;
    const bool widthFree = !Minimized && !Maximized && !FullScreen;
    if (normal || W.NormalPlacementSettable) NormalClient = s;
    if (widthFree) NormalClient.Width = s.Width;
    const ui::Size now = normal ? s : widthFree ? ui::Size{s.Width, Client.Height} : Client;
    if (W.ResizesLater)
        Requested = now;
    else if (now != Client)
        TakeRequested(now);
    return normal || W.NormalPlacementSettable;
}

void NativeForm::TakeRequested(ui::Size size) {
    Client = size;
    Report();
}

void NativeForm::MoveToDensity(int ppi, std::optional<ui::Size> proposedClient) {
    // Set before the event, so Density() already gives the new value to a handler that asks.
    MonitorDensity = ppi;
    ui::DensityChange change;
    change.NewDensity = ppi;
    change.State = State();
    change.Proposed = proposedClient;
    // As Windows' binding does: the proposal taken is placed where it was proposed.
    std::optional<ui::Size> answer;
    Guarded(Events, [&] { answer = Events.NativeDensityChanged(change); });
    // No answer, or an exception in the handler, leaves the size as it was.
    if (answer) SetClientSize(*answer);
}

void NativeForm::Place(const ui::Placement& placement) {
    Guarded(Events, [&] { Events.NativePlaced(placement); });
}

NativeControl* NativeForm::Find(const std::string& name) const {
    for (NativeControl* c : Controls)
        if (c->Params.Name == name) return c;
    // Throwing makes a misspelt name fail the test with that name instead of handing back a null
    // pointer.
    throw std::logic_error("no native control " + name);
}

std::unique_ptr<ui::INativeForm> Platform::CreateFormWindow(const ui::FormWindowParams& params, ui::IFormEvents& events) {
    return std::make_unique<NativeForm>(*W, params, events);
}

std::optional<std::vector<std::byte>> Platform::FindResourceData(std::string_view name) {
    W->Log.push_back("FindResource " + std::string(name));
    auto it = W->Resources.find(std::string(name));
    if (it == W->Resources.end()) return std::nullopt;
    return it->second;
}

void Platform::RunMessageLoop() {
    W->Log.push_back("RunMessageLoop");
    // A Quit from before the loop is forgotten; one made by a step lets that step finish and stops
    // the next.
    W->QuitRequested = false;
    for (std::size_t i = 0; i < W->Script.size() && !W->QuitRequested; ++i) W->Script[i]();
    W->Log.push_back("LoopEnded");
}

void Platform::Quit() {
    W->Log.push_back("Quit");
    W->QuitRequested = true;
}

void Platform::ShowErrorBox(std::string_view caption, std::string_view text) {
    W->Log.push_back("ErrorBox");
    W->ErrorBoxes.emplace_back(caption, text);
}

ScopedApplication::ScopedApplication() : world_(std::make_shared<World>()) {
    // Stored before the application is made, so the form description can be found from the start.
    world_->Resources["TFORM1"] = CompiledMainForm();
    scope_.emplace(std::make_unique<Platform>(world_));
}

std::vector<std::byte> CompiledMainForm() {
    std::ifstream in(ANCHORFORM_TFORM1_PATH, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + std::string(ANCHORFORM_TFORM1_PATH));
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

}  // namespace fake
