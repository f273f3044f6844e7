// The export command driven through the window on the club database in a Wine-style prefix:
// every kind written and read back, the messages, and the errors that reach the generic box.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <iostream>
#include <sstream>

#include "app/Unit1.h"
#include "support/Dump.h"
#include "support/FixturePasswords.h"
#include "support/QueryOracle.h"
#include "support/WindowTest.h"
#include "support/WorksheetCells.h"

using testsupport::kClubPassword;
using testsupport::ScriptedDialogs;
using testsupport::WorksheetCells;

namespace {

// These texts are compared as whole strings with what the window showed, so a change of wording or
// punctuation in the program must be made here as well.
const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");
const QString exported = QStringLiteral("文件转存成功!");
const QString noRows = QStringLiteral("当前没有数据可供导出");
const QString noFileName = QStringLiteral("请输入你要保存的文件名!");

// The pool-group headings 插组1 to 插组8.
QStringList poolGroups() {
    QStringList names;
    // Counts from 1 to 8 inclusive. The kinds place this block differently: before the last column
    // in kinds 1 and 2, at the very end in kind 3.
    for (int i = 1; i <= 8; ++i) names << QStringLiteral("插组%1").arg(i);
    return names;
}

using testsupport::DumpTable;

// One table of the club database's dump.
const DumpTable& dumpTable(const QString& name) {
    return testsupport::fixtureDump(QStringLiteral("club.json")).table(name);
}

// The number of rows each kind selects, as the query oracle works them out from the dump.
int expectedRowCount(int kind, int race, int batch) {
    // Batch is an index from zero, so the row named "batch 2" passes 1. Headings are not counted;
    // callers add 1 for them.
    return static_cast<int>(testsupport::expectedList(kind, race, batch).rows.size());
}

}  // namespace

// Drives the window as a user would: choose a kind, race and batch, choose a file, click export,
// then look at the boxes recorded and at the file written. Expected values come from a JSON dump
// of the same database and a query oracle, not from the program's own query. The tests also follow
// the state of the form's connection and query, which outlasts a single export, so the order of
// clicks inside a test matters.
class TestExport : public testsupport::WindowTest {
    Q_OBJECT

  private slots:
    // QtTest runs this before every test function and every data row, so no row sees the prefix,
    // window or boxes of another.
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void exportsEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("race");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QStringList>("headings");
        // Order counts, because the first sheet row is compared with these lists as a whole. The
        // number of headings also sets the width that each data row must have.
        const QStringList kind0 = {"名次",     "所属地区", "鸽主姓名", "足环号码", "羽色",
                                   "归巢时间", "分速",     "电子环号", "参赛卡号"};
        // Nine headings, eight pool groups and the card number make 18 columns.
        const QStringList kind1 = QStringList{"名次",     "姓名", "所属地区", "足环号码", "羽色",
                                              "归巢时间", "毫秒", "分速",     "电子环号"} +
                                  poolGroups() + QStringList{"参赛卡号"};
        const QStringList kind2 = QStringList{"姓名",     "所属地区", "足环号码", "羽色",
                                              "电子足环", "鸽主编号", "参赛卡号"} +
                                  poolGroups() + QStringList{"交鸽时间"};
        const QStringList kind3 =
            QStringList{"姓名",     "所属地区", "足环号码", "羽色", "电子足环",
                        "鸽主编号", "参赛卡号", "交鸽时间", "备注"} +
            poolGroups();
        const QStringList kind4 = {"鸽主编号", "所属地区", "鸽主姓名", "家庭住址",
                                   "联系电话", "邮政编码", "备注"};
        QStringList kind5 = {"名次", "会员姓名", "足环号码"};
        // The two headings alternate, 名次1, 分速1, 名次2 and so on, which gives 12 columns between the
        // three leading ones and the total.
        for (int i = 1; i <= 6; ++i)
            kind5 << QStringLiteral("名次%1").arg(i) << QStringLiteral("分速%1").arg(i);
        kind5 << QStringLiteral("累计分速");
        // The three numbers are kind, race and batch index; a kind that does not select by race or
        // batch gets 0 there.
        QTest::newRow("训放成绩") << 0 << 0 << 0 << kind0;
        QTest::newRow("比赛成绩 race 1") << 1 << 1 << 0 << kind1;
        QTest::newRow("比赛成绩 race 10000") << 1 << 10000 << 0 << kind1;
        QTest::newRow("交鸽资料 race 1") << 2 << 1 << 0 << kind2;
        QTest::newRow("交鸽资料 race 2") << 2 << 2 << 0 << kind2;
        QTest::newRow("赛鸽资料 batch 1") << 3 << 0 << 0 << kind3;
        QTest::newRow("赛鸽资料 batch 2") << 3 << 0 << 1 << kind3;
        QTest::newRow("鸽主资料") << 4 << 0 << 0 << kind4;
        QTest::newRow("关赛成绩") << 5 << 0 << 0 << kind5;
    }

    void exportsEachKind() {
        QFETCH(int, kind);
        QFETCH(int, race);
        QFETCH(int, batch);
        QFETCH(QStringList, headings);
        QVERIFY(openClubWindow());
        choose(kind, race, batch);
        // The name is given without a suffix; choosing it through the dialog adds .xls, and the
        // returned name is the file to read.
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("列表")));
        QCOMPARE(file, prefix().outputPath(QStringLiteral("列表.xls")));
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{exported});
        QCOMPARE(dialogs().boxes.first().owner.data(), form_.data());

        const WorksheetCells sheet = testsupport::readWorksheetCells(file);
        QVERIFY(sheet.readable);
        QVERIFY(sheet.startsWithBof);
        QVERIFY(sheet.endsWithEof);
        QCOMPARE(sheet.unknownRecords, 0);
        // A cell written twice could hide a wrong position, since one value would cover the other.
        QCOMPARE(sheet.duplicateCells, 0);
        QCOMPARE(sheet.rowTexts(0), headings);
        const int expected = expectedRowCount(kind, race, batch);
        // Guards against an empty expectation, with which the loop over the rows below would check
        // nothing.
        QVERIFY(expected > 0);
        QCOMPARE(sheet.rows.size(), 1 + expected);
        // Row 0 holds the headings, so data starts at 1.
        for (int r = 1; r < sheet.rows.size(); ++r) {
            QCOMPARE(sheet.rows[r].size(), headings.size());
            // An invalid variant means no cell was written at that place. A NULL field still has
            // to produce a cell, with empty text.
            for (const QVariant& cell : sheet.rows[r]) QVERIFY(cell.isValid());
        }
        // The query stays open after the command.
        QVERIFY(form_->ADOQuery1.active());
    }

    void ownersAreExportedValueForValue() {
        QVERIFY(openClubWindow());
        choose(4, 0, 0);
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("owners")));
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{exported});

        const WorksheetCells sheet = testsupport::readWorksheetCells(file);
        const DumpTable& host = dumpTable(QStringLiteral("host"));
        // Field names of the dump in the column order of the sheet, so the index c serves both
        // sides.
        const QStringList columns = {"hostid", "area", "name", "address", "tel", "pcode", "remark"};
        QCOMPARE(sheet.rows.size(), 1 + qsizetype(host.rows.size()));
        // Row r of the dump is row r + 1 of the sheet, below the headings. This also pins the
        // order of the rows, not just their content.
        for (int r = 0; r < int(host.rows.size()); ++r) {
            const QVariant id = sheet.cell(r + 1, 0);
            QCOMPARE(id.typeId(), QMetaType::Int);  // an integer cell, not text
            QCOMPARE(qint64(id.toInt()), host.value(r, QStringLiteral("hostid")).number());
            // Starts at 1 because column 0, the number, has been checked above; all the others
            // must be text cells.
            for (int c = 1; c < columns.size(); ++c) {
                const QVariant cell = sheet.cell(r + 1, c);
                QCOMPARE(cell.typeId(), QMetaType::QString);
                // NULL becomes an empty text cell.
                QCOMPARE(cell.toString(), testsupport::dumpText(host.value(r, columns[c])));
            }
        }
    }

    void emptyFileNameRunsNoQuery() {
        QVERIFY(openClubWindow());
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{noFileName});
        QVERIFY(!form_->ADOQuery1.active());
        // An empty command text shows that the query was not even prepared, which a closed query
        // alone would not prove.
        QCOMPARE(form_->ADOQuery1.commandText(), std::string());

        // After an export, a name of spaces and control characters leaves its result open.
        choose(5, 0, 0);
        chooseFile(prefix().outputPath(QStringLiteral("series")));
        clickExport();
        const std::string sql = form_->ADOQuery1.commandText();
        // Kind 4 needs a different query from kind 5, so an unchanged command text below proves
        // that the second click stopped before touching the query.
        choose(4, 0, 0);
        // A name made up only of spaces and control characters counts as empty. It is typed
        // straight into the field, because the save dialog would add a suffix.
        control<QLineEdit>("Edit1")->setText(QStringLiteral(" \t\x01\r\n "));
        clickExport();
        QCOMPARE(dialogs().texts(), (QStringList{noFileName, exported, noFileName}));
        QVERIFY(form_->ADOQuery1.active());
        QCOMPARE(form_->ADOQuery1.commandText(), sql);
    }

    void fileNameIsUsedUntrimmed() {
        QVERIFY(openClubWindow());
        // Ends in two spaces. Trimming may decide whether a name is empty, but the file must be
        // created under the name exactly as typed.
        const QString name = prefix().outputPath(QStringLiteral("hosts.xls  "));
        control<QLineEdit>("Edit1")->setText(name);
        choose(4, 0, 0);
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{exported});
        QVERIFY(QFile::exists(name));
        QVERIFY(!QFile::exists(prefix().outputPath(QStringLiteral("hosts.xls"))));
    }

    void noRowsLeavesTheOldFile_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("race");
        QTest::addColumn<int>("batch");
        QTest::newRow("比赛成绩 race 7") << 1 << 7 << 0;
        QTest::newRow("交鸽资料 race 7") << 2 << 7 << 0;
        // Index 2 is the third batch.
        QTest::newRow("赛鸽资料 batch 3") << 3 << 0 << 2;
    }

    void noRowsLeavesTheOldFile() {
        QFETCH(int, kind);
        QFETCH(int, race);
        QFETCH(int, batch);
        QVERIFY(openClubWindow());
        const QString file = prefix().outputPath(QStringLiteral("old.xls"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        // The dialog turns "old" into old.xls, the file just written, so the export aims at an
        // existing file.
        QCOMPARE(chooseFile(prefix().outputPath(QStringLiteral("old"))), file);
        choose(kind, race, batch);
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{noRows});
        // The plain text is no worksheet; if this became readable, the export would have replaced
        // the file.
        QCOMPARE(testsupport::readWorksheetCells(file).readable, false);
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // Holds only if the export learns that there are rows before it opens the file for
        // writing, as opening would already cut the old content.
        QCOMPARE(old.readAll(), QByteArray("the old file"));
    }

    void secondExportReplacesTheFirst() {
        QVERIFY(openClubWindow());
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("twice")));
        choose(1, 1, 0);
        clickExport();
        QFile first(file);
        QVERIFY(first.open(QIODevice::ReadOnly));
        // Kept in memory, because the next click writes to the same path.
        const QByteArray bytes = first.readAll();
        first.close();
        clickExport();
        QCOMPARE(dialogs().texts(), (QStringList{exported, exported}));
        QFile second(file);
        QVERIFY(second.open(QIODevice::ReadOnly));
        // Appending would make the file longer, and anything that varied between runs would change
        // its bytes; both would fail here.
        QCOMPARE(second.readAll(), bytes);
    }

    void databaseMissingAtStartUpThenPresent() {
        // The password is in place and only the database is absent, so the message can have no
        // other cause.
        QVERIFY(prefix().writePassword(kClubPassword));
        QVERIFY(openWindow());
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
        // At start-up this is an ordinary message and not the generic error box, which appears
        // only for the export further down.
        QVERIFY(!dialogs().boxes.first().error);
        QVERIFY(!form_->ADOConnection1.connected());
        // All controls usable.
        for (const char* name :
             {"RadioGroup1", "r1", "p1", "Edit1", "SpeedButton1", "Button1", "Button5"}) {
            QWidget* widget = control<QWidget>(name);
            QVERIFY(widget && widget->isVisible() && widget->isEnabled());
        }

        // Still missing: the query's error reaches the generic error box; no file is made.
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("late")));
        choose(4, 0, 0);
        clickExport();
        // The start-up message and the new error.
        QCOMPARE(dialogs().boxes.size(), 2);
        const ScriptedDialogs::Box box = dialogs().boxes.last();
        QVERIFY(box.error);
        QCOMPARE(box.caption, QStringLiteral("tst_export"));
        QVERIFY(!box.text.isEmpty());
        // Follows the rule of the error box: the text ends in a full stop or in a character that
        // sorts before it.
        QVERIFY(box.text.back() <= QLatin1Char('.'));
        // The failed connection was given the password, and neither that nor the name of a
        // connection property may reach the user's screen.
        QVERIFY(!box.text.contains(QString(kClubPassword)));
        QVERIFY(!box.text.contains(QStringLiteral("Jet OLEDB"), Qt::CaseInsensitive));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!form_->ADOQuery1.active());

        // Present now: the export opens the connection and succeeds, without the start-up message.
        QVERIFY(prefix().installDatabase());
        // The same window, kind and file as before; only the database has appeared, so the
        // connection must be tried again on each export while it is closed.
        clickExport();
        // Start-up message, error and success make three. A fourth box would mean that the
        // start-up message had been repeated.
        QCOMPARE(dialogs().boxes.size(), 3);
        QCOMPARE(dialogs().texts().last(), exported);
        QVERIFY(form_->ADOConnection1.connected());
        QCOMPARE(testsupport::readWorksheetCells(file).rows.size(), 1 + expectedRowCount(4, 0, 0));
    }

    void exportErrorReachesTheGenericBox() {
        QVERIFY(openClubWindow());
        // The folder does not exist, so the query can succeed and the failure comes from creating
        // the file.
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("no such folder/list")));
        clickExport();
        QCOMPARE(dialogs().boxes.size(), 1);
        QVERIFY(dialogs().boxes.first().error);
        QCOMPARE(dialogs().boxes.first().caption, QStringLiteral("tst_export"));
        // The path ends in "s", which sorts after the full stop, so the box adds one to the
        // message.
        QCOMPARE(dialogs().boxes.first().text,
                 QStringLiteral("不能创建文件 ") + file + QStringLiteral("."));
        QCOMPARE(dialogs().boxes.first().owner.data(), form_.data());

        // The window goes on working.
        QVERIFY(!form_.isNull() && form_->isVisible());
        const QString good = chooseFile(prefix().outputPath(QStringLiteral("list")));
        clickExport();
        QCOMPARE(dialogs().texts().last(), exported);
        QVERIFY(testsupport::readWorksheetCells(good).endsWithEof);
    }

    // Each row leaves the database in place and spoils only the settings. The outcome must be the
    // same message as for a missing file.
    void wrongPasswordIsLikeAMissingFile_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("wrong password")
            << QByteArray("[General]\nDatabasePassword=") + testsupport::kWrongClubPassword + "\n";
        QTest::newRow("no password stored") << QByteArray("[General]\n");
        QTest::newRow("empty file") << QByteArray();
    }

    void wrongPasswordIsLikeAMissingFile() {
        QFETCH(QByteArray, settings);
        QVERIFY(prefix().installDatabase());
        QVERIFY(prefix().writeSettings(settings));
        QVERIFY(openWindow());
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
        QVERIFY(!form_->ADOConnection1.connected());
    }

    void databaseWithoutPasswordOpensWithoutSettings() {
        // No settings are written at all here, so their absence must not stop a database that
        // needs no password.
        QVERIFY(prefix().installDatabase(QStringLiteral("club-nopass.mdb")));
        QVERIFY(openWindow());
        QCOMPARE(dialogs().texts(), QStringList());
        QVERIFY(form_->ADOConnection1.connected());
    }

    void settingsOpenToOthersAreIgnored() {
        QVERIFY(prefix().installDatabase());
        // Mode 0644 lets group and others read the file. The password in it is right, so the
        // failure to connect shows that the file was not used.
        QVERIFY(prefix().writePassword(kClubPassword, 0644));
        std::ostringstream captured;
        std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
        const bool opened = openWindow();
        // Put back before the first check, because a failing QVERIFY leaves the function at once
        // and std::cerr would keep pointing at a destroyed buffer.
        std::cerr.rdbuf(old);
        QVERIFY(opened);
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
        const QString said = QString::fromStdString(captured.str());
        // Exactly one line, which names the settings file but does not reveal its content.
        QCOMPARE(said.count(QLatin1Char('\n')), 1);
        QVERIFY(said.contains(prefix().settingsPath()));
        QVERIFY(!said.contains(QString(kClubPassword)));
    }

    void exitButtonClosesTheConnection() {
        QVERIFY(openClubWindow());
        QVERIFY(form_->ADOConnection1.connected());
        clickExit();
        QVERIFY(!form_->ADOConnection1.connected());
        QVERIFY(!form_->isVisible());
        // The window is hidden at once but deleted a little later from the event loop, so the
        // check is repeated until the pointer clears.
        QTRY_VERIFY(form_.isNull());
        QCOMPARE(dialogs().texts(), QStringList());
    }

    void exitWhenTheDatabaseNeverOpened() {
        QVERIFY(openWindow());
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
        clickExit();
        QVERIFY(!form_->isVisible());
        QTRY_VERIFY(form_.isNull());
        // Closing a connection that was never open must add no box; the list still holds just the
        // start-up message.
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
    }
};

// Supplies main() with a QApplication for the widgets. The error boxes above are expected to carry
// this program's name, tst_export, as caption.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
