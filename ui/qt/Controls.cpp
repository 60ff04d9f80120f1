// The Qt binding's controls: a QPlainTextEdit, QLineEdit or QPushButton made with everything it
// shows, and what it tells the core (focus, clicks).
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyle>
#include <limits>

#include "Binding.h"

namespace ui::qt {

namespace {

// A text box whose selection is hidden while it has no focus, as Windows' are: the selection
// is drawn in the colours of unselected text whenever the palette's inactive colours are in
// use (the focus elsewhere, or the window inactive).
void HideSelectionWithoutFocus(QWidget& box) {
    QPalette palette = box.palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    box.setPalette(palette);
}

// The behaviour all our controls share: they tell their core object when they get the focus.
template <class Base>
class Reporting : public Base {
public:
    Reporting(const ControlParams& params, IControlEvents& events, QWidget* parent)
        : Base(parent), events_(events) {
        this->setObjectName(QString::fromStdString(params.Name));
        this->setFocusPolicy(params.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        Base::focusInEvent(event);
        // Closing a popup (a context menu) gives the focus back where it was: it never left,
        // as on Windows, whose menus do not take the focus.
        if (event->reason() == Qt::PopupFocusReason) return;
        const FocusReport report{(QGuiApplication::mouseButtons() & Qt::LeftButton) != 0};
        Guarded(events_, [&] { events_.NativeFocused(report); });
    }

    IControlEvents& events_;
};

class Memo final : public Reporting<QPlainTextEdit> {
public:
    Memo(const ControlParams& params, IControlEvents& events, QWidget* parent) : Reporting(params, events, parent) {
        setPlainText(QString::fromStdString(params.Text));
        // No scroll bars, as a memo has none; Qt would show them as needed.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves the focus on through the form instead of being typed.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        HideSelectionWithoutFocus(*this);
    }
};

class Edit final : public Reporting<QLineEdit> {
public:
    Edit(const ControlParams& params, IControlEvents& events, QWidget* parent) : Reporting(params, events, parent) {
        // Text boxes have no length limit; Qt's default would be 32767 characters.
        setMaxLength(std::numeric_limits<int>::max());
        setText(QString::fromStdString(params.Text));
        HideSelectionWithoutFocus(*this);
        setCursorPosition(0);
    }
};

class Button final : public Reporting<QPushButton> {
public:
    Button(const ControlParams& params, IControlEvents& events, QWidget* parent) : Reporting(params, events, parent) {
        setText(QString::fromStdString(params.Text));
        // Enter in the form's other controls must not press a button: Qt would make every push
        // button in a dialog a candidate for the default one.
        setAutoDefault(false);
        QObject::connect(this, &QPushButton::clicked, this, [this] { Guarded(events_, [this] { events_.NativeClicked(); }); });
    }
};

// The widget of the kind `params` asks for, as a child of `parent`, which owns it.
QWidget* Make(const ControlParams& params, IControlEvents& events, QWidget* parent) {
    switch (params.Kind) {
    case TControlKind::ckMemo: return new Memo(params, events, parent);
    case TControlKind::ckEdit: return new Edit(params, events, parent);
    case TControlKind::ckButton: break;
    }
    return new Button(params, events, parent);
}

}  // namespace

ControlWidget::ControlWidget(FormWindow& form, const ControlParams& params, IControlEvents& events) {
    widget_ = Make(params, events, &form.Widget());
    const Rect& b = params.Bounds;
    widget_->setGeometry(b.Left, b.Top, b.Width, b.Height);
    widget_->show();
}

ControlWidget::~ControlWidget() { delete widget_.data(); }

void ControlWidget::Focus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

// The text boxes are Qt's line and plain-text edits.
void ControlWidget::SelectAll() {
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data()))
        edit->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget_.data()))
        memo->selectAll();
}

}  // namespace ui::qt
