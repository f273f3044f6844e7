// The one line on stderr that says why the race database did not open: the same line at the
// window's start-up and on the command line, for each cause, and never the password.
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>

#include <iostream>
#include <sstream>

#include "app/OpenDatabase.h"
#include "app/Unit1.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/Fixtures.h"
#include "support/JetBytes.h"
#include "support/ProgramRun.h"
#include "support/WindowTest.h"

using testsupport::ProgramRun;
using testsupport::runProgram;

namespace {

const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");
const QString builtInPath = QStringLiteral("c:\\program files\\zelt\\data\\rova.mdb");
const QByteArray password = testsupport::kClubPassword;

// Captures what is written to std::cerr while it lives.
class CapturedErrors {
  public:
    CapturedErrors() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(old_); }
    QStringList lines() const {
        QString text = QString::fromStdString(text_.str());
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

  private:
    std::ostringstream text_;
    std::streambuf* old_;
};

}  // namespace

class TestOpenFailureLines : public testsupport::WindowTest {
    Q_OBJECT

    QByteArray club_;

    // Opens the window; the lines it wrote to stderr meanwhile.
    QStringList openWindowSaying() {
        CapturedErrors said;
        if (!openWindow()) return {QStringLiteral("not shown")};
        return said.lines();
    }

    // `{dir}` in `text` is the prefix's temporary folder.
    QString expand(QString text) const {
        const QString dir = QDir::cleanPath(prefix().settingsPath() + QStringLiteral("/../../.."));
        return text.replace(QStringLiteral("{dir}"), dir);
    }

  private slots:
    void initTestCase() {
        club_ = testsupport::readWholeFile(testsupport::fixturePath(QStringLiteral("club.mdb")));
    }

    void init() { QVERIFY(setUpWindowTest()); }

    void cleanup() {
        tearDownWindowTest();
        setChosenDatabaseFile(std::nullopt);
    }

    void eachCause_data() {
        QTest::addColumn<QByteArray>("database");  // the file's content; empty: no file
        QTest::addColumn<QString>("chosen");       // --database, under {dir}; empty: built-in
        QTest::addColumn<QByteArray>("settings");  // empty: no settings file
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QStringList>("parts");  // what the line holds, in this order
        const QByteArray right = "[General]\nDatabasePassword=" + password + "\n";
        QByteArray ace = club_;
        ace.replace(testsupport::kJetSignatureAt, 15, "Standard ACE DB");
        QByteArray jet3 = club_;
        jet3[testsupport::kJetVersionAt] = 0;
        QByteArray noCatalog = club_;
        testsupport::fillPage(noCatalog, 2, '\0');
        const QString prefixFile = "{dir}/wineprefix/drive_c/Program Files/zelt/data/rova.mdb";
        const QString chosenFile = "{dir}/俱乐部 2009;\"A\"/rova.mdb";

        QTest::newRow("not in the prefix")
            << QByteArray() << "" << right << 0600u
            << QStringList{builtInPath, "本机路径 " + prefixFile,
                           "查找止于 {dir}/wineprefix/drive_c/Program Files/zelt/data",
                           "其中没有 rova.mdb", "文件不存在"};
        QTest::newRow("chosen file missing")
            << QByteArray() << chosenFile << right << 0600u
            << QStringList{"查找止于 {dir}", "其中没有 俱乐部 2009;\"A\"", "文件不存在"};
        QTest::newRow("not a Jet file")
            << QByteArray("hostid,name\n1,王强\n") << chosenFile << right << 0600u
            << QStringList{chosenFile, "不是 Jet 4.0"};
        QTest::newRow("an ACE file")
            << ace << "" << right << 0600u << QStringList{builtInPath, prefixFile, "ACE"};
        QTest::newRow("a Jet 3 file")
            << jet3 << chosenFile << right << 0600u << QStringList{chosenFile, "Jet 3"};
        QTest::newRow("cut short") << club_.left(club_.size() - 100) << chosenFile << right << 0600u
                                   << QStringList{chosenFile, "损坏"};
        QTest::newRow("catalog wiped")
            << noCatalog << "" << right << 0600u << QStringList{prefixFile, "损坏"};
        QTest::newRow("wrong password")
            << club_ << ""
            << QByteArray("[General]\nDatabasePassword=") + testsupport::kWrongClubPassword + "\n"
            << 0600u
            << QStringList{prefixFile, "数据库密码错误", "{dir}/config/raceexport/raceexport.conf"};
        QTest::newRow("no settings file")
            << club_ << chosenFile << QByteArray() << 0600u
            << QStringList{chosenFile, "数据库设有密码,但没有设置密码",
                           "{dir}/config/raceexport/raceexport.conf 不存在"};
        QTest::newRow("no password in the settings")
            << club_ << "" << QByteArray("[General]\nOther=1\n") << 0600u
            << QStringList{"数据库设有密码,但没有设置密码", "中没有 DatabasePassword"};
        QTest::newRow("empty password in the settings")
            << club_ << "" << QByteArray("[General]\nDatabasePassword=\n") << 0600u
            << QStringList{"数据库设有密码,但没有设置密码", "DatabasePassword 为空"};
        QTest::newRow("settings readable by others")
            << club_ << "" << right << 0644u
            << QStringList{prefixFile, "数据库设有密码,但设置文件",
                           "{dir}/config/raceexport/raceexport.conf", "可被其他用户读写,已忽略"};
        QTest::newRow("settings ignored and no file")
            << QByteArray() << chosenFile << right << 0640u
            << QStringList{"文件不存在", "另外,设置文件", "可被其他用户读写,已忽略"};
        QTest::newRow("settings ignored and not a Jet file")
            << QByteArray("x") << "" << right << 0602u
            << QStringList{"不是 Jet 4.0", "另外,设置文件", "已忽略"};
        // The line is made of known parts: a path that happens to hold the password's text is
        // shown as it is, and nothing else in the line is touched.
        QTest::newRow("password in the path")
            << ace << "{dir}/" + QString::fromLatin1(password) + "/rova.mdb" << right << 0600u
            << QStringList{"{dir}/" + QString::fromLatin1(password) + "/rova.mdb", "ACE"};
    }

    void eachCause() {
        QFETCH(QByteArray, database);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, settings);
        QFETCH(uint, mode);
        QFETCH(QStringList, parts);
        const QString file = chosen.isEmpty() ? prefix().databasePath() : expand(chosen);
        if (!database.isEmpty()) {
            QVERIFY(testsupport::writeWholeFile(file, database));
            prefix().files().watch(file);
        }
        if (!settings.isEmpty()) QVERIFY(prefix().writeSettings(settings, mode));
        const QStringList arguments =
            chosen.isEmpty() ? QStringList() : QStringList{"--database", file};

        // At the window's start-up: one line, and the window's own box as before.
        if (!chosen.isEmpty()) setChosenDatabaseFile(QFile::encodeName(file).toStdString());
        const QStringList window = openWindowSaying();
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
        QCOMPARE(window.size(), 1);
        const QString line = window.first();
        QVERIFY2(line.startsWith(QStringLiteral("raceexport: 无法打开数据库 ")), qPrintable(line));
        qsizetype at = 0;
        for (const QString& part : parts) {
            const qsizetype found = line.indexOf(expand(part), at);
            QVERIFY2(found >= 0, qPrintable(expand(part) + QStringLiteral(" in ") + line));
            at = found + 1;
        }
        // Beyond a path that holds it, the password shows nowhere.
        const QString withoutFile = QString(line).remove(file);
        QVERIFY(!withoutFile.contains(QString::fromLatin1(password)));
        QVERIFY(!line.contains(QString(testsupport::kWrongClubPassword)));

        // On the command line: the same line, then the outcome.
        const ProgramRun run =
            runProgram(arguments + QStringList{"--kind", "4", "--output",
                                               prefix().outputPath(QStringLiteral("hosts.xls"))});
        QVERIFY(run.finished);
        QCOMPARE(run.status, 3);
        QCOMPARE(run.errLines(), (QStringList{line, databaseMissing}));
        QVERIFY(!QString::fromUtf8(run.err).remove(file).contains(QString::fromLatin1(password)));
        QVERIFY(!QFile::exists(prefix().outputPath(QStringLiteral("hosts.xls"))));
    }

    // A settings file that is ignored while the database opens anyway is said once, as before.
    void ignoredSettingsWithAnOpenDatabase() {
        QVERIFY(prefix().installDatabase(QStringLiteral("club-nopass.mdb")));
        QVERIFY(prefix().writePassword(password, 0644));
        const QStringList window = openWindowSaying();
        QCOMPARE(dialogs().texts(), QStringList());
        QCOMPARE(window.size(), 1);
        QVERIFY(window.first().contains(prefix().settingsPath()));
        QVERIFY(window.first().contains(QStringLiteral("已忽略")));
        const ProgramRun run = runProgram(
            {"--kind", "4", "--output", prefix().outputPath(QStringLiteral("hosts.xls"))});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.errLines(), (QStringList{window.first(), QStringLiteral("文件转存成功!")}));
    }

    // A database that opens says nothing.
    void openDatabaseSaysNothing() {
        QVERIFY(prefix().installDatabase());
        QVERIFY(prefix().writePassword(password));
        QCOMPARE(openWindowSaying(), QStringList());
        QVERIFY(form_->ADOConnection1.connected());
    }

    // An export that tries the open again says why once more, beside the error box.
    void laterOpenSaysWhyAgain() {
        QVERIFY(prefix().writePassword(password));
        const QStringList atStart = openWindowSaying();
        QCOMPARE(atStart.size(), 1);
        form_->Edit1->setText(prefix().outputPath(QStringLiteral("late.xls")));
        CapturedErrors said;
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(said.lines(), atStart);
        QCOMPARE(dialogs().boxes.size(), 2);
        QVERIFY(dialogs().boxes.last().error);
    }
};

QTEST_MAIN(TestOpenFailureLines)
#include "tst_openfailurelines.moc"
