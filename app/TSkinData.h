#pragma once
// The program's skin: one style sheet of our own over the application's buttons, lists, bars, menus
// and dialogs.
#include <QObject>
#include <QString>

class QWidget;

class TSkinData : public QObject {
    Q_OBJECT
  public:
    // Creates the skin, not yet active.
    explicit TSkinData(QObject* parent = nullptr);
    // Removes the skin if it is still active.
    ~TSkinData() override;

    // Installs the skin application-wide (true) or removes it and restores the previous style sheet
    // (false).
    void setActive(bool active);
    // Whether the skin is installed.
    bool active() const;
    // The skin's style sheet, its sizes for this screen.
    QString styleSheet() const;
    // `sheet` with its sizes, given for 96 pixels per inch, multiplied by `scale`; lines one
    // pixel wide stay so, and the images grow with the rest.
    static QString scaledSheet(const QString& sheet, double scale);
    // The skin image `resource` in proportion to `scale`, as a file of the process's own; the
    // resource itself when no copy can be made.
    static QString scaledImage(const QString& resource, double scale);
    // The factor that turns the skin's sizes into this screen's: its logical pixels per inch
    // over 96 (1 where the toolkit scales the whole window itself).
    static double sizeScale();

    // The dynamic property a control carries when the skin covers it.
    static const char* skinProperty();
    // Whether `widget` is of a kind the skin covers and not exempt (tag 99).
    static bool covers(const QWidget* widget);

  protected:
    // Marks new controls before their first look is worked out, and follows changes of their tag.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Sets or clears the skin property of `widget` from its kind and tag; true when it changed.
    static bool mark(QWidget* widget);

    bool active_ = false;
    QString previousStyleSheet_;
};
