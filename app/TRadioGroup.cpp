/*
 * Lays out one radio button per text in a grid inside a framed group, filling each column from the
 * top before starting the next. A button's id in the exclusive button group equals its place in
 * the list, so the checked id serves as the item index. New items, column count, size and font all
 * lead back to arrangeButtons().
 */
#include "app/TRadioGroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
}

void TRadioGroup::setItems(const QStringList& texts) {
    // Deleting a button also takes it out of group_, so the ids can start at 0 again.
    qDeleteAll(buttons_);
    buttons_.clear();
    for (const QString& text : texts) {
        auto* button = new QRadioButton(text, this);
        group_->addButton(button, static_cast<int>(buttons_.size()));
        buttons_.append(button);
        // A group not yet shown shows its items with itself, their look worked out then.
        if (isVisible()) button->show();
    }
    arrangeButtons();
}

void TRadioGroup::setColumns(int columns) {
    columns_ = qMax(1, columns);
    arrangeButtons();
}

int TRadioGroup::itemIndex() const { return group_->checkedId(); }

void TRadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < count()) {
        buttons_[index]->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one call.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) arrangeButtons();
}

void TRadioGroup::arrangeButtons() {
    if (buttons_.isEmpty()) return;
    // Rounded up: 5 items in 2 columns give 3 to a column, the last column holding 2.
    const int perColumn = (count() + columns_ - 1) / columns_;
    const int textHeight = QFontMetrics(font()).height();
    const int margin = 8;
    const int cellWidth = (width() - 2 * margin) / columns_;
    const int spare = height() - textHeight - margin / 2;
    const int cellHeight = qMax(1, spare / perColumn);
    const int top = textHeight + (spare % perColumn) / 2;
    for (int i = 0; i < count(); ++i) {
        buttons_[i]->setGeometry(margin + (i / perColumn) * cellWidth,
                                 top + (i % perColumn) * cellHeight, cellWidth, cellHeight);
    }
}
