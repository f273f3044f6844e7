#pragma once
// One small arrow button of the race-number spin box. It takes no focus and steps while it is
// held: `stepped` comes at the press, again after 400 ms and then every 100 ms until the release,
// which adds none.
#include <QAbstractButton>
#include <QColor>
#include <QTimer>

class TFlatSpinButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Arrow { Up, Down };

    // The pause before the first repeat and the time between repeats, in milliseconds.
    static constexpr int repeatDelay = 400;
    static constexpr int repeatInterval = 100;

    // A button showing `arrow`, filled with a lighter `lineColor` while pressed; the box draws
    // the line in `lineColor` that separates it from its left neighbour.
    TFlatSpinButton(Arrow arrow, const QColor& lineColor, QWidget* parent);

    // A small button: 11 pixels wide at 96 pixels per inch.
    QSize sizeHint() const override;

  signals:
    // One step: at the press and at every repeat while the button is held.
    void stepped();

  protected:
    // Draws the arrow, shifted while pressed.
    void paintEvent(QPaintEvent* event) override;

  private:
    // Steps and starts the pause before the first repeat.
    void startStepping();
    // A repeat while the button is still down.
    void repeat();

    Arrow arrow_;
    QColor lineColor_;
    QTimer repeat_;
};
