#pragma once
// The modal windows the program opens: its message boxes, the save-file dialog, the set-up
// dialog's file dialog and the set-up dialog itself. Tests put a double in place of the real
// ones so that nothing waits for a person.
#include <optional>

#include <QString>

class QDialog;
class QFileDialog;
class QWidget;

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A modal box owned by `parent`: caption "系统提示", one OK button, no icon.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A modal box owned by `parent` with the error icon and one OK button.
    virtual void errorBox(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Runs the dialog; the chosen path, or none when the user cancels.
    virtual std::optional<QString> saveFileName(QFileDialog& dialog) = 0;
    // Runs the dialog that chooses a file to open; the chosen path, or none.
    virtual std::optional<QString> openFileName(QFileDialog& dialog) = 0;
    // Runs the set-up dialog; true when it was accepted (its values stored).
    virtual bool setup(QDialog& dialog) = 0;
};

// The real boxes and dialog.
class QtDialogs : public Dialogs {
  public:
    void message(QWidget* parent, const QString& text) override;
    void errorBox(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> saveFileName(QFileDialog& dialog) override;
    std::optional<QString> openFileName(QFileDialog& dialog) override;
    bool setup(QDialog& dialog) override;
};

// The dialogs in use: the real ones unless a replacement has been set.
Dialogs& dialogs();
// Replaces the dialogs in use (not owned); nullptr restores the real ones.
void setDialogs(Dialogs* replacement);

// The width a message box needs for a window manager to draw `caption` whole in its title bar,
// with the title bar's icon and buttons beside it.
int captionFitWidth(const QString& caption);
