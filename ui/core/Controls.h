#pragma once
// Controls: a place on a parent form, a tab position, anchors, and a native window made
// only when the parent's window exists. What the description sets is stored here and handed
// to the native control when that is made; from then on only the layout moves it.

#include <memory>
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
    void SetAnchors(TAnchors anchors);
    const geometry::AnchorCapture& AnchorCapture() const { return anchorCapture_; }

    std::int32_t TabOrder() const { return tabOrder_; }
    bool TabStop() const { return tabStop_; }

    INativeControl* Native() const { return native_.get(); }
    void SetFocus();

    void Loaded() override;

    // Used by the parent form: making the native control, relayout, density.
    void CreateHandle(INativeForm& form);
    // Bounds the layer computed itself (anchoring, the edit's height from its font): stored
    // without taking the anchor capture anew or pushing them; the form applies them to the
    // native controls in one batch.
    void SetComputedBounds(const Rect& bounds) { bounds_ = bounds; }
    // Scales the bounds and the anchor capture to a density, from the bounds and the
    // anchoring of the last capture (the stream's end, or the anchors last set); the form
    // pushes the result, as after SetComputedBounds.
    void ScaleTo(int newDensity);
    // Adjusts the height to the font where the control sizes itself (the edit).
    virtual void AdjustToFont(std::int32_t /*textHeight*/, int /*density*/) {}

protected:
    // What the binding needs to make the native control: each kind adds its text and its own
    // settings to what every control has.
    virtual ControlParams MakeParams() const;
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
    // Takes the anchor capture against the form's client size, and remembers it as what a
    // density change scales from.
    void CaptureAnchors();

    // What a density change scales from: the bounds and anchoring of the last capture, and the
    // density they were taken at. Scaling these, not the current layout, keeps rounding
    // errors from adding up as the window moves between monitors.
    struct Origin {
        int Density = DesignDensity;
        Rect Bounds;
        geometry::AnchorCapture AnchorCapture;
    };

    IControlParent* parent_ = nullptr;
    Origin origin_;
    Rect bounds_;
    TAnchors anchors_ = DefaultAnchors;
    geometry::AnchorCapture anchorCapture_;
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
