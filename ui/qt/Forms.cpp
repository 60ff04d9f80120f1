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

namespace ui::qt {

namespace {

// The one frame a form has: sizeable, with a system menu, minimise and maximise buttons.
constexpr Qt::WindowFlags FormFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// The window's state as the layer names it; full screen counts as maximised.
TWindowState StateOf(const QWidget& window) {
    const Qt::WindowStates state = window.windowState();
    if (state & Qt::WindowMinimized) return TWindowState::wsMinimized;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

}  // namespace

// ---- FormWidget ----

QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
    // A form is a window with a caption, and a screen reader announces it as one only if it
    // says so; Qt gives a plain top-level QWidget the role of a client area (a filler).
    // The name is the caption, as Qt gives any window. Qt's accessibility cache owns what
    // this makes.
    if (auto* form = dynamic_cast<FormWidget*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

FormWidget::FormWidget(IFormEvents& events) : events_(&events) {}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!events_) return;
    ReportSize();
    // A minimised window is on no screen to follow.
    if (placed_ && StateOf(*this) != TWindowState::wsMinimized) placed_();
}

void FormWidget::ReportSize() {
    // The widget's size now, not the event's: in a quick run of resizes an event can carry a
    // size the window has already left behind.
    const Size client{width(), height()};
    const TWindowState state = StateOf(*this);
    Guarded(*events_, [&] { events_->NativeResized(client, state); });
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
    if (event->type() == QEvent::WindowStateChange && events_) ReportSize();
    if (event->type() == QEvent::ActivationChange && events_ && isActiveWindow() && !isMinimized())
        Guarded(*events_, [&] { events_->NativeActivated(); });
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
    FollowOutputScale(*widget_);
    // Window managers put a new window on the monitor under the pointer: the form is made at
    // that monitor's density, so that it does not first show at another monitor's size. Where
    // the window manager puts it elsewhere, the first placement corrects it.
    screen_ = densities_.PerScreen() ? QGuiApplication::screenAt(QCursor::pos()) : nullptr;
    if (!screen_) screen_ = widget_->screen();

    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, widget_.get(), [this](QScreen* screen) {
        Guarded(events_, [&] { Watch(screen); });
        Reconsider();
    });
    // Queued: while Qt reports a screen gone, its list of screens is still being changed.
    QObject::connect(app, &QGuiApplication::screenRemoved, widget_.get(), [this] { Reconsider(); }, Qt::QueuedConnection);
    QObject::connect(widget_->windowHandle(), &QWindow::screenChanged, widget_.get(), [this] { Reconsider(); });
    widget_->OnPlaced([this] { Reconsider(); });
}

FormWindow::~FormWindow() = default;

void FormWindow::Watch(QScreen* screen) {
    // Any screen's density or place can decide which one the window follows; the settings
    // daemon changes Xft.dpi on all of them at once.
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, widget_.get(), [this] { Reconsider(); });
    QObject::connect(screen, &QScreen::geometryChanged, widget_.get(), [this] { Reconsider(); });
}

void FormWindow::Reconsider() noexcept {
    // The density change resizes the window, which comes back here: once is enough. Before
    // the window is first shown it stands where Qt made it, not where the window manager
    // puts it: the monitor chosen when it was made holds till then.
    if (reconsidering_ || !widget_->PlacedByManager()) return;
    reconsidering_ = true;
    Guarded(events_, [this] { FollowScreen(); });
    reconsidering_ = false;
}

void FormWindow::FollowScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* chosen = nullptr;
    if (!densities_.PerScreen()) {
        chosen = widget_->screen();
    } else {
        std::vector<scale::ScreenArea> areas;
        std::optional<std::size_t> current;
        for (QScreen* screen : screens) {
            if (screen == screen_) current = areas.size();
            const QRect g = screen->geometry();
            areas.push_back({{g.x(), g.y(), g.width(), g.height()}, densities_.Density(*screen)});
        }
        const QRect frame = widget_->frameGeometry();
        const auto index =
            scale::ScreenForWindow({frame.x(), frame.y(), frame.width(), frame.height()}, events_.Density(), current, areas);
        chosen = index ? screens.at(static_cast<qsizetype>(*index)) : QGuiApplication::primaryScreen();
    }
    screen_ = chosen;
    if (chosen) ReportDensity(densities_.Density(*chosen));
}

void FormWindow::ReportDensity(int density) {
    DensityChange change;
    change.NewDensity = density;
    change.State = StateOf(*widget_);
    // Neither X11 nor Wayland proposes a size: the core keeps the window's size in inches.
    if (const std::optional<Size> wanted = events_.NativeDensityChanged(change)) SetClientSize(*wanted);
}

std::unique_ptr<INativeControl> FormWindow::CreateControl(const ControlParams& params, IControlEvents& events) {
    return std::make_unique<ControlWidget>(*this, params, events);
}

// Qt keeps no normal placement that a program can set: a maximised window keeps the screen's
// size, and a minimised one must stay minimised (a window manager restores a window that is
// resized). The form gives the size again once the window is back in its normal state.
void FormWindow::SetClientSize(Size client) {
    if (StateOf(*widget_) == TWindowState::wsNormal) widget_->resize(client.Width, client.Height);
}

int FormWindow::Density() const { return screen_ ? densities_.Density(*screen_) : DesignDensity; }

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
