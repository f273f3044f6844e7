/*
 * Combines a line edit and two arrow buttons into one box for whole numbers, which draws its own
 * background, border and separator lines. The edit's text is the only store of the number: value()
 * parses it anew and setValue() writes it back, so typing, arrows and setters all end in the same
 * changed() signal. Typed text may stand outside the bounds until an arrow step or a move to
 * another control clamps it. Focus and mouse together decide the highlight that paintEvent()
 * shows.
 */
#include "app/TFlatSpinEditInteger.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <QRegularExpression>
#include <limits>

#include "app/TFlatSpinButton.h"
#include "app/TFlatSpinEdit.h"

int TFlatSpinEditInteger::beepCount_ = 0;

namespace {

// Reads `text` as a whole number (optional sign, decimal digits, surrounding blanks allowed).
// Numbers beyond the range of int read as the nearer end of that range.
bool readWholeNumber(const QString& text, int* value) {
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?)([0-9]+)\\s*$"));
    const QRegularExpressionMatch match = whole.match(text);
    if (!match.hasMatch()) return false;
    const bool negative = match.captured(1) == QLatin1String("-");
    const QString digits = match.captured(2);
    // The negative side reaches one further: 2147483648 against 2147483647.
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (const QChar d : digits) {
        magnitude = magnitude * 10 + (d.unicode() - '0');
        // Checked after every digit, so the 64-bit product cannot overflow however long the text
        // is. "3000000000" passes the limit at its tenth digit and reads as 2147483647.
        if (magnitude > limit) {
            magnitude = limit;
            break;
        }
    }
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

TFlatSpinEditInteger::TFlatSpinEditInteger(QWidget* parent)
    : QWidget(parent),
      edit_(new TFlatSpinEdit(this)),
      up_(new TFlatSpinButton(TFlatSpinButton::Arrow::Up, borderColor(), this)),
      down_(new TFlatSpinButton(TFlatSpinButton::Arrow::Down, borderColor(), this)) {
    edit_->setObjectName(QStringLiteral("r1_edit"));
    up_->setObjectName(QStringLiteral("r1_up"));
    down_->setObjectName(QStringLiteral("r1_down"));
    setFocusPolicy(Qt::WheelFocus);
    // The edit takes the focus for the box, so updateHighlight() asks the edit whether it has it.
    setFocusProxy(edit_);
    setAttribute(Qt::WA_Hover);
    edit_->installEventFilter(this);
    edit_->setText(QStringLiteral("0"));

    connect(edit_, &QLineEdit::textChanged, this, &TFlatSpinEditInteger::changed);
    connect(edit_, &TFlatSpinEdit::stepRequested, this, &TFlatSpinEditInteger::step);
    connect(edit_, &TFlatSpinEdit::refused, this, &TFlatSpinEditInteger::beep);
    connect(edit_, &TFlatSpinEdit::leftForAnotherControl, this, &TFlatSpinEditInteger::clampOnExit);
    connect(edit_, &TFlatSpinEdit::focusChanged, this, &TFlatSpinEditInteger::updateHighlight);
    // A step at the press and at every repeat while held; the release adds none.
    connect(up_, &TFlatSpinButton::stepped, this, [this] { step(1); });
    connect(down_, &TFlatSpinButton::stepped, this, [this] { step(-1); });
    updateHighlight();
    arrange();
}

TFlatSpinEditInteger::~TFlatSpinEditInteger() = default;

int TFlatSpinEditInteger::value() const {
    int number = 0;
    return readWholeNumber(edit_->text(), &number) ? number : minValue_;
}

void TFlatSpinEditInteger::setValue(int value) {
    // The minimum must not be above the maximum here, as qBound() requires. Writing the text
    // already there raises no changed().
    edit_->setText(QString::number(qBound(minValue_, value, maxValue_)));
}

int TFlatSpinEditInteger::minValue() const { return minValue_; }

void TFlatSpinEditInteger::setMinValue(int minValue) { minValue_ = minValue; }

int TFlatSpinEditInteger::maxValue() const { return maxValue_; }

void TFlatSpinEditInteger::setMaxValue(int maxValue) { maxValue_ = maxValue; }

QString TFlatSpinEditInteger::text() const { return edit_->text(); }

void TFlatSpinEditInteger::setText(const QString& text) { edit_->setText(text); }

QLineEdit* TFlatSpinEditInteger::editor() const { return edit_; }

QAbstractButton* TFlatSpinEditInteger::upButton() const { return up_; }

QAbstractButton* TFlatSpinEditInteger::downButton() const { return down_; }

int TFlatSpinEditInteger::beepCount() { return beepCount_; }

QColor TFlatSpinEditInteger::borderColor() { return QColor(160, 150, 131); }

bool TFlatSpinEditInteger::highlighted() const { return highlighted_; }

QSize TFlatSpinEditInteger::sizeHint() const {
    const int height = edit_->fontMetrics().height() + 7;
    return {70, height};
}

QSize TFlatSpinEditInteger::minimumSizeHint() const {
    return {2 * up_->sizeHint().width() + 20, edit_->fontMetrics().height() + 2};
}

void TFlatSpinEditInteger::step(int delta) {
    // The sum is taken in 64 bits so that a step from the largest int cannot overflow. With bounds
    // 0 and 10000, a typed "20000" stepped down goes to 19999 and is stored as 10000; text that is
    // no number counts as 0, so a step up gives 1.
    const qint64 next = qint64(value()) + delta;
    setValue(static_cast<int>(qBound(qint64(minValue_), next, qint64(maxValue_))));
}

void TFlatSpinEditInteger::clampOnExit() {
    int number = 0;
    // Unlike step(), leaving the box does not replace empty or unreadable text by a number.
    if (!readWholeNumber(edit_->text(), &number)) return;
    if (number < minValue_)
        edit_->setText(QString::number(minValue_));
    else if (number > maxValue_)
        edit_->setText(QString::number(maxValue_));
}

void TFlatSpinEditInteger::beep() {
    QApplication::beep();
    ++beepCount_;
    emit beeped();
}

QColor TFlatSpinEditInteger::backgroundColor() const {
    return highlighted_ ? QColor(Qt::white) : palette().color(QPalette::Window);
}

void TFlatSpinEditInteger::updateHighlight() {
    const bool highlighted = edit_->hasFocus() || underMouse();
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

void TFlatSpinEditInteger::arrange() {
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // In a box 70 pixels wide with 11-pixel buttons the inner width is 68: the edit gets x 3 and
    // width 44, the buttons start at 47 and 58. In a narrow box each button shrinks to a quarter
    // of the inner width, so that about half is left for the edit.
    const int buttonWidth = qMin(up_->sizeHint().width(), qMax(0, inner.width() / 4));
    const int editWidth = qMax(0, inner.width() - 2 * buttonWidth);
    edit_->setGeometry(inner.left() + 2, inner.top(), qMax(0, editWidth - 2), inner.height());
    up_->setGeometry(inner.left() + editWidth, inner.top(), buttonWidth, inner.height());
    down_->setGeometry(inner.left() + editWidth + buttonWidth, inner.top(), buttonWidth,
                       inner.height());
}

void TFlatSpinEditInteger::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    // The border and the lines left of the two buttons, one screen pixel wide on whole screen
    // pixels at any scale: at a fractional one, a line one pixel wide in the window's units
    // falls between screen pixels and is smeared, doubled or dropped.
    const qreal ratio = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.setPen(QPen(borderColor(), 0));
    painter.setBrush(Qt::NoBrush);
    // drawRect() puts its right and bottom edges at x + width and y + height, hence the 1 taken
    // off: 70 pixels at a scale of 1.5 make 105 screen pixels, the last at 104.
    const int right = qRound(width() * ratio) - 1;
    const int bottom = qRound(height() * ratio) - 1;
    painter.drawRect(QRect(0, 0, right, bottom));
    for (const QWidget* button : {static_cast<QWidget*>(up_), static_cast<QWidget*>(down_)}) {
        // The line falls on the button's first pixel column, which TFlatSpinButton leaves unfilled
        // when pressed, so it shows through.
        const int x = qRound(button->x() * ratio);
        painter.drawLine(x, 0, x, bottom);
    }
}

void TFlatSpinEditInteger::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

bool TFlatSpinEditInteger::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            updateHighlight();
            break;
        default:
            break;
    }
    return handled;
}

bool TFlatSpinEditInteger::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; the base class's answer lets it go on to the edit.
    if (watched == edit_ && (event->type() == QEvent::EnabledChange)) update();
    return QWidget::eventFilter(watched, event);
}
