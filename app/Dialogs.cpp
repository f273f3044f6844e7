#include "app/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

Dialogs* replacement_ = nullptr;

// Shows a modal box owned by `parent` with one OK button.
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void QtDialogs::message(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::NoIcon, QString::fromUtf8(messageCaption), text);
}

void QtDialogs::errorBox(QWidget* parent, const QString& caption, const QString& text) {
    showBox(parent, QMessageBox::Critical, caption, text);
}

std::optional<QString> QtDialogs::saveFileName(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

Dialogs& dialogs() {
    static QtDialogs real;
    return replacement_ ? *replacement_ : real;
}

void setDialogs(Dialogs* replacement) { replacement_ = replacement; }
