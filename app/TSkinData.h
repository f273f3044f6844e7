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
    // The skin's style sheet.
    QString styleSheet() const;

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
