// Forms: streamed in, their windows made, scaled and laid out; the focus in tab order.
#include "Forms.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "FormStream.h"
#include "Geometry.h"
#include "Monitors.h"
#include "WindowStates.h"

namespace ui {

namespace {

struct NamedValue {
    const char* Name;
    std::int32_t Value;
};

constexpr NamedValue ColorNames[] = {
    {"clBlack", clBlack}, {"clWhite", clWhite},           {"clBtnFace", clBtnFace},
    {"clWindow", clWindow}, {"clWindowText", clWindowText},
};
constexpr NamedValue CharsetNames[] = {
    {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", DefaultCharset}, {"SYMBOL_CHARSET", 2}, {"SHIFTJIS_CHARSET", 128},
};
constexpr std::pair<std::string_view, bool TFontStyles::*> FontStyleNames[] = {
    {"fsBold", &TFontStyles::Bold},
    {"fsItalic", &TFontStyles::Italic},
    {"fsUnderline", &TFontStyles::Underline},
    {"fsStrikeOut", &TFontStyles::StrikeOut},
};

// A colour or character set is stored either as an identifier or as a number.
std::int32_t IdentOrInteger(const TValue& v, const NamedValue* table, std::size_t count, const char* what) {
    if (const auto* id = std::get_if<TIdent>(&v.V)) {
        for (std::size_t i = 0; i < count; ++i)
            if (id->Name == table[i].Name) return table[i].Value;
        throw EReadError(std::string("unknown ") + what + " " + id->Name);
    }
    return ValueAsInteger(v);
}

std::string UpperCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every later change of density scales from the one the form has: one of zero or below would
// divide by it, or turn the layout inside out.
void RequireScalable(const TForm& form, int density) {
    if (density <= 0)
        throw Exception("Cannot scale " + form.Name() + ": its window reports a density of " + std::to_string(density));
}

// On each axis, the size the window is about to have in its state: the normal size where that
// axis is the window's, the size it has where the window system sizes it, and a minimised
// window's normal size, whose layout it keeps.
Size SizeInState(const StateRule& rule, Size normal, Size now) {
    if (!rule.LaidOut) return normal;
    return {rule.NormalWidth ? normal.Width : now.Width, rule.NormalHeight ? normal.Height : now.Height};
}

std::int32_t NonNegative(const TValue& v) {
    const std::int32_t n = ValueAsCoordinate(v);
    if (n < 0) throw EReadError("must not be negative, found " + std::to_string(n));
    return n;
}

}  // namespace

// ---- TForm ----

namespace {

// What a form description holds that this layer reads and drops. Each is still read as its
// kind of value, so that a description the layer would misread fails as any other would.
struct DroppedProperty {
    const char* Name;
    void (*Read)(const TValue&);
};
constexpr DroppedProperty DroppedFormProperties[] = {
    // The window system places a new window.
    {"Left", [](const TValue& v) { ValueAsCoordinate(v); }},
    {"Top", [](const TValue& v) { ValueAsCoordinate(v); }},
    // The layer measures the font's line itself, on the monitor the window is on.
    {"TextHeight", [](const TValue& v) { ValueAsInteger(v); }},
    // Text is drawn in the system's window-text colour.
    {"Font.Color", [](const TValue& v) { IdentOrInteger(v, ColorNames, std::size(ColorNames), "colour"); }},
    // OnCreate fires once the form is constructed, never from within its constructor.
    {"OldCreateOrder",
     [](const TValue& v) {
         if (ValueAsBoolean(v)) throw EReadError("only False is supported: OnCreate fires once the form is constructed");
     }},
};

}  // namespace

class TFormStreamingAccess {
public:
    static TClassInfo Describe() {
        TClassInfo c("TForm", &TComponent::StaticClassInfo());
        auto form = [](TComponent& t) -> TForm& { return static_cast<TForm&>(t); };
        c.String("Caption", &TForm::SetCaption)
            .Property("ClientWidth", [form](TComponent& t, const TValue& v, TComponent&) { form(t).SetClientWidth(NonNegative(v)); })
            .Property("ClientHeight", [form](TComponent& t, const TValue& v, TComponent&) { form(t).SetClientHeight(NonNegative(v)); })
            .Property("Color", [form](TComponent& t, const TValue& v, TComponent&) {
                form(t).SetColor(IdentOrInteger(v, ColorNames, std::size(ColorNames), "colour"));
            })
            .Property("Font.Charset", [form](TComponent& t, const TValue& v, TComponent&) {
                form(t).font_.Charset = IdentOrInteger(v, CharsetNames, std::size(CharsetNames), "character set");
            })
            .Coordinate("Font.Height", &TForm::SetFontHeight)
            .String("Font.Name", &TForm::SetFontName)
            .Set("Font.Style", &TForm::SetFontStyle)
            .Event("OnCreate", &TForm::OnCreate)
            .Integer("PixelsPerInch", &TForm::SetPixelsPerInch);
        for (const DroppedProperty& dropped : DroppedFormProperties)
            c.Property(dropped.Name, [read = dropped.Read](TComponent&, const TValue& v, TComponent&) { read(v); });
        return c;
    }
};

TForm::TForm(TComponent* Owner) : TComponent(Owner) {}

TForm::~TForm() {
    // Controls go first: their native windows live inside the form's.
    DestroyComponents();
}

const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo info = TFormStreamingAccess::Describe();
    return info;
}

void TForm::SetFontStyle(std::vector<std::string> styles) {
    TFontStyles set;
    for (const std::string& s : styles) {
        const auto* entry = std::find_if(std::begin(FontStyleNames), std::end(FontStyleNames),
                                         [&](const auto& named) { return named.first == s; });
        if (entry == std::end(FontStyleNames)) throw EReadError("unknown font style " + s);
        set.*(entry->second) = true;
    }
    font_.Style = set;
}

void TForm::SetPixelsPerInch(std::int32_t v) {
    if (v <= 0) throw EReadError("must be positive, found " + std::to_string(v));
    density_ = v;
}

void TForm::NativeException(std::exception_ptr error) noexcept { host_->HandleException(error); }

void TForm::AfterConstruction(IFormHost& host, bool taskbarButton) {
    host_ = &host;
    const auto data = host.Platform().FindResourceData(UpperCase(ClassName()));
    if (!data) throw EResNotFound("Resource " + ClassName() + " not found");
    LoadComponent(*this, ReadFormStream(*data));
    CreateHandle(taskbarButton);
    DoCreate();
}

void TForm::Loaded() {
    TComponent::Loaded();
    fontOriginHeight_ = font_.Height;
    fontOriginDensity_ = density_;
}

void TForm::CreateHandle(bool taskbarButton) {
    FormWindowParams params;
    params.ClassName = ClassName();
    params.Caption = caption_;
    params.ClientSize = geometry::EmptyIfNegative(client_);
    params.Color = color_;
    params.TaskbarButton = taskbarButton;
    normalClient_ = shownNormal_ = params.ClientSize;
    // A size the window reports while it is made (one the window system made it instead) goes
    // through the rules of any report.
    native_ = host_->Platform().CreateFormWindow(params, *this);

    // The description's numbers are at its own density; the monitor may have another. There
    // the window is asked for the description's size at that density, whatever it reported:
    // a size the window system imposed at the description's density is no size in inches.
    const int monitorDensity = native_->Density();
    RequireScalable(*this, monitorDensity);
    if (monitorDensity != density_) {
        const Size scaledClient = geometry::ScaleSize(params.ClientSize, monitorDensity, density_);
        ScaleTo(monitorDensity);
        client_ = normalClient_ = scaledClient;
        normalClientPending_ = !native_->SetClientSize(normalClient_);
    } else {
        ApplyFont();
    }
    // For the client size the window has now, which it may have reported while it was being
    // made (a window system that refused the size asked for), and the font's heights.
    LayOut(false);
    for (TControl* c : controls_) c->CreateHandle(*native_);
}

void TForm::ScaleTo(int newDensity) {
    font_.Height = geometry::MulDiv(fontOriginHeight_, newDensity, fontOriginDensity_);
    density_ = newDensity;
    for (TControl* c : controls_) c->ScaleTo(newDensity);
    ApplyFont();
}

void TForm::ApplyFont() {
    native_->SetFont(font_);
    const std::int32_t textHeight = native_->FontTextHeight();
    for (TControl* c : controls_) c->AdjustToFont(textHeight, density_);
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TForm::LayOut(bool pushAll) {
    std::vector<INativeForm::BoundsChange> changes;
    for (TControl* c : controls_) {
        const std::optional<geometry::AnchorCapture> capture = c->AnchorCapture();
        const Rect bounds = capture ? geometry::AnchoredBounds(c->BoundsRect(), c->Anchors(), *capture, client_) : c->BoundsRect();
        const bool changed = pushAll || bounds != c->BoundsRect();
        c->SetAnchoredBounds(bounds);
        if (changed && c->Native()) changes.push_back({c->Native(), geometry::EmptyIfNegative(bounds)});
    }
    if (native_ && !changes.empty()) native_->ApplyBounds(changes);
}

// Only a form that was made whole shows or closes: its window exists.
void TForm::Show(TWindowState state) { native_->Show(state); }

void TForm::Close() {
    native_->Hide();
    host_->FormClosed(*this);
}

void TForm::InsertChild(TComponent& child) {
    auto* control = dynamic_cast<TControl*>(&child);
    if (!control) throw EReadError(child.Name() + " is not a control");
    controls_.push_back(control);
    control->SetParent(*this);
}

void TForm::RemoveChild(TControl& child) {
    std::erase(controls_, &child);
    if (activeControl_ == &child) activeControl_ = nullptr;
}

StateRule TForm::RuleAt(const WindowState& state, Size client) const {
    const StateRule reported = RuleOf(state);
    if (!reported.Normal()) return reported;
    for (auto held = held_.rbegin(); held != held_.rend(); ++held)
        if (*held && (*held)->Client == client) return (*held)->Rule;
    return reported;
}

void TForm::Hold(Size client, StateRule rule) {
    // The one held at the same size gives way; otherwise the earliest does.
    if (!(held_.back() && held_.back()->Client == client)) held_.front() = held_.back();
    held_.back() = Held{client, rule};
}

TForm::NormalReport TForm::Classify(Size client, const std::optional<Size>& askedFrom) {
    if (client == normalClient_) {
        normalClientPending_ = false;
        return NormalReport::NormalSize;
    }
    // Asked in its normal state, the window took a size: the one asked for, or one its window
    // system or its user gave it since (a resize that came first is not undone).
    if (askedFrom) {
        if (*askedFrom == client) return NormalReport::NotYetResized;
        normalClientPending_ = false;
        return NormalReport::NormalSize;
    }
    return std::exchange(normalClientPending_, false) ? NormalReport::Owed : NormalReport::NormalSize;
}

void TForm::NativeResized(Size client, const WindowState& state) {
    if (Destroying()) return;
    const StateRule rule = RuleAt(state, client);
    if (!rule.LaidOut) return;
    const std::optional<Size> askedFrom = std::exchange(askedFrom_, std::nullopt);
    NormalReport report = NormalReport::NormalSize;
    if (rule.Normal()) {
        held_ = {};
        if (remade_ == Remade::InState) remade_ = Remade::No;
        shownNormal_ = client;
        report = Classify(client, askedFrom);
    } else if (remade_ != Remade::No) {
        // Back in the state it was made anew in: the window system restores no size from it.
        remade_ = Remade::InState;
        normalClientPending_ = true;
    } else if (!RuleOf(state).Normal() && client != shownNormal_ && client != normalClient_) {
        Hold(client, rule);
    }
    if (report == NormalReport::NormalSize) {
        if (rule.NormalWidth) normalClient_.Width = client.Width;
        if (rule.NormalHeight) normalClient_.Height = client.Height;
    } else {
        askedFrom_ = client;
    }
    client_ = client;
    LayOut(false);
    // Laid out for the size it has until it reports the one it is given.
    if (report == NormalReport::Owed) native_->SetClientSize(normalClient_);
}

bool TForm::Refused(int density) {
    if (density > 0) return false;
    if (refusedDensity_ == density) return true;
    refusedDensity_ = density;
    RequireScalable(*this, density);
    return true;
}

std::optional<Size> TForm::ChangeDensity(int newDensity, const WindowState& state, const std::optional<Size>& proposed) {
    if (Refused(newDensity)) return std::nullopt;
    const StateRule rule = RuleAt(state, client_);
    // A proposal is a normal window's size: in any other state it is not the normal size.
    const Size* proposal = rule.Normal() && proposed ? &*proposed : nullptr;
    if (newDensity == density_) return proposal ? std::optional(geometry::EmptyIfNegative(*proposal)) : std::nullopt;
    refusedDensity_.reset();
    const Size normalSize = proposal ? *proposal : geometry::ScaleSize(normalClient_, newDensity, density_);
    ScaleTo(newDensity);
    normalClient_ = geometry::EmptyIfNegative(normalSize);
    if (proposal) {
        client_ = normalSize;
        LayOut(true);
        return normalClient_;
    }
    if (rule.Normal()) askedFrom_ = client_;
    client_ = SizeInState(rule, normalSize, client_);
    LayOut(true);
    // Owed until the window is seen at it in its normal state (a window manager may yet put it
    // in a state that forgets it), unless Windows' normal placement keeps it (minimised or
    // maximised); a window still in a state its window system says it has left is yet to be resized.
    normalClientPending_ = true;
    const bool taken = native_->SetClientSize(normalClient_);
    if (RuleOf(state).Normal() && !rule.Normal())
        normalClientPending_ = true;
    else if (taken && !rule.Normal())
        normalClientPending_ = false;
    return std::nullopt;
}

std::optional<Size> TForm::NativeDensityChanged(const DensityChange& change) {
    if (Destroying()) return std::nullopt;
    return ChangeDensity(change.NewDensity, change.State, change.Proposed);
}

void TForm::NativePlaced(const Placement& placement) {
    if (Destroying()) return;
    const auto& monitors = placement.Monitors;
    const auto followed = std::find_if(monitors.begin(), monitors.end(), [&](const Monitor& m) { return m.Name == monitor_; });
    const std::optional<std::size_t> current =
        followed == monitors.end() ? std::nullopt : std::optional(static_cast<std::size_t>(followed - monitors.begin()));
    const std::optional<std::size_t> chosen = MonitorForWindow(placement, density_, current);
    if (!chosen) return;
    const Monitor& monitor = monitors[*chosen];
    if (Refused(monitor.Density)) return;
    // Followed before the window is resized for it: a placement reported meanwhile finds it.
    monitor_ = monitor.Name;
    ChangeDensity(monitor.Density, placement.State, std::nullopt);
}

void TForm::NativeRemade(const WindowState& state) {
    if (Destroying() || RuleOf(state).Normal()) return;
    held_ = {};
    remade_ = Remade::Anew;
    normalClientPending_ = true;
}

void TForm::NativeActivated() {
    if (Destroying()) return;
    if (activeControl_)
        activeControl_->SetFocus();
    else
        SelectNext(true);  // first activation: the first control in tab order
}

void TForm::SelectNext(bool forward) {
    std::vector<TControl*> order;
    for (TControl* c : controls_)
        if (c->TabStop()) order.push_back(c);
    if (order.empty()) return;
    std::stable_sort(order.begin(), order.end(), [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    auto current = std::find(order.begin(), order.end(), activeControl_);
    std::size_t next = 0;
    if (current != order.end()) {
        const auto index = static_cast<std::size_t>(current - order.begin());
        next = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
    } else if (!forward) {
        next = order.size() - 1;
    }
    order[next]->SetFocus();
}

// The focus arrives while SelectNext moves it: the control learns that Tab brought it.
void TForm::NativeTabPressed(bool backward) {
    if (Destroying()) return;
    movingForTab_ = true;
    struct Done {
        bool& moving;
        ~Done() { moving = false; }
    } done{movingForTab_};
    SelectNext(!backward);
}

void TForm::NativeCloseRequested() {
    if (!Destroying()) Close();
}

}  // namespace ui
