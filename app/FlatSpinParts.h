#pragma once
// The inner pieces of TFlatSpinEditInteger: its filtering edit and its small arrow buttons.
#include <QAbstractButton>
#include <QLineEdit>

class TFlatSpinEditInteger;

// The edit inside the spin box: refuses characters that cannot belong to a number, steps on Up/Down.
class TFlatSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFlatSpinEdit(TFlatSpinEditInteger* owner);

    // Whether the typed character `c` may go into the text (digits, signs, decimal separator, controls).
    static bool acceptsCharacter(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool up_;
};
