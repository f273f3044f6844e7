#pragma once
// The edit inside the race-number spin box: it filters what is typed and reports the keys and
// focus changes that concern the box around it.
#include <QLineEdit>

class TFlatSpinEdit : public QLineEdit {
    Q_OBJECT
  public:
    // Creates the frameless, transparent edit inside `parent`.
    explicit TFlatSpinEdit(QWidget* parent);

    // Whether the typed character `c` may go into the text (digits, signs, decimal separator,
    // controls).
    static bool acceptsCharacter(QChar c);

  signals:
    // Up (+1) or Down (-1) was pressed.
    void stepRequested(int delta);
    // A key or character was refused (Enter, or one that cannot belong to a number).
    void refused();
    // The focus went to another control of the window (not to a pop-up or another window).
    void leftForAnotherControl();
    // The edit gained or lost the focus.
    void focusChanged();

  protected:
    // Steps on Up/Down, refuses Enter and characters that cannot belong to a number.
    void keyPressEvent(QKeyEvent* event) override;
    // Refuses composed text holding such characters.
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Selects the whole text when the box is entered from the keyboard.
    void focusInEvent(QFocusEvent* event) override;
    // Reports leaving for another control, then the focus change.
    void focusOutEvent(QFocusEvent* event) override;
};
