#pragma once
// Forms: streamed from their form description, their windows made in one place, scaled to
// the monitor's density, their controls laid out and given the focus in tab order.

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components.h"
#include "Controls.h"
#include "FormHost.h"
#include "Platform.h"
#include "WindowStates.h"

namespace ui {

class TForm : public TComponent, private IControlParent, private IFormEvents {
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Once the constructor is done: streams in the form description named after the class,
    // makes the windows on the host's window system at the monitor's density, then fires
    // OnCreate. `host` (which owns nothing) takes the form's errors from here on; with
    // `taskbarButton` the window asks for a taskbar button of its own.
    void AfterConstruction(IFormHost& host, bool taskbarButton);

    Size ClientSize() const override { return client_; }
    // Density the form's numbers are currently given at: its description's, until the form
    // is scaled to its monitor's. The one record of it.
    int Density() const override { return density_; }

    TNotifyEvent OnCreate;

    void Show(TWindowState state);
    void Close();

    void Loaded() override;
    // Only controls can be a form's children.
    void InsertChild(TComponent& child) override;

private:
    friend class TFormStreamingAccess;
    // What the form description sets while it is streamed in, before the window exists: the
    // window is made with it (CreateHandle).
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    void SetClientWidth(std::int32_t v) { client_.Width = v; }
    void SetClientHeight(std::int32_t v) { client_.Height = v; }
    void SetColor(TColor color) { color_ = color; }
    void SetPixelsPerInch(std::int32_t v);
    void SetFontName(std::string name) { font_.Name = std::move(name); }
    void SetFontHeight(std::int32_t h) { font_.Height = h; }
    void SetFontStyle(std::vector<std::string> styles);

    void CreateHandle(bool taskbarButton);
    // Scales the controls (their bounds and anchor captures) and the font, without pushing
    // the controls' bounds.
    void ScaleTo(int newDensity);
    // Anchors the controls to the client size and pushes what moved (or, with `pushAll`,
    // every control) to the native windows in one batch.
    void LayOut(bool pushAll);
    void ApplyFont();
    void DoCreate();
    // Moves the focus to the next (or previous) control in tab order that is a tab stop.
    void SelectNext(bool forward);

    // IControlParent
    bool MovingFocusForTab() const override { return movingForTab_; }
    void ChildFocused(TControl& child) override { activeControl_ = &child; }
    // Whatever escaped a callback of one of its controls: the form's host handles it.
    void ChildException(std::exception_ptr error) noexcept override { host_->HandleException(error); }
    void RemoveChild(TControl& child) override;

    // Scales to a new density in a state, laid out for the size the window is about to have,
    // and gives the window its new normal size; answers the proposal where it takes it (the
    // binding places the window), having sized nothing itself.
    std::optional<Size> ChangeDensity(int newDensity, const WindowState& state, const std::optional<Size>& proposed);
    // RuleOf, but a window that reports its normal state at a size it last had in a state its
    // window system sizes (held_) counts as still in that state: the window system has left it
    // and not yet resized the window (X11's window managers clear the state first).
    StateRule RuleAt(const WindowState& state, Size client) const;
    // Keeps `client` as a size of the state of `rule` (held_).
    void Hold(Size client, StateRule rule);
    // What a size a window reports in its normal state is: its normal size; the size it had
    // when last asked for another (not yet resized); or, nothing asked, another while a normal
    // size is owed (normalClientPending_), which the window is then given.
    enum class NormalReport : std::uint8_t { NormalSize, NotYetResized, Owed };
    NormalReport Classify(Size client, const std::optional<Size>& askedFrom);
    // Whether a density is one the form cannot take. The first report of it in a run throws,
    // naming the form; the reports that repeat it after are dropped.
    bool Refused(int density);

    // IFormEvents. While the form is being destroyed its window may still report focus and
    // size changes as its controls go: nothing is left to lay out or focus then.
    void NativeResized(Size client, const WindowState& state) override;
    std::optional<Size> NativeDensityChanged(const DensityChange& change) override;
    void NativePlaced(const Placement& placement) override;
    void NativeRemade(const WindowState& state) override;
    void NativeActivated() override;
    void NativeTabPressed(bool backward) override;
    void NativeCloseRequested() override;
    void NativeException(std::exception_ptr error) noexcept override;

    // Set once, before any window exists: every window callback reaches it.
    IFormHost* host_ = nullptr;
    std::string caption_;
    TColor color_ = clBtnFace;
    // The client size the layout is made for: the window's, but while it is minimised.
    Size client_{0, 0};
    // The window's normal size (WindowStates.h): a normal window's own, and the one a window in
    // another state takes once it is back in its normal state.
    Size normalClient_{0, 0};
    // Whether the window is yet to be seen at normalClient_ in its normal state since the core
    // decided it: it is given the size at its first report there of another.
    bool normalClientPending_ = false;
    // The sizes the window last had in states its window system sizes since it was last in its
    // normal state, each with its state's rule (RuleAt), the latest last; not the one it still
    // had from there, nor its normal size (asked for, it can land just after the state is set).
    // Two: a state entered over another is left through the normal state at both their sizes
    // (openbox's full screen over maximised: the screen's, then the maximised one).
    struct Held {
        Size Client;
        StateRule Rule;
    };
    std::array<std::optional<Held>, 2> held_;
    // Made anew in a state its window system sizes (NativeRemade): the window system keeps no
    // normal size for it, and no size it has is a held state's (held_), from then until it is
    // back in its normal state from such a state. A new window may report its normal state
    // before the window system puts it back in the state (sway's first configure): the normal
    // size stays owed for the return.
    enum class Remade : std::uint8_t { No, Anew, InState };
    Remade remade_ = Remade::No;
    // The size the window had when the core last asked it for another: until it reports
    // another, a report of that one says only that the window system has not yet resized it.
    std::optional<Size> askedFrom_;
    // The size the window last reported in its normal state: a state entered or left at that
    // size is still at its normal size, not one the window system gave it.
    Size shownNormal_{0, 0};
    // The monitor whose density the form follows, where the program decides it (NativePlaced):
    // none until the window is first placed.
    std::optional<std::string> monitor_;
    // A density refused, until a density is taken: reports of it again are not errors again.
    std::optional<int> refusedDensity_;
    FontParams font_;
    int density_ = DesignDensity;
    // The font height as the description gives it, and at which density: every density
    // change scales from these, so the font never drifts.
    std::int32_t fontOriginHeight_ = 0;
    int fontOriginDensity_ = DesignDensity;
    // The controls this form is parent of, in creation order (their z-order).
    std::vector<TControl*> controls_;
    TControl* activeControl_ = nullptr;
    bool movingForTab_ = false;
    std::unique_ptr<INativeForm> native_;
};

}  // namespace ui
