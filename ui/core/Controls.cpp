// Controls: placed, anchored and scaled in the core; made native once the form's window exists.
#include "Controls.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace ui {

bool FocusedByLeftClick(const FocusReport& report, bool movedForTab) { return report.LeftButtonDown && !movedForTab; }

// ---- TControl ----

TControl::TControl(TComponent* Owner) : TComponent(Owner) {}

TControl::~TControl() {
    if (parent_) parent_->RemoveChild(*this);
    native_.reset();
}

const TClassInfo& TControl::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo c("TControl", &TComponent::StaticClassInfo());
        c.Coordinate("Left", &TControl::SetLeft)
            .Coordinate("Top", &TControl::SetTop)
            .Coordinate("Width", &TControl::SetWidth)
            .Coordinate("Height", &TControl::SetHeight)
            .Integer("TabOrder", &TControl::SetTabOrder)
            .Boolean("TabStop", &TControl::SetTabStop)
            .Property("Anchors", [](TComponent& t, const TValue& v, TComponent&) {
                static constexpr std::pair<std::string_view, TAnchorKind> kinds[] = {
                    {"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}};
                TAnchors anchors;
                for (const std::string& name : ValueAsSet(v)) {
                    const auto* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return k.first == name; });
                    if (kind == std::end(kinds)) throw EReadError("unknown anchor " + name);
                    anchors.Include(kind->second);
                }
                static_cast<TControl&>(t).SetAnchors(anchors);
            });
        return c;
    }();
    return info;
}

// Captured before the set is stored: a refused capture changes nothing.
void TControl::SetAnchors(TAnchors anchors) {
    if (anchors == anchors_) return;
    if (!Loading()) capture_ = CaptureNow();
    anchors_ = anchors;
}

std::optional<geometry::AnchorCapture> TControl::AnchorCapture() const {
    if (!capture_) return std::nullopt;
    const int density = parent_->Density();
    return geometry::AnchorCaptureOf(anchors_, CapturedBoundsAt(density),
                                     geometry::ScaleSize(capture_->Reference, density, capture_->Density));
}

void TControl::Loaded() {
    TComponent::Loaded();
    // Only now are the control's own Left, Top, Width and Height known: they may come after
    // its Anchors in the description.
    capture_ = CaptureNow();
}

TControl::Capture TControl::CaptureNow() const {
    if (!parent_) throw Exception("Cannot anchor " + (Name().empty() ? "a " + ClassName() : Name()) + ": it has no parent form");
    return {parent_->Density(), bounds_, parent_->ClientSize()};
}

Rect TControl::CapturedBoundsAt(int density) const {
    Rect bounds = geometry::ScaleBounds(capture_->Bounds, density, capture_->Density);
    if (ownHeight_ && ownHeight_->Density == density) bounds.Height = ownHeight_->Height;
    return bounds;
}

// A control never captured (made in code, never anchored) has no origin to scale from: its
// bounds are left as they are.
void TControl::ScaleTo(int newDensity) {
    if (capture_) bounds_ = CapturedBoundsAt(newDensity);
}

void TControl::SetOwnHeight(std::int32_t height) {
    ownHeight_ = OwnHeight{height, parent_->Density()};
    bounds_.Height = height;
}

void TControl::SetFocus() {
    if (native_) native_->Focus();
}

void TControl::CreateHandle(INativeForm& form) {
    if (native_) return;
    native_ = form.CreateControl(MakeParams(), *this);
}

ControlParams TControl::MakeParams() const {
    ControlParams params;
    params.Name = Name();
    params.Bounds = geometry::EmptyIfNegative(bounds_);
    params.TabStop = tabStop_;
    return params;
}

// A native control, and so each of its notifications, exists only inside its parent's window.

void TControl::NativeFocused(const FocusReport& report) {
    const bool movedForTab = parent_->MovingFocusForTab();
    parent_->ChildFocused(*this);
    FocusEntered(FocusedByLeftClick(report, movedForTab));
}

// Whatever escaped the control's callbacks goes where the form's go.
void TControl::NativeException(std::exception_ptr error) noexcept { parent_->ChildException(error); }

// ---- TMemo ----

const TClassInfo& TMemo::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo c("TMemo", &TControl::StaticClassInfo(), [](TComponent* owner) { return std::make_unique<TMemo>(owner); });
        c.Strings("Lines.Strings", &TMemo::SetLines);
        return c;
    }();
    return info;
}

namespace {
// Lines are joined with a line break after each, as a memo shows them.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
}  // namespace

ControlParams TMemo::MakeParams() const {
    ControlParams params = TControl::MakeParams();
    params.Kind = TControlKind::ckMemo;
    params.Text = JoinLines(lines_);
    return params;
}

// ---- TEdit ----

const TClassInfo& TEdit::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo c("TEdit", &TControl::StaticClassInfo(), [](TComponent* owner) { return std::make_unique<TEdit>(owner); });
        c.String("Text", &TEdit::SetText)
            .Boolean("AutoSize", &TEdit::SetAutoSize)
            .Boolean("AutoSelect", &TEdit::SetAutoSelect);
        return c;
    }();
    return info;
}

void TEdit::AdjustToFont(std::int32_t textHeight, int density) {
    if (autoSize_) SetOwnHeight(geometry::EditAutoHeight(textHeight, density));
}

// The whole text is selected when the focus comes other than by a press of the left mouse
// button, which places the caret where it was pressed.
void TEdit::FocusEntered(bool byLeftClick) {
    if (autoSelect_ && !byLeftClick) Native()->SelectAll();
}

ControlParams TEdit::MakeParams() const {
    ControlParams params = TControl::MakeParams();
    params.Kind = TControlKind::ckEdit;
    params.Text = text_;
    return params;
}

// ---- TButton ----

const TClassInfo& TButton::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo c("TButton", &TControl::StaticClassInfo(), [](TComponent* owner) { return std::make_unique<TButton>(owner); });
        c.String("Caption", &TButton::SetCaption).Event("OnClick", &TButton::OnClick);
        return c;
    }();
    return info;
}

ControlParams TButton::MakeParams() const {
    ControlParams params = TControl::MakeParams();
    params.Kind = TControlKind::ckButton;
    params.Text = caption_;
    return params;
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

}  // namespace ui
