#pragma once
// A stand-in for the program's message boxes and save dialog: it records what would have been
// shown and answers the dialog from a script, so that no test waits on a modal window.
#include <functional>
#include <optional>

#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/Dialogs.h"

namespace testsupport {

class ScriptedDialogs : public Dialogs {
  public:
    // One box that would have been shown.
    struct Box {
        bool error = false;
        QString caption;  // empty for the program's own messages, whose caption is fixed
        QString text;
        QPointer<QWidget> owner;
    };
    // What the save dialog held when it was run.
    struct DialogRun {
        QString directory;
        QStringList selected;
        QStringList nameFilters;
    };

    // Takes the place of the real dialogs for its lifetime.
    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    QList<Box> boxes;
    QList<DialogRun> dialogRuns;
    // The answers of the next dialog runs, first first; none (or an exhausted list) cancels.
    QList<std::optional<QString>> nextFileNames;
    // Run while a box is "open", for tests that act from inside a modal box.
    std::function<void(const Box&)> whileShown;
    // Answers the set-up dialog (driving it as a user would); none cancels it untouched.
    std::function<bool(QDialog&)> onSetup;
    // How many times the set-up dialog was run.
    int setupRuns = 0;

    // The texts of the boxes shown so far.
    QStringList texts() const {
        QStringList result;
        for (const Box& box : boxes) result << box.text;
        return result;
    }

    void message(QWidget* parent, const QString& text) override {
        show({false, QString(), text, parent});
    }
    void errorBox(QWidget* parent, const QString& caption, const QString& text) override {
        show({true, caption, text, parent});
    }
    std::optional<QString> saveFileName(QFileDialog& dialog) override {
        dialogRuns.append(
            {dialog.directory().absolutePath(), dialog.selectedFiles(), dialog.nameFilters()});
        if (nextFileNames.isEmpty()) return std::nullopt;
        return nextFileNames.takeFirst();
    }

    std::optional<QString> openFileName(QFileDialog& dialog) override {
        return saveFileName(dialog);
    }
    bool setup(QDialog& dialog) override {
        ++setupRuns;
        return onSetup ? onSetup(dialog) : false;
    }

  private:
    void show(const Box& box) {
        boxes.append(box);
        if (whileShown) whileShown(box);
    }
};

}  // namespace testsupport
