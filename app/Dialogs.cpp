#include "app/Dialogs.h"

#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QEvent>

#include "app/ToolkitText.h"

namespace {

Dialogs* replacement_ = nullptr;

// A message box at least as wide as its frame needs to show the whole caption.
class CaptionFittingBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    bool event(QEvent* event) override {
        // The toolkit sizes the box for its text (and its own guess at the caption) when it is
        // shown and again on later changes of text, font or style: widened after each of them.
        const bool handled = QMessageBox::event(event);
        const QEvent::Type type = event->type();
        if (type == QEvent::Show ||
            (isVisible() && (type == QEvent::Resize || type == QEvent::WindowTitleChange)))
            widen(event);
        return handled;
    }

  private:
    void widen(QEvent* event) {
        const int wanted = captionFitWidth(windowTitle());
        if (width() >= wanted) return;
        QLayout* boxLayout = layout();
        const int height = boxLayout && boxLayout->hasHeightForWidth()
                               ? qMax(this->height(), boxLayout->totalHeightForWidth(wanted))
                               : this->height();
        setFixedSize(wanted, height);
        // When first shown, centred again on the owner for the new width.
        if (event->type() == QEvent::Show && !event->spontaneous() &&
            !testAttribute(Qt::WA_Moved)) {
            adjustPosition(parentWidget());
            setAttribute(Qt::WA_Moved, false);
        }
    }
};

// Sets the text of a box without an icon in the middle of the box: the toolkit indents it from
// the left as if for an icon.
void centreText(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return;
    label->setIndent(0);
    label->setContentsMargins(0, 0, 0, 0);
    label->setAlignment(Qt::AlignCenter);
    // The text spans the whole row, the icon's column too.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const int at = grid->indexOf(label);
    if (at < 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    if (QWidget* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->hide();
    grid->removeWidget(label);
    grid->addWidget(label, row, 0, rows, grid->columnCount());
}

// Shows a modal box owned by `parent` with one OK button.
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    CaptionFittingBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (icon == QMessageBox::NoIcon) centreText(box);
    box.exec();
}

}  // namespace

int captionFitWidth(const QString& caption) {
    // Window managers draw captions in a bold face of the title font, between the window's icon
    // and its minimise, maximise and close buttons, each about as wide as the title bar is high.
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const QFontMetrics metrics(title);
    const int barHeight = metrics.height() + 8;
    const int buttons = 4 * barHeight;
    const int margins = 2 * 8;
    return metrics.horizontalAdvance(caption) + buttons + margins;
}

void QtDialogs::message(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::NoIcon, texts::qt(texts::messageCaption), text);
}

void QtDialogs::errorBox(QWidget* parent, const QString& caption, const QString& text) {
    showBox(parent, QMessageBox::Critical, caption, text);
}

std::optional<QString> QtDialogs::saveFileName(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::openFileName(QFileDialog& dialog) { return saveFileName(dialog); }

bool QtDialogs::setup(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

Dialogs& dialogs() {
    static QtDialogs real;
    if (replacement_) return *replacement_;
    return real;
}

void setDialogs(Dialogs* replacement) { replacement_ = replacement; }
