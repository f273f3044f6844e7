// The command line beside the window: the same list names, the same bytes for each kind, the
// same texts for every outcome, and --database reaching the window's connection.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <iostream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/OpenDatabase.h"
#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "app/Unit1.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/ProgramRun.h"
#include "support/UnchangedFixtures.h"
#include "support/WindowTest.h"
#include "support/WorksheetCells.h"

using testsupport::kClubPassword;
using testsupport::ProgramRun;
using testsupport::runProgram;
using testsupport::UnchangedFixtures;
using testsupport::windowsFirstLine;

Q_DECLARE_METATYPE(CommandLine::Mode)

namespace {

const QString exported = QStringLiteral("文件转存成功!");
const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");

}  // namespace

class TestCommandLineWindow : public testsupport::WindowTest {
    Q_OBJECT

    // The window's export of one choice to `file`; the texts of the boxes it showed.
    QStringList exportInWindow(int kind, int race, int batch, const QString& file) {
        const qsizetype before = dialogs().boxes.size();
        QTest::mouseClick(form_->RadioGroup1->button(kind), Qt::LeftButton);
        form_->r1->setValue(race);
        form_->p1->setCurrentIndex(batch);
        form_->Edit1->setText(file);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        return dialogs().texts().mid(before);
    }

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }

    void cleanup() {
        tearDownWindowTest();
        setChosenDatabaseFile(std::nullopt);
    }

    // The names --kind takes are the radio group's items, in its order.
    void kindNamesAreTheWindows() {
        QVERIFY(prefix().installDatabase(QStringLiteral("club-nopass.mdb")));
        QVERIFY(openWindow());
        const std::vector<std::string>& names = exportKindNames();
        QCOMPARE(static_cast<int>(names.size()), form_->RadioGroup1->count());
        for (int i = 0; i < form_->RadioGroup1->count(); ++i)
            QCOMPARE(form_->RadioGroup1->button(i)->text(), QString::fromStdString(names[i]));
    }

    // A failed query or export: status 3 and the error's text as the window's error box shows it.
    void errorsSayWhatTheErrorBoxSays_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("output");
        QTest::newRow("query fails") << "types.mdb" << 0 << "list.xls";
        QTest::newRow("file cannot be made") << "club.mdb" << 4 << "no such folder/list.xls";
    }

    void errorsSayWhatTheErrorBoxSays() {
        QFETCH(QString, fixture);
        QFETCH(int, kind);
        QFETCH(QString, output);
        QVERIFY(prefix().installDatabase(fixture));
        QVERIFY(prefix().writePassword(kClubPassword));
        QVERIFY(openWindow());
        const QString file = prefix().outputPath(output);
        exportInWindow(kind, 0, 0, file);
        QCOMPARE(dialogs().boxes.size(), 1);
        QVERIFY(dialogs().boxes.first().error);
        const ProgramRun run = runProgram({"--kind", QString::number(kind), "--output", file});
        QVERIFY(run.finished);
        QCOMPARE(run.status, 3);
        QCOMPARE(run.errLines(), QStringList{dialogs().boxes.first().text});
        QVERIFY(!QFile::exists(file));
    }

    // For each kind, the command line writes byte for byte the file the window writes.
    void sameBytesAsTheWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("race");
        QTest::addColumn<int>("batch");
        QTest::newRow("训放成绩") << 0 << 0 << 0;
        QTest::newRow("比赛成绩 race 1") << 1 << 1 << 0;
        QTest::newRow("比赛成绩 race 10000") << 1 << 10000 << 0;
        QTest::newRow("交鸽资料 race 2") << 2 << 2 << 0;
        QTest::newRow("赛鸽资料 batch 1") << 3 << 0 << 0;
        QTest::newRow("赛鸽资料 batch 2") << 3 << 0 << 1;
        QTest::newRow("鸽主资料") << 4 << 0 << 0;
        QTest::newRow("关赛成绩") << 5 << 0 << 0;
    }

    void sameBytesAsTheWindow() {
        QFETCH(int, kind);
        QFETCH(int, race);
        QFETCH(int, batch);
        QVERIFY(prefix().installDatabase());
        QVERIFY(prefix().writePassword(kClubPassword));
        QVERIFY(openWindow());
        const QString byWindow = prefix().outputPath(QStringLiteral("window.xls"));
        QCOMPARE(exportInWindow(kind, race, batch, byWindow), QStringList{exported});
        const QByteArray expected = testsupport::readWholeFile(byWindow);
        QVERIFY(expected.size() > 100);

        // By number and by name, from the built-in place and from a copy named by --database.
        const QString copy = prefix().outputPath(QStringLiteral("rova copy.mdb"));
        QVERIFY(prefix().files().copy(QStringLiteral("club.mdb"), copy));
        const QString names[] = {QString::number(kind),
                                 QString::fromStdString(exportKindNames()[kind])};
        for (const QString& name : names) {
            for (const bool named : {false, true}) {
                const QString file = prefix().outputPath(QStringLiteral("command.xls"));
                QStringList arguments{"--kind",   name,
                                      "--race",   QString::number(race),
                                      "--batch",  QString::number(batch + 1),
                                      "--output", file};
                if (named) arguments << "--database" << copy;
                const ProgramRun run = runProgram(arguments);
                QCOMPARE(run.errLines(), QStringList{exported});
                QCOMPARE(run.status, 0);
                QCOMPARE(testsupport::readWholeFile(file), expected);
                QVERIFY(QFile::remove(file));
            }
        }
    }

    // An outcome without rows says what the window's box says.
    void noRowsSaysWhatTheWindowSays() {
        QVERIFY(prefix().installDatabase());
        QVERIFY(prefix().writePassword(kClubPassword));
        QVERIFY(openWindow());
        const QString file = prefix().outputPath(QStringLiteral("empty.xls"));
        const QStringList window = exportInWindow(2, 7, 0, file);
        const ProgramRun run = runProgram({"--kind", "2", "--race", "7", "--output", file});
        QCOMPARE(run.errLines(), window);
        QCOMPARE(run.status, 1);
        QVERIFY(!QFile::exists(file));
    }

    // --database takes any path: spaces, ";", quotes and Chinese stay one path, and no Wine
    // prefix is needed.
    void databaseWithAwkwardPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("spaces") << "my club files";
        QTest::newRow("semicolon") << "a;Data Source=b";
        QTest::newRow("quotes") << "\"it's\"";
        QTest::newRow("Chinese") << "俱乐部 数据";
        QTest::newRow("all of them") << " 俱乐部;\"x\" 'y'=1 ";
    }

    void databaseWithAwkwardPath() {
        QFETCH(QString, folder);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        UnchangedFixtures files;  // checked before the folder goes
        QVERIFY(QDir(home.path()).mkpath(folder));
        const QString database = home.filePath(folder + QStringLiteral("/rova.mdb"));
        QVERIFY(files.copy(QStringLiteral("club.mdb"), database));
        QVERIFY(prefix().writePassword(kClubPassword));
        // No database in the prefix.
        QVERIFY(!QFile::exists(prefix().databasePath()));
        const QString file = prefix().outputPath(QStringLiteral("hosts.xls"));
        const ProgramRun run =
            runProgram({"--database", database, "--kind", "4", "--output", file});
        QCOMPARE(run.errLines(), QStringList{exported});
        QCOMPARE(run.status, 0);
        QVERIFY(testsupport::readWorksheetCells(file).endsWithEof);
    }

    // The program's window path hands --database to the window: its start-up says why that
    // file did not open (then waits in its message box, and is ended here).
    void programWindowUsesTheChosenFile() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString database = home.filePath(QStringLiteral("俱乐部 2009/rova.mdb"));
        const auto [line, said] = windowsFirstLine({"--database", database});
        const QString start = QStringLiteral("raceexport: ");
        QVERIFY2(line.startsWith(start + QStringLiteral("无法打开数据库 ") + database),
                 qPrintable(said));
        QVERIFY(!line.contains(QStringLiteral("c:\\program files")));
    }

    // The window opened with --database on a file outside any Wine prefix uses that file.
    void windowOnAChosenFile() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        UnchangedFixtures files;  // checked before the folder goes
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("俱乐部;\"2009\"")));
        const QString database = home.filePath(QStringLiteral("俱乐部;\"2009\"/rova.mdb"));
        QVERIFY(files.copy(QStringLiteral("club.mdb"), database));
        QVERIFY(prefix().writePassword(kClubPassword));
        const CommandLine command = parseCommandLine({"--database", database.toStdString()});
        QCOMPARE(command.mode, CommandLine::Mode::Window);
        setChosenDatabaseFile(command.database);

        std::ostringstream said;
        std::streambuf* old = std::cerr.rdbuf(said.rdbuf());
        const bool opened = openWindow();
        std::cerr.rdbuf(old);
        QVERIFY(opened);
        QCOMPARE(said.str(), std::string());
        QCOMPARE(dialogs().texts(), QStringList());
        QVERIFY(form_->ADOConnection1.connected());
        const QString file = prefix().outputPath(QStringLiteral("hosts.xls"));
        QCOMPARE(exportInWindow(4, 0, 0, file), QStringList{exported});
        QVERIFY(testsupport::readWorksheetCells(file).endsWithEof);

        // Without the option the window looks in the prefix again, where there is nothing.
        delete form_.data();
        setChosenDatabaseFile(std::nullopt);
        old = std::cerr.rdbuf(said.rdbuf());
        const bool reopened = openWindow();
        std::cerr.rdbuf(old);
        QVERIFY(reopened);
        QCOMPARE(dialogs().texts(), (QStringList{exported, databaseMissing}));
    }
};

QTEST_MAIN(TestCommandLineWindow)
#include "tst_commandlinewindow.moc"
