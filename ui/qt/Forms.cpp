#include <QCloseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "Binding.h"
#include "Colors.h"
#include "Fonts.h"
#include "ui/core/Geometry.h"

namespace ui::qt {

namespace {

Qt::WindowFlags FlagsFor(const FormWindowSpec& params) {
    if (params.BorderStyle == TBorderStyle::bsNone) return Qt::Window | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (params.BorderIcons.SystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (params.BorderIcons.Minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (params.BorderIcons.Maximize) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Launcher show commands carry Windows' values.
constexpr int ShowHide = 0, ShowMinimized = 2, ShowNoActivate = 4, ShowMinimize = 6, ShowNA = 8;

}  // namespace

// ---- FormWidget ----

FormWidget::FormWidget(IFormEvents& events) : events_(&events) {}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimised window keeps the layout of its restored size.
    if (!events_ || isMinimized()) return;
    const Size client{event->size().width(), event->size().height()};
    Guarded([&] { events_->NativeResized(client); });
}

void FormWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && events_ && isActiveWindow() && !isMinimized())
        Guarded([&] { events_->NativeActivated(); });
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // Whether the window goes is the form's decision: it hides it itself.
    event->ignore();
    if (events_) Guarded([&] { events_->NativeCloseRequested(); });
}

bool FormWidget::focusNextPrevChild(bool next) {
    // Tab order is the core's: Qt's focus chain is never walked. Controls that take Tab
    // themselves (a memo with WantTabs) do not get here.
    if (!events_) return QWidget::focusNextPrevChild(next);
    Guarded([&] { events_->NativeTabPressed(!next); });
    return true;
}

// ---- FormWindow ----

FormWindow::FormWindow(const FormWindowSpec& params, IFormEvents& events)
    : events_(events), widget_(new FormWidget(events)) {
    widget_->setObjectName(QString::fromStdString(params.ClassName));
    widget_->setWindowFlags(FlagsFor(params));
    widget_->setWindowTitle(QString::fromStdString(params.Caption));
    SetBackground(*widget_, QPalette::Window, params.Color);
    widget_->setFont(MakeFont(params.Font));
    // The window manager picks the place; the size is the client area asked for.
    widget_->resize(std::max(0, params.ClientSize.Width), std::max(0, params.ClientSize.Height));
    // The native window exists from here on, so that its screen can be followed.
    widget_->winId();
    ppi_ = PixelsPerInch();
    FollowScreen(widget_->windowHandle()->screen());
    QObject::connect(widget_->windowHandle(), &QWindow::screenChanged, widget_.data(), [this](QScreen* screen) {
        FollowScreen(screen);
        DensityChanged();
    });
}

FormWindow::~FormWindow() {
    QObject::disconnect(densityConnection_);
    if (!widget_) return;
    widget_->Detach();
    delete widget_.data();
}

void FormWindow::FollowScreen(QScreen* screen) {
    QObject::disconnect(densityConnection_);
    if (screen)
        densityConnection_ = QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, widget_.data(),
                                              [this] { DensityChanged(); });
}

void FormWindow::DensityChanged() {
    const int oldPpi = ppi_;
    const int newPpi = PixelsPerInch();
    if (newPpi == oldPpi || newPpi <= 0) return;
    ppi_ = newPpi;
    Guarded([&] {
        const Size client = ClientSize();
        events_.NativeDensityChanged(newPpi);
        // The window then takes the size that keeps its client area the same in inches; the
        // resize lays the controls out anew. A maximised window keeps the screen's size.
        if (!(widget_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            const Size scaled = geometry::ScaleSize(client, newPpi, oldPpi);
            widget_->resize(scaled.Width, scaled.Height);
        } else if (!widget_->isMinimized()) {
            events_.NativeResized(ClientSize());
        }
    });
}

std::unique_ptr<INativeControl> FormWindow::CreateControl(const ControlSpec& params, IControlEvents& events) {
    return std::make_unique<ControlWidget>(*this, params, events);
}

void FormWindow::SetCaption(std::string_view caption) {
    widget_->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

Size FormWindow::ClientSize() const { return {widget_->width(), widget_->height()}; }

void FormWindow::SetClientSize(Size client) { widget_->resize(std::max(0, client.Width), std::max(0, client.Height)); }

int FormWindow::PixelsPerInch() const {
    const QScreen* screen = widget_->screen();
    return screen ? qRound(screen->logicalDotsPerInch()) : DesignPixelsPerInch;
}

void FormWindow::SetFont(const FontSpec& font) { widget_->setFont(MakeFont(font)); }

std::int32_t FormWindow::FontTextHeight() const { return LineHeight(widget_->font()); }

void FormWindow::ApplyBounds(std::span<const BoundsChange> changes) {
    // One visual update for the whole batch.
    widget_->setUpdatesEnabled(false);
    for (const BoundsChange& c : changes)
        if (QWidget* control = static_cast<ControlWidget*>(c.Control)->Widget())
            control->setGeometry(c.Bounds.Left, c.Bounds.Top, std::max(0, c.Bounds.Width), std::max(0, c.Bounds.Height));
    widget_->setUpdatesEnabled(true);
}

void FormWindow::Show(int showCommand) {
    switch (showCommand) {
    case ShowHide: return;
    case ShowCommand::Maximized: widget_->showMaximized(); return;
    case ShowCommand::MinimizedNoActivate:
        widget_->setAttribute(Qt::WA_ShowWithoutActivating);
        widget_->showMinimized();
        return;
    case ShowMinimized:
    case ShowMinimize: widget_->showMinimized(); return;
    case ShowNoActivate:
    case ShowNA:
        widget_->setAttribute(Qt::WA_ShowWithoutActivating);
        widget_->show();
        return;
    default: widget_->show(); return;
    }
}

void FormWindow::Hide() { widget_->hide(); }

}  // namespace ui::qt
