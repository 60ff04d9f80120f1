// The Qt binding's forms: a plain top-level widget per form, what it reports (sizes, the
// screen's density, activation, Tab, closing) and what the core applies to it.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "Binding.h"
#include "Colors.h"
#include "Fonts.h"
#include "OutputScale.h"
#include "WindowNow.h"
#include "ui/core/WindowStates.h"

namespace ui::qt {

namespace {

// The one frame of every form (FormWindowParams).
constexpr Qt::WindowFlags FormFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

Rect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

// ---- FormWidget ----

QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
    // Qt gives a plain top-level QWidget the role of a client area (a filler); a screen reader
    // announces a form as a window only if it says so. Qt's accessibility cache owns what this makes.
    if (auto* form = dynamic_cast<FormWidget*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

FormWidget::FormWidget(IFormEvents& events) : events_(&events) {}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!events_) return;
    if (!ReadFromX11(*this)) ReportSize();
    if (placed_) placed_();
}

void FormWidget::ReportSize() {
    // The window's size now, not the event's: in a quick run of resizes an event can carry a
    // size the window has already left behind.
    const WindowNow now = ReadWindow(*this);
    Guarded(*events_, [&] { events_->NativeResized(now.Client, now.State); });
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (events_ && placed_) placed_();
}

bool FormWidget::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The native window is first exposed once the window manager has placed and mapped it.
    if (!placedByManager_ && windowHandle() && windowHandle()->isExposed()) {
        placedByManager_ = true;
        if (events_ && placed_) placed_();
    }
    return handled;
}

void FormWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window restored from minimised gets no resize event: the form learns of it here.
    if (event->type() == QEvent::WindowStateChange && events_ && !ReadFromX11(*this)) ReportSize();
    if (event->type() == QEvent::ActivationChange && events_ && isActiveWindow() && !isMinimized())
        Guarded(*events_, [&] { events_->NativeActivated(); });
}

// On X11 each change the X server has made is reported as it comes, before Qt has read it.
bool FormWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (events_ && eventType == "xcb_generic_event_t" && ChangesWindow(message)) ReportSize();
    return QWidget::nativeEvent(eventType, message, result);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // Whether the window goes is the form's decision: it hides it itself.
    event->ignore();
    if (events_) Guarded(*events_, [&] { events_->NativeCloseRequested(); });
}

bool FormWidget::focusNextPrevChild(bool next) {
    // Tab order is the core's: Qt's focus chain is never walked.
    if (!events_) return QWidget::focusNextPrevChild(next);
    Guarded(*events_, [&] { events_->NativeTabPressed(!next); });
    return true;
}

// ---- FormWindow ----

FormWindow::FormWindow(const FormWindowParams& params, IFormEvents& events, const ScreenDensities& densities)
    : events_(events), densities_(densities), widget_(new FormWidget(events)) {
    widget_->setObjectName(QString::fromStdString(params.ClassName));
    widget_->setWindowFlags(FormFlags);
    widget_->setWindowTitle(QString::fromStdString(params.Caption));
    SetBackground(*widget_, params.Color);
    // The window manager picks the place; the size is the client area asked for.
    widget_->resize(params.ClientSize.Width, params.ClientSize.Height);
    // The native window exists from here on, so that its screen can be followed.
    widget_->winId();
    FollowOutputScale(*widget_, events_);

    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, widget_.get(), [this](QScreen* screen) {
        Guarded(events_, [&] { Watch(screen); });
        ReportPlacement();
    });
    // Queued: while Qt reports a screen gone, its list of screens is still being changed.
    QObject::connect(app, &QGuiApplication::screenRemoved, widget_.get(), [this] { ReportPlacement(); }, Qt::QueuedConnection);
    QObject::connect(widget_->windowHandle(), &QWindow::screenChanged, widget_.get(), [this] { ReportPlacement(); });
    widget_->OnPlaced([this] { ReportPlacement(); });
}

FormWindow::~FormWindow() = default;

void FormWindow::Watch(QScreen* screen) {
    // Any screen's density or place can decide which one the window follows; the settings
    // daemon changes Xft.dpi on all of them at once.
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, widget_.get(), [this] { ReportPlacement(); });
    QObject::connect(screen, &QScreen::geometryChanged, widget_.get(), [this] { ReportPlacement(); });
}

void FormWindow::ReportPlacement() noexcept {
    // Before the window is first shown it stands where Qt made it, not where the window
    // manager puts it: the density it was made at holds till then.
    if (!widget_->PlacedByManager()) return;
    Guarded(events_, [this] { events_.NativePlaced(Placed()); });
}

// Where the desktop declares a density per screen (X11), every screen is a candidate; elsewhere
// the window's own screen, whose density Qt follows, is the one.
Placement FormWindow::Placed() const {
    const WindowNow now = ReadWindow(*widget_);
    Placement placement{RectOf(widget_->frameGeometry()), now.Client, now.State, {}};
    const QList<QScreen*> screens = densities_.PerScreen() ? QGuiApplication::screens() : QList<QScreen*>{widget_->screen()};
    for (QScreen* screen : screens)
        if (screen) placement.Monitors.push_back({screen->name().toStdString(), RectOf(screen->geometry()), densities_.Density(*screen)});
    return placement;
}

std::unique_ptr<INativeControl> FormWindow::CreateControl(const ControlParams& params, IControlEvents& events) {
    return std::make_unique<ControlWidget>(*this, params, events);
}

// Qt keeps no normal size a program can set for later. A minimised window must stay minimised
// (a window manager restores a window that is resized); one maximised or tiled on one axis
// takes the other at once, the window manager keeping its own size for the first.
bool FormWindow::SetClientSize(Size client) {
    const StateRule rule = RuleOf(ReadWindow(*widget_).State);
    if (!rule.LaidOut || (!rule.NormalWidth && !rule.NormalHeight)) return false;
    RequestClientSize(*widget_, client);
    return rule.Normal();
}

// Window managers put a new window on the monitor under the pointer: the form is made at that
// monitor's density, so that it does not first show at another monitor's size. Where the window
// manager puts it elsewhere, the first placement corrects it.
int FormWindow::Density() const {
    QScreen* screen = densities_.PerScreen() ? QGuiApplication::screenAt(QCursor::pos()) : nullptr;
    if (!screen) screen = widget_->screen();
    return screen ? densities_.Density(*screen) : DesignDensity;
}

void FormWindow::SetFont(const FontParams& font) { widget_->setFont(MakeFont(font)); }

std::int32_t FormWindow::FontTextHeight() const { return LineHeight(widget_->font()); }

void FormWindow::ApplyBounds(std::span<const BoundsChange> changes) {
    // One visual update for the whole batch.
    widget_->setUpdatesEnabled(false);
    for (const BoundsChange& c : changes)
        if (QWidget* control = static_cast<ControlWidget*>(c.Control)->Widget())
            control->setGeometry(c.Bounds.Left, c.Bounds.Top, c.Bounds.Width, c.Bounds.Height);
    widget_->setUpdatesEnabled(true);
}

void FormWindow::Show(TWindowState state) {
    switch (state) {
    case TWindowState::wsMaximized: widget_->showMaximized(); return;
    case TWindowState::wsMinimized:
        widget_->setAttribute(Qt::WA_ShowWithoutActivating);
        widget_->showMinimized();
        return;
    case TWindowState::wsNormal: widget_->show(); return;
    }
}

void FormWindow::Hide() { widget_->hide(); }

}  // namespace ui::qt
