#pragma once
// The Qt binding of the platform interface: a plain top-level QWidget per form whose children
// are placed only by the core's relayout, native Qt controls, the application's event loop
// and message boxes.
//
// What the executable embeds, in its Qt resources: every data resource the core asks for as
// ":/rcdata/<NAME>", and the application icon as PNG files in ":/icons/".

#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Sizes the window's normal placement: at once, or when a maximised window is restored.
    void ResizeNormal(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    IFormEvents* events_;
    std::optional<QSize> pendingNormalSize_;
};

// Qt's accessibility factory for our forms: the interface a screen reader sees of `object` if
// it is a form's window, otherwise none (Qt's own then).
QAccessibleInterface* AccessibleForm(const QString& className, QObject* object);

class FormWindow final : public INativeForm {
public:
    explicit FormWindow(const FormWindowSpec& params, IFormEvents& events);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    std::unique_ptr<INativeControl> CreateControl(const ControlSpec& params, IControlEvents& events) override;
    void SetCaption(std::string_view caption) override;
    void SetColor(TColor color) override;
    void SetBorder(TBorderStyle style, TBorderIcons icons) override;
    Size ClientSize() const override;
    void SetClientSize(Size client) override;
    int PixelsPerInch() const override;
    void SetFont(const FontSpec& font) override;
    std::int32_t FontTextHeight() const override;
    void ApplyBounds(std::span<const BoundsChange> changes) override;
    void Show(TShowState state) override;
    void Hide() override;

    FormWidget& Widget() const { return *widget_; }

private:
    void FollowScreen(QScreen* screen);
    void DensityChanged();

    IFormEvents& events_;
    // Qt deletes every top-level widget with the application object; should that go first,
    // this becomes null instead of dangling.
    QPointer<FormWidget> widget_;
    int ppi_;
    QMetaObject::Connection densityConnection_;
};

class ControlWidget final : public INativeControl {
public:
    ControlWidget(FormWindow& form, const ControlSpec& params, IControlEvents& events);
    ~ControlWidget() override;
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    void SetText(std::string_view text) override;
    std::string Text() const override;
    void Focus() override;
    void SelectAll() override;
    void Update(const ControlSpec& params) override;

    QWidget* Widget() const { return widget_; }

private:
    ControlKind kind_;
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

    std::unique_ptr<INativeForm> CreateFormWindow(const FormWindowSpec& params, IFormEvents& events) override;
    std::optional<std::vector<std::byte>> FindResourceData(std::string_view name) override;
    std::string ExecutableTitle() override;
    TShowState LauncherShowState() override;
    void RunMessageLoop() override;
    void Quit() override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;

private:
    std::string programPath_;
    int argc_ = 1;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> app_;
    bool quitRequested_ = false;
};

}  // namespace ui::qt
