#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <limits>

#include "Binding.h"
#include "Colors.h"

// Focus changes as the window system reports them; off unless asked for with
// QT_LOGGING_RULES="anchorform.focus.debug=true" (automation reads it to follow the focus).
Q_LOGGING_CATEGORY(lcFocus, "anchorform.focus", QtWarningMsg)

namespace ui::qt {

namespace {

// A text box whose selection is hidden while it has no focus, as Windows' are unless told
// otherwise: the selection is drawn in the colours of unselected text whenever the palette's
// inactive colours are in use (the focus elsewhere, or the window inactive).
void HideSelectionWithoutFocus(QWidget& box, bool hide) {
    QPalette palette = box.palette();
    const QPalette standard = box.style()->standardPalette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     hide ? palette.color(QPalette::Inactive, QPalette::Base) : standard.color(QPalette::Inactive, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     hide ? palette.color(QPalette::Inactive, QPalette::Text)
                          : standard.color(QPalette::Inactive, QPalette::HighlightedText));
    box.setPalette(palette);
}

FocusSource SourceOf(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
        return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? FocusSource::LeftClick : FocusSource::Other;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return FocusSource::Keyboard;
    default: return FocusSource::Other;
    }
}

// The behaviour all our controls share: they tell their core object when they get the focus.
template <class Base>
class Reporting : public Base {
public:
    Reporting(const ControlSpec& params, IControlEvents& events, QWidget* parent)
        : Base(parent), events_(events), name_(QString::fromStdString(params.Name)) {
        this->setObjectName(name_);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        Base::focusInEvent(event);
        qCDebug(lcFocus).noquote() << "focus" << name_ << event->reason();
        // Closing a popup (a context menu) gives the focus back where it was: it never left,
        // as on Windows, whose menus do not take the focus.
        if (event->reason() == Qt::PopupFocusReason) return;
        const FocusSource source = SourceOf(event->reason());
        Guarded(events_, [&] { events_.NativeFocused(source); });
    }

    IControlEvents& events_;

private:
    QString name_;
};

class Memo final : public Reporting<QPlainTextEdit> {
public:
    Memo(const ControlSpec& params, IControlEvents& events, QWidget* parent) : Reporting(params, events, parent) {
        setPlainText(QString::fromStdString(params.Text));
        Update(params);
    }

    void Update(const ControlSpec& params) {
        wantReturns_ = params.WantReturns;
        setLineWrapMode(params.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        const bool vertical = params.ScrollBars == TScrollStyle::ssVertical || params.ScrollBars == TScrollStyle::ssBoth;
        const bool horizontal = params.ScrollBars == TScrollStyle::ssHorizontal || params.ScrollBars == TScrollStyle::ssBoth;
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Without WantTabs, Tab moves the focus on through the form instead of being typed.
        setTabChangesFocus(!params.WantTabs);
        setReadOnly(params.ReadOnly);
        setFrameShape(params.BorderStyle == TBorderStyle::bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
        HideSelectionWithoutFocus(*this, params.HideSelection);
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
    bool wantReturns_ = true;
};

class Edit final : public Reporting<QLineEdit> {
public:
    Edit(const ControlSpec& params, IControlEvents& events, QWidget* parent) : Reporting(params, events, parent) {
        setText(QString::fromStdString(params.Text));
        Update(params);
        setCursorPosition(0);
    }

    void Update(const ControlSpec& params) {
        // 0 means no limit; Qt's default would be 32767 characters.
        setMaxLength(params.MaxLength > 0 ? params.MaxLength : std::numeric_limits<int>::max());
        setReadOnly(params.ReadOnly);
        setFrame(params.BorderStyle != TBorderStyle::bsNone);
        HideSelectionWithoutFocus(*this, params.HideSelection);
    }
};

class Button final : public Reporting<QPushButton> {
public:
    Button(const ControlSpec& params, IControlEvents& events, QWidget* parent) : Reporting(params, events, parent) {
        setText(QString::fromStdString(params.Text));
        // Enter in the form's other controls must not press a button the form did not make its
        // default; Qt would make every push button in a dialog a candidate.
        setAutoDefault(false);
        Update(params);
        QObject::connect(this, &QPushButton::clicked, this, [this] { Guarded(events_, [this] { events_.NativeClicked(); }); });
    }

    void Update(const ControlSpec& params) { setDefault(params.Default); }
};

QWidget* Make(const ControlSpec& params, IControlEvents& events, QWidget* parent) {
    switch (params.Kind) {
    case ControlKind::Memo: return new Memo(params, events, parent);
    case ControlKind::Edit: return new Edit(params, events, parent);
    case ControlKind::Button: return new Button(params, events, parent);
    }
    return nullptr;
}

}  // namespace

ControlWidget::ControlWidget(FormWindow& form, const ControlSpec& params, IControlEvents& events)
    : kind_(params.Kind), widget_(Make(params, events, &form.Widget())) {
    widget_->setFocusPolicy(params.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (params.Kind != ControlKind::Button) SetBackground(*widget_, QPalette::Base, params.Color);
    const Rect& b = params.Bounds;
    widget_->setGeometry(b.Left, b.Top, b.Width, b.Height);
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

void ControlWidget::Update(const ControlSpec& params) {
    if (!widget_) return;
    widget_->setFocusPolicy(params.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (params.Kind != ControlKind::Button) SetBackground(*widget_, QPalette::Base, params.Color);
    switch (kind_) {
    case ControlKind::Memo: static_cast<Memo*>(widget_.data())->Update(params); break;
    case ControlKind::Edit: static_cast<Edit*>(widget_.data())->Update(params); break;
    case ControlKind::Button: static_cast<Button*>(widget_.data())->Update(params); break;
    }
}

void ControlWidget::SelectAll() {
    if (!widget_) return;
    if (kind_ == ControlKind::Memo) static_cast<QPlainTextEdit*>(widget_.data())->selectAll();
    if (kind_ == ControlKind::Edit) static_cast<QLineEdit*>(widget_.data())->selectAll();
}

}  // namespace ui::qt
