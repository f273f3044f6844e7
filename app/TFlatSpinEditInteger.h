#pragma once
// The flat integer spin box: a bordered edit for whole numbers with two small arrow buttons at its
// right end.
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class TFlatSpinButton;
class TFlatSpinEdit;

class TFlatSpinEditInteger : public QWidget {
    Q_OBJECT
  public:
    // Creates the box with minimum 0, maximum 10000 and the text "0".
    explicit TFlatSpinEditInteger(QWidget* parent = nullptr);
    ~TFlatSpinEditInteger() override;

    // The text read as a whole number; any other text reads as the minimum.
    int value() const;
    // Stores `value` clamped into [minValue, maxValue] as the text.
    void setValue(int value);
    // The smallest value the arrows and leaving the box let through.
    int minValue() const;
    // Sets the smallest value; the text is left as it is.
    void setMinValue(int minValue);
    // The largest value the arrows and leaving the box let through.
    int maxValue() const;
    // Sets the largest value; the text is left as it is.
    void setMaxValue(int maxValue);
    // The edit's text as the user sees it.
    QString text() const;
    // Replaces the text without any check.
    void setText(const QString& text);

    // The inner edit (objectName "r1_edit").
    QLineEdit* editor() const;
    // The up arrow button, the left one of the two (objectName "r1_up").
    QAbstractButton* upButton() const;
    // The down arrow button, the right one of the two (objectName "r1_down").
    QAbstractButton* downButton() const;

    // How often a refused key or character has sounded the beep in this process.
    static int beepCount();

    // The border colour of the flat look.
    static QColor borderColor();
    // Whether the box shows its white background (it has the focus or the mouse is over it).
    bool highlighted() const;

    // The box's usual size: 70 pixels wide, one line of text high.
    QSize sizeHint() const override;
    // The smallest size that still shows some text and both buttons.
    QSize minimumSizeHint() const override;

  signals:
    // The text has changed, by typing, pasting, the arrows or a setter.
    void changed();
    // A key or character was refused and the beep was sounded.
    void beeped();

  protected:
    // Draws the background (window colour, or white while highlighted), the one-pixel border and
    // the lines left of the two buttons.
    void paintEvent(QPaintEvent* event) override;
    // Keeps the edit and the buttons inside the border.
    void resizeEvent(QResizeEvent* event) override;
    // Follows the mouse entering and leaving the box.
    bool event(QEvent* event) override;
    // Repaints when the edit is enabled or disabled.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Adds `delta` to the value and stores the result clamped into the bounds.
    void step(int delta);
    // Replaces a whole number outside the bounds by the nearer bound; other text stays.
    void clampOnExit();
    // Sounds the default beep and tells the observers.
    void beep();
    // Recomputes the white/window-colour state from the focus and the mouse.
    void updateHighlight();
    // Places the edit and the two buttons inside the border.
    void arrange();
    // The background colour for the current state.
    QColor backgroundColor() const;

    TFlatSpinEdit* edit_;
    TFlatSpinButton* up_;
    TFlatSpinButton* down_;
    int minValue_ = 0;
    int maxValue_ = 10000;
    bool highlighted_ = false;
    static int beepCount_;
};
