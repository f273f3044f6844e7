#pragma once
// One small arrow button of the race-number spin box. It takes no focus, and while it is held it
// repeats: `pressed` comes at the press, again after 400 ms and then every 100 ms; the release
// adds none.
#include <QAbstractButton>
#include <QColor>

class TFlatSpinButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Arrow { Up, Down };

    // A button showing `arrow`, separated from its left neighbour by a line in `lineColor`.
    TFlatSpinButton(Arrow arrow, const QColor& lineColor, QWidget* parent);

    // A small button: 11 pixels wide.
    QSize sizeHint() const override;

  protected:
    // Draws the separating line and the arrow, shifted while pressed.
    void paintEvent(QPaintEvent* event) override;

  private:
    Arrow arrow_;
    QColor lineColor_;
};
