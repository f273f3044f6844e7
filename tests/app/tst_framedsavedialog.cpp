// The save dialog under a real window manager, driven with the X server's own mouse and keys
// (xdotool), as a user drives it: none of its pop-ups (the name completion list, the folder list,
// the context menu) stays open once it has closed, so the next click reaches the window.
// Runs on a display of its own (Xvfb with openbox); skipped when those are not installed.
#include <QtTest>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

#include "FramedDisplay.h"
#include "app/Dialogs.h"
#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "support/ModalWindows.h"
#include "support/QueryOracle.h"
#include "support/WindowTest.h"
#include "support/WorksheetCells.h"

using testsupport::FramedDisplay;
using testsupport::whenModalOpens;

namespace {

// Runs xdotool with `arguments`; true when it succeeded.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Clicks the X server's mouse over the middle of `widget`.
bool clickOn(const QWidget* widget) {
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                    QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Types `keys` (xdotool key names, one after the other) on the X server's keyboard.
bool press(const QStringList& keys) { return xdotool(QStringList{QStringLiteral("key")} + keys); }

// Any window of the program that is shown besides the main window: a pop-up left open.
QStringList strayWindows(const QWidget* mainWindow) {
    QStringList found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w != mainWindow && w->isVisible())
            found << QStringLiteral("%1 (%2)").arg(w->metaObject()->className(), w->objectName());
    return found;
}

// The completion list of the dialog's file name box.
QAbstractItemView* completionList(QFileDialog* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return name && name->completer() ? name->completer()->popup() : nullptr;
}

// The real save dialog with the scripted message boxes: the test drives the dialog itself.
class RealSaveDialog : public testsupport::ScriptedDialogs {
  public:
    std::optional<QString> saveFileName(QFileDialog& dialog) override {
        return QtDialogs().saveFileName(dialog);
    }
};

}  // namespace

class TestFramedSaveDialog : public testsupport::WindowTest {
    Q_OBJECT

    QString folder_;

    // Opens the window on the club database, in a folder that holds week.xls and
    // weekly.xls, with the race number 1 chosen.
    bool openWindowInFolder() {
        if (!openClubWindow()) return false;
        folder_ = QFileInfo(prefix().outputPath(QStringLiteral("week.xls"))).absolutePath();
        for (const char* name : {"week.xls", "weekly.xls"}) {
            QFile old(folder_ + QLatin1Char('/') + QLatin1String(name));
            if (!old.open(QIODevice::WriteOnly) || old.write("old file") != 8) return false;
        }
        QDir::setCurrent(folder_);
        control<TFlatSpinEditInteger>("r1")->setValue(1);
        return true;
    }

    // Opens the save dialog with the mouse and runs `act` on it once it has the keyboard.
    void inSaveDialog(const std::function<void(QFileDialog*)>& act) {
        bool seen = false;
        whenModalOpens(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                QTRY_VERIFY_WITH_TIMEOUT(dialog->isActiveWindow(), 10000);
                QTRY_VERIFY(QApplication::focusWidget() &&
                            QApplication::focusWidget()->objectName() == "fileNameEdit");
                act(dialog);
            },
            &seen);
        QVERIFY(clickOn(control<QToolButton>("SpeedButton1")));
        QTRY_VERIFY_WITH_TIMEOUT(seen, 15000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() {
        QDir::setCurrent(QDir::tempPath());
        tearDownWindowTest();
    }

    // A name that the completion list offers, taken with Enter: the list closes with the
    // dialog, the next click chooses 比赛成绩, and the export writes that list over the old file.
    void completionListClosesWithTheDialog() {
        RealSaveDialog real;
        real.whileShown = dialogs().whileShown;
        QVERIFY(openWindowInFolder());
        inSaveDialog([](QFileDialog* dialog) {
            QVERIFY(press({"w", "e", "e", "k"}));
            QAbstractItemView* list = completionList(dialog);
            QVERIFY(list);
            QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
            QVERIFY(press({"Return"}));
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
            QVERIFY(!list->isVisible());
        });
        const QString file = folder_ + QStringLiteral("/week.xls");
        QCOMPARE(control<QLineEdit>("Edit1")->text(), file);
        QCOMPARE(strayWindows(form()), QStringList());
        QVERIFY(!QApplication::activePopupWidget());
        // A completion list that the folder's contents fill only now does not open either.
        QTest::qWait(500);
        QCOMPARE(strayWindows(form()), QStringList());

        // The very next click reaches the window.
        auto* group = control<TRadioGroup>("RadioGroup1");
        QVERIFY(clickOn(group->button(1)));
        QTRY_COMPARE_WITH_TIMEOUT(group->itemIndex(), 1, 5000);
        QVERIFY(clickOn(control<QPushButton>("Button1")));
        QTRY_COMPARE_WITH_TIMEOUT(real.texts(), QStringList{QStringLiteral("文件转存成功!")},
                                  10000);

        // The file holds the race results of race 1: their headings and their rows.
        const testsupport::OracleList expected = testsupport::expectedList(1, 1, 0);
        const testsupport::WorksheetCells sheet = testsupport::readWorksheetCells(file);
        QVERIFY(sheet.readable);
        QStringList headings;
        for (const testsupport::OracleColumn& column : expected.columns) headings << column.alias;
        QCOMPARE(sheet.rowTexts(0), headings);
        QCOMPARE(sheet.rows.size(), 1 + expected.rows.size());
    }

    // The dialog closed (by Escape, by Enter, by its buttons) while one of its pop-ups is open:
    // the pop-up goes with it.
    void noPopupOutlivesTheDialog_data() {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("closing");
        QTest::newRow("completion list, Escape twice") << "completion"
                                                       << "escape";
        QTest::newRow("completion list, cancel button") << "completion"
                                                        << "cancel";
        QTest::newRow("folder list, closed from the program") << "folders"
                                                              << "reject";
        QTest::newRow("context menu, closed from the program") << "menu"
                                                               << "reject";
        QTest::newRow("completion list, accepted from the program") << "completion"
                                                                    << "accept";
    }

    void noPopupOutlivesTheDialog() {
        QFETCH(QString, popup);
        QFETCH(QString, closing);
        RealSaveDialog real;
        QVERIFY(openWindowInFolder());
        inSaveDialog([&](QFileDialog* dialog) {
            QPointer<QWidget> opened;
            if (popup == "completion") {
                QVERIFY(press({"w", "e", "e", "k"}));
                opened = completionList(dialog);
            } else if (popup == "folders") {
                auto* folders = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
                QVERIFY(folders);
                QVERIFY(clickOn(folders));
                QTRY_VERIFY_WITH_TIMEOUT(folders->view()->isVisible(), 10000);
                opened = folders->view();
            } else {
                // The menu runs a loop of its own: it is closed, with the dialog, from a timer
                // once it is open.
                bool menuSeen = false;
                bool menuOutlived = false;
                QTimer poll;
                poll.setInterval(20);
                connect(&poll, &QTimer::timeout, dialog, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!menu || !menu->isVisible()) return;
                    poll.stop();
                    menuSeen = true;
                    opened = menu;
                    dialog->reject();
                    // Closed here when the dialog left it open, so that the test goes on.
                    menuOutlived = menu->isVisible();
                    menu->close();
                });
                poll.start();
                auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
                QVERIFY(files);
                const QPoint centre =
                    files->viewport()->mapToGlobal(files->viewport()->rect().center());
                QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                                 QString::number(centre.y()), QStringLiteral("click"),
                                 QStringLiteral("3")}));
                QTRY_VERIFY_WITH_TIMEOUT(menuSeen, 10000);
                QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
                QVERIFY(!menuOutlived);
                return;
            }
            QVERIFY(opened);
            QTRY_VERIFY_WITH_TIMEOUT(opened->isVisible(), 10000);
            if (closing == "escape") {
                // The first Escape closes the list, the second the dialog.
                QVERIFY(press({"Escape"}));
                QTRY_VERIFY_WITH_TIMEOUT(!opened || !opened->isVisible(), 5000);
                QVERIFY(press({"Escape"}));
            } else if (closing == "cancel") {
                // The first click closes the list; the next one (not a double click) reaches
                // the button.
                QWidget* cancel =
                    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
                QVERIFY(clickOn(cancel));
                QTRY_VERIFY_WITH_TIMEOUT(!opened || !opened->isVisible(), 5000);
                QTest::qWait(QApplication::doubleClickInterval() + 200);
                if (dialog->isVisible()) QVERIFY(clickOn(cancel));
            } else if (closing == "accept") {
                QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
            } else {
                dialog->reject();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
            QVERIFY(!opened || !opened->isVisible());
        });
        QCOMPARE(strayWindows(form()), QStringList());
        QVERIFY(!QApplication::activePopupWidget());
        auto* group = control<TRadioGroup>("RadioGroup1");
        QVERIFY(clickOn(group->button(2)));
        QTRY_COMPARE_WITH_TIMEOUT(group->itemIndex(), 2, 5000);
    }
};

int main(int argc, char** argv) {
    FramedDisplay display;
    if (!display.ready()) {
        std::printf("SKIP   : tst_framedsavedialog: %s\n", display.problem().c_str());
        return 0;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("SKIP   : tst_framedsavedialog: xdotool is absent\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    TestFramedSaveDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_framedsavedialog.moc"
