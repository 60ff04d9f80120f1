#pragma once
// The Qt binding of the platform interface: a plain top-level QWidget per form whose children
// are placed only by the core's relayout, native Qt controls, the application's event loop
// and message boxes.
//
// What the executable embeds, in its Qt resources: every data resource the core asks for as
// ":/rcdata/<NAME>", and the window's icon as uncompressed RGBA pixels in
// ":/icons/AnchorForm-<size>.rgba".

#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScreenDensities.h"
#include "ui/core/Platform.h"

class QAccessibleInterface;
class QApplication;
class QScreen;

namespace ui::qt {

// Runs `f`, stopping any exception at this Qt callback boundary and handing it to the core
// object whose events were being delivered.
template <class Events, class F>
void Guarded(Events& events, F&& f) noexcept {
    try {
        f();
    } catch (...) {
        events.NativeException(std::current_exception());
    }
}

class ControlWidget;

// The top-level window of a form.
class FormWidget final : public QWidget {
public:
    explicit FormWidget(IFormEvents& events);
    // From here on the window's notifications no longer reach the form object.
    void Detach() { events_ = nullptr; }
    // Called when the window has moved, changed size or been exposed for the first time: each
    // time it may have come onto another screen.
    void OnPlaced(std::function<void()> placed) { placed_ = std::move(placed); }
    // Whether the window has been shown yet: until then its place is not the one the window
    // manager gives it.
    bool PlacedByManager() const { return placedByManager_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Reports the window's size with its state to the form.
    void ReportSize();

    IFormEvents* events_;
    std::function<void()> placed_;
    bool placedByManager_ = false;
};

// Qt's accessibility factory for our forms: the interface a screen reader sees of `object` if
// it is a form's window, otherwise none (Qt's own then).
QAccessibleInterface* AccessibleForm(const QString& className, QObject* object);

class FormWindow final : public INativeForm {
public:
    FormWindow(const FormWindowParams& params, IFormEvents& events, const ScreenDensities& densities);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    std::unique_ptr<INativeControl> CreateControl(const ControlParams& params, IControlEvents& events) override;
    bool SetClientSize(Size client) override;
    int Density() const override;
    void SetFont(const FontParams& font) override;
    std::int32_t FontTextHeight() const override;
    void ApplyBounds(std::span<const BoundsChange> changes) override;
    void Show(TWindowState state) override;
    void Hide() override;

    FormWidget& Widget() const { return *widget_; }

private:
    void Watch(QScreen* screen);
    // Every screen signal and every placement of the window comes here, from Qt's callbacks,
    // and goes to the form as the window's placement: whatever that throws stops here.
    void ReportPlacement() noexcept;
    Placement Placed() const;

    // Deletes the window once its notifications no longer reach the form.
    struct DetachAndDelete {
        void operator()(FormWidget* widget) const {
            widget->Detach();
            delete widget;
        }
    };

    IFormEvents& events_;
    const ScreenDensities& densities_;
    // Owned from the first statement of the constructor, so that one that fails deletes it.
    // The application object destroys the native windows of top-level widgets, not the
    // widgets themselves: the forms delete theirs before it goes.
    std::unique_ptr<FormWidget, DetachAndDelete> widget_;
};

class ControlWidget final : public INativeControl {
public:
    ControlWidget(FormWindow& form, const ControlParams& params, IControlEvents& events);
    ~ControlWidget() override;
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    void Focus() override;
    void SelectAll() override;

    QWidget* Widget() const { return widget_; }

private:
    // Qt deletes child widgets with their parent; should the form's window go first, this
    // becomes null instead of dangling.
    QPointer<QWidget> widget_;
};

class Platform final : public IPlatform {
public:
    Platform();
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    std::unique_ptr<INativeForm> CreateFormWindow(const FormWindowParams& params, IFormEvents& events) override;
    std::optional<std::vector<std::byte>> FindResourceData(std::string_view name) override;
    std::string ExecutableTitle() override;
    TWindowState LauncherShowState() override;
    void RunMessageLoop() override;
    void Quit() override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;

private:
    std::string programPath_;
    int argc_ = 1;
    std::vector<char*> argv_;
    std::unique_ptr<ScreenDensities> densities_;
    // Why there is no Qt application, when there is none.
    std::string unreachable_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace ui::qt
