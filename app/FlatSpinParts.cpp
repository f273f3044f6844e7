#include "app/FlatSpinParts.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPolygon>

#include "app/TFlatSpinEditInteger.h"

TFlatSpinEdit::TFlatSpinEdit(TFlatSpinEditInteger* owner) : QLineEdit(owner), owner_(owner) {
    setFrame(false);
    // The box paints the background (window colour or white) itself; the edit only draws the text
    // over it. A sheet of its own keeps that so under any application style sheet too.
    setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
}

bool TFlatSpinEdit::acceptsCharacter(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
    if (c.category() == QChar::Other_Control) return true;
    return QLocale().decimalPoint().contains(c);
}

void TFlatSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            event->accept();
            owner_->step(1);
            return;
        case Qt::Key_Down:
            event->accept();
            owner_->step(-1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter belongs to no one here: refused, and kept from the window.
            event->accept();
            owner_->beep();
            return;
        default:
            break;
    }
    // Shortcuts (Ctrl+V, Alt+letter and the like) are not typed characters.
    const bool shortcut =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut) {
        const QString typed = event->text();
        for (const QChar c : typed) {
            if (!acceptsCharacter(c)) {
                event->accept();
                owner_->beep();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TFlatSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    for (const QChar c : committed) {
        if (!acceptsCharacter(c)) {
            // Keep the composition going but drop the refused text.
            QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
            QLineEdit::inputMethodEvent(&withoutCommit);
            event->accept();
            owner_->beep();
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void TFlatSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        selectAll();
    owner_->updateHighlight();
}

void TFlatSpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Only leaving for another control counts; a pop-up or another window keeps the box entered.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        owner_->clampOnExit();
    owner_->updateHighlight();
}

TFlatSpinButton::TFlatSpinButton(bool up, QWidget* parent) : QAbstractButton(parent), up_(up) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRepeat(true);
    setAutoRepeatDelay(400);
    setAutoRepeatInterval(100);
    setCursor(Qt::ArrowCursor);
}

QSize TFlatSpinButton::sizeHint() const { return {11, 16}; }

void TFlatSpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    if (isDown()) painter.fillRect(area, TFlatSpinEditInteger::borderColor().lighter(140));
    // A one-pixel line in the border colour on the left separates the button from its neighbour.
    painter.setPen(TFlatSpinEditInteger::borderColor());
    painter.drawLine(area.topLeft(), area.bottomLeft());

    const int half = qMax(2, qMin(area.width() - 4, area.height()) / 4);
    const int cx = area.left() + 1 + (area.width() - 1) / 2;
    const int cy = area.top() + area.height() / 2;
    const int shift = isDown() ? 1 : 0;
    QPolygon arrow;
    if (up_)
        arrow << QPoint(cx - half, cy + half / 2) << QPoint(cx + half, cy + half / 2)
              << QPoint(cx, cy - half / 2 - 1);
    else
        arrow << QPoint(cx - half, cy - half / 2) << QPoint(cx + half, cy - half / 2)
              << QPoint(cx, cy + half / 2 + 1);
    arrow.translate(shift, shift);
    const QColor ink =
        isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid);
    painter.setPen(ink);
    painter.setBrush(ink);
    painter.drawPolygon(arrow);
}
