#pragma once
// Controls: a place on a parent form, a tab position, anchors, and a native window made
// only when the parent's window exists. Every property is stored here first and pushed to
// the native control when that is created.

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Geometry.h"
#include "Platform.h"

namespace ui {

class TForm;

// How the focus came to a control, from what the window system reported and from whether the
// form itself was moving the focus on for Tab or Shift+Tab.
FocusSource DecideFocusSource(const FocusReport& report, bool movedForTab);

class TControl : public TComponent, private IControlEvents {
public:
    explicit TControl(TComponent* Owner);
    ~TControl() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TForm* Parent() const { return parent_; }
    void SetParent(TForm* parent);
    void SetParentForm(TForm& parent) override { SetParent(&parent); }

    std::int32_t Left() const { return bounds_.Left; }
    std::int32_t Top() const { return bounds_.Top; }
    std::int32_t Width() const { return bounds_.Width; }
    std::int32_t Height() const { return bounds_.Height; }
    void SetLeft(std::int32_t v) { SetBounds({v, bounds_.Top, bounds_.Width, bounds_.Height}); }
    void SetTop(std::int32_t v) { SetBounds({bounds_.Left, v, bounds_.Width, bounds_.Height}); }
    void SetWidth(std::int32_t v) { SetBounds({bounds_.Left, bounds_.Top, v, bounds_.Height}); }
    void SetHeight(std::int32_t v) { SetBounds({bounds_.Left, bounds_.Top, bounds_.Width, v}); }
    const Rect& BoundsRect() const { return bounds_; }
    // Setting bounds from code captures the anchoring state anew.
    void SetBounds(const Rect& bounds);

    TAnchors Anchors() const { return anchors_; }
    // A set that differs from the current one, outside streaming, captures the anchoring state.
    void SetAnchors(TAnchors anchors);
    const geometry::AnchorCapture& AnchorState() const { return capture_; }

    std::int32_t TabOrder() const { return tabOrder_; }
    void SetTabOrder(std::int32_t v) { tabOrder_ = v; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { Change(tabStop_, v); }

    INativeControl* Native() const { return native_.get(); }
    void SetFocus();

    void Loaded() override;

    // Used by the parent form: making the native control, relayout, density.
    void CreateHandle(INativeForm& form);
    // Bounds from the layer itself (anchoring, scaling): stored without recapturing or
    // pushing; the form applies them to the native controls in one batch.
    void SetAnchoredBounds(const Rect& bounds) { bounds_ = bounds; }
    // Scales the bounds and the anchoring state to a density, from the values last set by
    // the program or the stream; like SetAnchoredBounds, the form pushes the result.
    virtual void ScaleTo(int newPpi);
    // Adjusts the height to the font where the control sizes itself (the edit).
    virtual void AdjustToFont(std::int32_t /*textHeight*/, int /*ppi*/) {}

protected:
    // What the binding needs to make or update the native control: each kind adds its text
    // and its own settings to what every control has.
    virtual ControlParams MakeParams() const;
    // Stores a setting and, once the native control exists, hands it the settings anew.
    template <class T>
    void Change(T& setting, T value) {
        if (setting == value) return;
        setting = value;
        if (native_) native_->Update(MakeParams());
    }
    virtual void Click() {}
    // The focus has come to the control, in the way `source` says.
    virtual void FocusEntered(FocusSource /*source*/) {}
    void PushText(std::string_view text);

private:
    void NativeClicked() override { Click(); }
    void NativeFocused(const FocusReport& report) override;
    void NativeException(std::exception_ptr error) noexcept override;
    void PushBounds();
    Size ParentClient() const;
    // Takes the anchoring state for bounds placed for a client size, and remembers it as
    // what a density change scales from.
    void CaptureAnchors(Size placedFor);

    // What a density change scales from: the bounds and anchoring as last set by the program
    // or the stream, and the density they were given at. Scaling these, not the current
    // layout, keeps rounding errors from adding up as the window moves between monitors.
    struct Origin {
        int PixelsPerInch = DesignPixelsPerInch;
        Rect Bounds;
        geometry::AnchorCapture Anchoring;
    };

    TForm* parent_ = nullptr;
    Origin origin_;
    Rect bounds_;
    TAnchors anchors_ = geometry::DefaultAnchors;
    geometry::AnchorCapture capture_;
    std::int32_t tabOrder_ = -1;
    bool tabStop_ = true;
    std::unique_ptr<INativeControl> native_;
};

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* Owner) : TControl(Owner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // The memo's lines; the native text is read back when the window exists.
    std::vector<std::string> Lines() const;
    void SetLines(std::vector<std::string> lines);

    void SetWordWrap(bool v) { Change(wordWrap_, v); }
    void SetReadOnly(bool v) { Change(readOnly_, v); }
    void SetHideSelection(bool v) { Change(hideSelection_, v); }

protected:
    ControlParams MakeParams() const override;

private:
    std::vector<std::string> lines_;
    bool wordWrap_ = true;
    bool readOnly_ = false;
    bool hideSelection_ = true;
};

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* Owner) : TControl(Owner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void SetText(std::string text);
    void SetAutoSize(bool v) { autoSize_ = v; }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    void AdjustToFont(std::int32_t textHeight, int ppi) override;
    void SetReadOnly(bool v) { Change(readOnly_, v); }
    void SetHideSelection(bool v) { Change(hideSelection_, v); }

protected:
    ControlParams MakeParams() const override;
    void FocusEntered(FocusSource source) override;

private:
    std::string text_;
    bool autoSize_ = true;
    bool autoSelect_ = true;
    bool readOnly_ = false;
    bool hideSelection_ = true;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner) : TControl(Owner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    TNotifyEvent OnClick;

protected:
    ControlParams MakeParams() const override;
    void Click() override;

private:
    std::string caption_;
};

}  // namespace ui
