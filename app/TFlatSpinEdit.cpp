#include "app/TFlatSpinEdit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>

TFlatSpinEdit::TFlatSpinEdit(QWidget* parent) : QLineEdit(parent) {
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
            emit stepRequested(1);
            return;
        case Qt::Key_Down:
            event->accept();
            emit stepRequested(-1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter belongs to no one here: refused, and kept from the window.
            event->accept();
            emit refused();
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
                emit refused();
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
            emit refused();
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
    emit focusChanged();
}

void TFlatSpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Only leaving for another control counts; a pop-up or another window keeps the box entered.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        emit leftForAnotherControl();
    emit focusChanged();
}
