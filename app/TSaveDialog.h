#pragma once
// The save-file dialog of the window (SaveDialog1): the toolkit's own file dialog, which leaves
// none of its pop-ups (the name completion list, the folder list, a context menu) open once it
// has closed, and whose file list speaks Chinese whatever the locale: sizes, types and dates,
// in columns wide enough for them.
#include <QFileDialog>

class TSaveDialog : public QFileDialog {
    Q_OBJECT
  public:
    explicit TSaveDialog(QWidget* parent = nullptr);

    // Closes every pop-up of the dialog that is open: its completion lists, its drop-down lists
    // and its menus.
    void closePopups();

  public slots:
    // Closes the pop-ups, then the dialog: none of them outlives it, whatever closed it.
    void done(int result) override;

    // The file list's column widths for its Chinese texts, the name taking what is left.
    void fitColumns();

    // The file name the name column has room for, beside its icon, at the dialog's first size.
    static QString sampleFileName();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Keeps a completion list from opening while the dialog is not shown (the list of a name
    // typed just before the dialog closed, filled once the folder has been read).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Watches the completion lists of the dialog's name boxes.
    void watchCompletionLists();

    // Whether the dialog has been widened for its name column (once, at its first showing).
    bool widened_ = false;
};
