#include <QFocusEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "Binding.h"
#include "Colors.h"

// Focus changes as the window system reports them; off unless asked for with
// QT_LOGGING_RULES="anchorform.focus.debug=true" (automation reads it to follow the focus).
Q_LOGGING_CATEGORY(lcFocus, "anchorform.focus", QtWarningMsg)

namespace ui::qt {

namespace {

// The behaviour all our controls share: they tell their core object when they get the focus.
template <class Base>
class Reporting : public Base {
public:
    Reporting(const ControlSpec& spec, IControlEvents& events, QWidget* parent)
        : Base(parent), events_(events), name_(QString::fromStdString(spec.Name)) {
        this->setObjectName(name_);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        Base::focusInEvent(event);
        qCDebug(lcFocus).noquote() << "focus" << name_ << event->reason();
        Guarded([&] { events_.NativeFocused(); });
    }

    IControlEvents& events_;

private:
    QString name_;
};

class Memo final : public Reporting<QPlainTextEdit> {
public:
    Memo(const ControlSpec& spec, IControlEvents& events, QWidget* parent)
        : Reporting(spec, events, parent), wantReturns_(spec.WantReturns) {
        setPlainText(QString::fromStdString(spec.Text));
        setLineWrapMode(spec.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        const bool vertical = spec.ScrollBars == TScrollStyle::ssVertical || spec.ScrollBars == TScrollStyle::ssBoth;
        const bool horizontal = spec.ScrollBars == TScrollStyle::ssHorizontal || spec.ScrollBars == TScrollStyle::ssBoth;
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Without WantTabs, Tab moves the focus on through the form instead of being typed.
        setTabChangesFocus(!spec.WantTabs);
        setReadOnly(spec.ReadOnly);
        if (spec.BorderStyle == TBorderStyle::bsNone) setFrameShape(QFrame::NoFrame);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Without WantReturns, Enter belongs to the form (its default button), as on Windows.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !wantReturns_ && !(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    bool wantReturns_;
};

class Edit final : public Reporting<QLineEdit> {
public:
    Edit(const ControlSpec& spec, IControlEvents& events, QWidget* parent)
        : Reporting(spec, events, parent), autoSelect_(spec.AutoSelect) {
        setText(QString::fromStdString(spec.Text));
        // 0 means no limit; Qt's default would be 32767 characters.
        setMaxLength(spec.MaxLength > 0 ? spec.MaxLength : std::numeric_limits<int>::max());
        setReadOnly(spec.ReadOnly);
        setFrame(spec.BorderStyle != TBorderStyle::bsNone);
        setCursorPosition(0);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        // The whole text is selected when the focus comes by keyboard or by program, not by a
        // click (which places the caret), nor on coming back from a context menu.
        const bool byPointer = event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason;
        Reporting::focusInEvent(event);
        if (autoSelect_ && !byPointer) selectAll();
    }

private:
    bool autoSelect_;
};

class Button final : public Reporting<QPushButton> {
public:
    Button(const ControlSpec& spec, IControlEvents& events, QWidget* parent) : Reporting(spec, events, parent) {
        setText(QString::fromStdString(spec.Text));
        // Enter in the form's other controls must not press a button the form did not make its
        // default; Qt would make every push button in a dialog a candidate.
        setAutoDefault(false);
        setDefault(spec.Default);
        QObject::connect(this, &QPushButton::clicked, this, [this] { Guarded([this] { events_.NativeClicked(); }); });
    }
};

QWidget* Make(const ControlSpec& spec, IControlEvents& events, QWidget* parent) {
    switch (spec.Kind) {
    case ControlKind::Memo: return new Memo(spec, events, parent);
    case ControlKind::Edit: return new Edit(spec, events, parent);
    case ControlKind::Button: return new Button(spec, events, parent);
    }
    return nullptr;
}

}  // namespace

ControlWidget::ControlWidget(FormWindow& form, const ControlSpec& spec, IControlEvents& events)
    : kind_(spec.Kind), widget_(Make(spec, events, &form.Widget())) {
    widget_->setFocusPolicy(spec.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (spec.Kind != ControlKind::Button) SetBackground(*widget_, QPalette::Base, spec.Color);
    const Rect& b = spec.Bounds;
    widget_->setGeometry(b.Left, b.Top, std::max(0, b.Width), std::max(0, b.Height));
    widget_->show();
}

ControlWidget::~ControlWidget() { delete widget_.data(); }

void ControlWidget::SetText(std::string_view text) {
    if (!widget_) return;
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    switch (kind_) {
    case ControlKind::Memo: static_cast<QPlainTextEdit*>(widget_.data())->setPlainText(value); break;
    case ControlKind::Edit: static_cast<QLineEdit*>(widget_.data())->setText(value); break;
    case ControlKind::Button: static_cast<QPushButton*>(widget_.data())->setText(value); break;
    }
}

std::string ControlWidget::Text() const {
    if (!widget_) return {};
    switch (kind_) {
    case ControlKind::Memo: return static_cast<QPlainTextEdit*>(widget_.data())->toPlainText().toStdString();
    case ControlKind::Edit: return static_cast<QLineEdit*>(widget_.data())->text().toStdString();
    case ControlKind::Button: return static_cast<QPushButton*>(widget_.data())->text().toStdString();
    }
    return {};
}

void ControlWidget::Focus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui::qt
