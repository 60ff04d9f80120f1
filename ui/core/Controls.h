#pragma once
// Controls: a place on a parent form, a tab position, anchors, and a native window made
// only when the parent's window exists. What the description sets is stored here and handed
// to the native control when that is made; from then on only the layout moves it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components.h"
#include "ControlParent.h"
#include "Geometry.h"
#include "Platform.h"

namespace ui {

// Whether a press of the left mouse button brought the focus to a control, from what the
// window system reported and from whether the form itself was moving the focus on for Tab
// or Shift+Tab (the button may happen to be held then).
bool FocusedByLeftClick(const FocusReport& report, bool movedForTab);

class TControl : public TComponent, private IControlEvents {
public:
    explicit TControl(TComponent* Owner);
    ~TControl() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Called once, by the parent as it takes the control as its child: the stream makes a
    // control a child right after creating it, before reading its properties.
    void SetParent(IControlParent& parent) { parent_ = &parent; }

    const Rect& BoundsRect() const { return bounds_; }

    TAnchors Anchors() const { return anchors_; }
    // A set that differs from the current one, outside streaming, takes the anchor capture anew.
    // All or nothing: a set that cannot be captured is refused and leaves the control as it was.
    void SetAnchors(TAnchors anchors);
    // Nothing until the anchors are first captured: at the end of streaming, or when set later.
    std::optional<geometry::AnchorCapture> AnchorCapture() const;

    std::int32_t TabOrder() const { return tabOrder_; }
    bool TabStop() const { return tabStop_; }

    INativeControl* Native() const { return native_.get(); }
    void SetFocus();

    void Loaded() override;

    // Used by the parent form: making the native control, relayout, density.
    void CreateHandle(INativeForm& form);
    // Where the anchoring puts the control: stored without taking the anchor capture anew or
    // pushing them; the form applies them to the native controls in one batch.
    void SetAnchoredBounds(const Rect& bounds) { bounds_ = bounds; }
    // Scales the bounds to a density, from those of the last capture (the stream's end, or the
    // anchors last set); the form pushes the result, as after SetAnchoredBounds.
    void ScaleTo(int newDensity);
    // Adjusts the height to the font where the control sizes itself (the edit).
    virtual void AdjustToFont(std::int32_t /*textHeight*/, int /*density*/) {}

protected:
    // What the binding needs to make the native control: each kind adds its text and its own
    // settings to what every control has.
    virtual ControlParams MakeParams() const;
    // The height the control gives itself at the form's present density (the edit's, from its
    // font): unlike the anchoring's moves it is the control's own, so the capture takes it, with
    // the rest of what it was taken from. Pushed by the form, as after SetAnchoredBounds.
    void SetOwnHeight(std::int32_t height);
    virtual void Click() {}
    // The focus has come to the control, by a press of the left mouse button or otherwise.
    virtual void FocusEntered(bool /*byLeftClick*/) {}

private:
    // What the form description sets while it is streamed in, before any window exists.
    void SetLeft(std::int32_t v) { bounds_.Left = v; }
    void SetTop(std::int32_t v) { bounds_.Top = v; }
    void SetWidth(std::int32_t v) { bounds_.Width = v; }
    void SetHeight(std::int32_t v) { bounds_.Height = v; }
    void SetTabOrder(std::int32_t v) { tabOrder_ = v; }
    void SetTabStop(bool v) { tabStop_ = v; }

    void NativeClicked() override { Click(); }
    void NativeFocused(const FocusReport& report) override;
    void NativeException(std::exception_ptr error) noexcept override;
    // What the anchors were captured from, at that moment's density: scaling it, not the current
    // layout, keeps rounding errors from adding up as the window moves between monitors.
    struct Capture {
        int Density = DesignDensity;
        Rect Bounds;
        Size Reference;
    };
    // Against the form's client size of this moment; throws if there is no form.
    Capture CaptureNow() const;
    // The captured bounds at a density, with the control's own height where it has one there.
    Rect CapturedBoundsAt(int density) const;
    // A height the control gave itself, and the density it is for.
    struct OwnHeight {
        std::int32_t Height = 0;
        int Density = DesignDensity;
    };

    IControlParent* parent_ = nullptr;
    Rect bounds_;
    TAnchors anchors_ = DefaultAnchors;
    std::optional<Capture> capture_;
    std::optional<OwnHeight> ownHeight_;
    std::int32_t tabOrder_ = -1;
    bool tabStop_ = true;
    std::unique_ptr<INativeControl> native_;
};

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* Owner) : TControl(Owner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

protected:
    ControlParams MakeParams() const override;

private:
    void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

    std::vector<std::string> lines_;
};

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* Owner) : TControl(Owner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void AdjustToFont(std::int32_t textHeight, int density) override;

protected:
    ControlParams MakeParams() const override;
    void FocusEntered(bool byLeftClick) override;

private:
    void SetText(std::string text) { text_ = std::move(text); }
    void SetAutoSize(bool v) { autoSize_ = v; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }

    std::string text_;
    bool autoSize_ = true;
    bool autoSelect_ = true;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner) : TControl(Owner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TNotifyEvent OnClick;

protected:
    ControlParams MakeParams() const override;
    void Click() override;

private:
    void SetCaption(std::string caption) { caption_ = std::move(caption); }

    std::string caption_;
};

}  // namespace ui
