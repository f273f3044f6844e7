#pragma once
// A framed group of radio buttons laid out in columns, filled column by column.
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    // Replaces the items by one radio button per text; none is selected afterwards.
    void setItems(const QStringList& texts);
    // The number of columns the items are spread over (at least 1).
    void setColumns(int columns);
    int columns() const { return columns_; }
    // The index of the selected item, -1 when none is selected.
    int itemIndex() const;
    // Selects item `index`; an index out of range clears the selection.
    void setItemIndex(int index);
    // The radio button of item `index`.
    QRadioButton* button(int index) const { return buttons_.value(index); }
    int count() const { return static_cast<int>(buttons_.size()); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Places the buttons in equal cells below the caption.
    void arrangeButtons();

    QList<QRadioButton*> buttons_;
    QButtonGroup* group_;
    int columns_ = 1;
};
