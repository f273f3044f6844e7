#pragma once
// The inner pieces of TFlatSpinEditInteger: its filtering edit and its small arrow buttons.
#include <QAbstractButton>
#include <QLineEdit>

class TFlatSpinEditInteger;

// The edit inside the spin box: refuses characters that cannot belong to a number, steps on
// Up/Down.
class TFlatSpinEdit : public QLineEdit {
    Q_OBJECT
  public:
    // Creates the frameless edit inside `owner`.
    explicit TFlatSpinEdit(TFlatSpinEditInteger* owner);

    // Whether the typed character `c` may go into the text (digits, signs, decimal separator,
    // controls).
    static bool acceptsCharacter(QChar c);

  protected:
    // Steps on Up/Down, refuses Enter and characters that cannot belong to a number, with a beep.
    void keyPressEvent(QKeyEvent* event) override;
    // Refuses composed text holding such characters, with a beep.
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Selects the whole text when the box is entered from the keyboard.
    void focusInEvent(QFocusEvent* event) override;
    // Brings a whole number back into the bounds when the focus moves to another control.
    void focusOutEvent(QFocusEvent* event) override;

  private:
    TFlatSpinEditInteger* owner_;
};

// One small arrow button of the spin box; takes no focus and repeats while held.
class TFlatSpinButton : public QAbstractButton {
    Q_OBJECT
  public:
    // `up` chooses the arrow pointing up, otherwise down.
    TFlatSpinButton(bool up, QWidget* parent);

    // A small button: 11 pixels wide.
    QSize sizeHint() const override;

  protected:
    // Draws the separating line and the arrow, shifted while pressed.
    void paintEvent(QPaintEvent* event) override;

  private:
    bool up_;
};
