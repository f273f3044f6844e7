#include "app/TSaveDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>

TSaveDialog::TSaveDialog(QWidget* parent) : QFileDialog(parent) {
    // The widgets of the dialog exist only when the toolkit's own dialog is used.
    setOption(QFileDialog::DontUseNativeDialog);
    watchCompletionLists();
}

void TSaveDialog::watchCompletionLists() {
    const QList<QCompleter*> completers = findChildren<QCompleter*>();
    for (QCompleter* completer : completers)
        if (QAbstractItemView* list = completer->popup()) list->installEventFilter(this);
}

void TSaveDialog::closePopups() {
    // A completion list is a window of its own, without the dialog as its parent.
    const QList<QCompleter*> completers = findChildren<QCompleter*>();
    for (QCompleter* completer : completers)
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible()) list->hide();
    const QList<QComboBox*> lists = findChildren<QComboBox*>();
    for (QComboBox* list : lists) list->hidePopup();
    const QList<QMenu*> menus = findChildren<QMenu*>();
    for (QMenu* menu : menus)
        if (menu->isVisible()) menu->close();
    // Any other pop-up still open was opened from the modal dialog: it is the dialog's.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
}

void TSaveDialog::done(int result) {
    closePopups();
    QFileDialog::done(result);
    closePopups();
}

void TSaveDialog::hideEvent(QHideEvent* event) {
    closePopups();
    QFileDialog::hideEvent(event);
}

bool TSaveDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !isVisible()) {
        if (auto* list = qobject_cast<QWidget*>(watched)) {
            list->hide();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}
