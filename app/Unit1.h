#pragma once
// The program's one window: the export kind, race number, batch and file name, and its handlers.
#include <string>

#include <QWidget>

#include "resultset/ResultSet.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMargins;
class QPushButton;
class QToolButton;
class TFlatSpinEditInteger;
class TRadioGroup;
class TSkinData;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    // Loads the window and its controls with their first values, then runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TRadioGroup* RadioGroup1;
    QLabel* Label2;
    TFlatSpinEditInteger* r1;
    QLabel* Label3;
    QComboBox* p1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    QPushButton* Button1;
    QPushButton* Button5;

    data::connection::TADOConnection ADOConnection1;
    data::connection::TADOQuery ADOQuery1;
    // Built when it is first needed (the first SpeedButton1Click); null until then.
    QFileDialog* SaveDialog1 = nullptr;
    TSkinData* SkinData1;

    // Opens the database; a failure is reported once and the window opens anyway. At a first
    // start (app/FirstStart.h) the set-up dialog comes before that report.
    void FormCreate();
    // Lets the user choose the output file; ".xls" is appended to the chosen path.
    void SpeedButton1Click();
    // The export command: runs the chosen query and writes its rows to the chosen file.
    void Button1Click();
    // Closes the database connection, then the window.
    void Button5Click();

    // The factor that turns sizes given for 96 pixels per inch into this screen's.
    static double screenScale();

  protected:
    // Centres the window by its frame once a window manager has framed it; keeps the icon text
    // the caption.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Leaves the close as it is and has the window destroyed after the queued messages.
    void FormClose(QCloseEvent* event);
    // Creates the controls with their places, texts and settings, the tab order and the
    // handlers, one step each.
    void createControls();
    // Names `control` and gives it its place, given for 96 pixels per inch.
    void place(QWidget* control, const char* name, int left, int top, int width, int height);
    // RadioGroup1 with the six export kinds, the first one chosen.
    void createKindGroup();
    // The race number (Label2, r1) and the batch (Label3, p1).
    void createRaceControls();
    // The file name (Label1, Edit1) and the button that chooses it (SpeedButton1).
    void createFileControls();
    // The item height of p1's drop-down list, set once, when the list is first needed.
    void sizeBatchItems();
    // The export and exit buttons, which answer Enter as Space.
    void createButtons();
    // The tab order, Button5 first, and the first focus on Button5.
    void setTabOrderAndFocus();
    // The buttons' clicks to their handlers.
    void connectHandlers();
    // SaveDialog1, created with its filter and options the first time it is asked for.
    QFileDialog* saveDialog();
    // Places the window at the centre of the desktop's work area, `frame` being its window frame
    // (none while it is not shown or not framed).
    void centreOnDesktop(const QMargins& frame);
    // Shows one of the program's messages, owned by this window.
    void showMessage(const QString& text);
    // A size given for 96 pixels per inch, on this screen.
    int scaled(int pixels) const;

    QString lastChosenFile_;
    bool centredByFrame_ = false;
    bool batchItemsSized_ = false;
    bool batchItemsQueued_ = false;
};
