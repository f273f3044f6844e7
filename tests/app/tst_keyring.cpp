// The password in a real desktop keyring (a Secret Service on a session bus of the suite's own,
// started by with_keyring.sh): stored, read back, replaced and forgotten, by the store, by the
// program's --set-password and --forget-password, and by the set-up dialog at a first start;
// then in no file.
#include <QtTest>

#include <QDirIterator>

#include "app/Keyring.h"
#include "app/PasswordStore.h"
#include "app/TSetupDialog.h"
#include "support/CatalogDamage.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/JetBytes.h"
#include "support/JetStructures.h"
#include "support/ProgramRun.h"
#include "support/SetupDriver.h"
#include "support/WindowTest.h"

using namespace testsupport;

namespace {

// Holds the characters that a settings file or a connection string treats specially.
const QByteArray clubPassword(kClubPassword);
const QString hardPassword = QStringLiteral("a;b\"c, d 鸽子 密码");

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The club database as a command-line export on the keyring meets it.
enum class Database { Readable, UnknownFormat, DamagedCatalog, DamagedRow };

// The program's environment with no session bus to find: no keyring is asked.
QProcessEnvironment environmentWithoutBus() {
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/nonexistent"));
    return environment;
}

}  // namespace

class TestKeyring : public WindowTest {
    Q_OBJECT

    // Files under the prefix and the home that hold `secret`; the keyring's own files aside.
    QStringList filesHolding(const QString& secret) const {
        QStringList found;
        const QString keyringFolder = qEnvironmentVariable("XDG_DATA_HOME") + "/keyrings";
        for (const QString& root :
             {QFileInfo(prefix().settingsPath()).absolutePath() + "/../..", QDir::homePath()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.startsWith(keyringFolder)) continue;
                if (contentOf(path).contains(secret.toUtf8())) found << path;
            }
        }
        return found;
    }

  private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains("nonexistent"))
            QFAIL("run through with_keyring.sh, which starts the bus and the keyring");
    }
    void init() {
        QVERIFY(setUpWindowTest());
        QCOMPARE(int(keyring::removePassword()), int(keyring::Outcome::Done));
    }
    void cleanup() {
        keyring::removePassword();
        tearDownWindowTest();
    }

    void storedReadReplacedForgotten() {
        const StoreResult stored = saveSettings(hardPassword.toStdString());
        QVERIFY(stored.done);
        QVERIFY(!stored.passwordInFile);
        QCOMPARE(QString::fromStdString(stored.text),
                 QStringLiteral("数据库密码已保存在密钥环中 (服务 raceexport)"));
        PasswordSetting read = readStoredPassword();
        QCOMPARE(int(read.source), int(PasswordSetting::Source::Keyring));
        QCOMPARE(QString::fromStdString(read.password), hardPassword);
        QCOMPARE(int(placeOf(read)), int(PasswordPlace::Keyring));
        QVERIFY(!QFile::exists(prefix().settingsPath()));

        const QString second = hardPassword + QStringLiteral(" 2");
        QVERIFY(saveSettings(second.toStdString()).done);
        QCOMPARE(QString::fromStdString(readStoredPassword().password), second);

        const StoreResult forgotten = forgetPassword();
        QVERIFY(forgotten.done);
        QCOMPARE(QString::fromStdString(forgotten.text),
                 QStringLiteral("已从密钥环中删除数据库密码"));
        read = readStoredPassword();
        QCOMPARE(int(read.source), int(PasswordSetting::Source::SettingsFile));
        QCOMPARE(read.password, std::string());
        QCOMPARE(int(keyring::readPassword().outcome), int(keyring::Outcome::NotFound));
        QCOMPARE(QString::fromStdString(forgetPassword().text),
                 QStringLiteral("没有保存的数据库密码"));
        const QStringList holding = filesHolding(hardPassword);
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(", ")));
    }

    // The keyring is read first; storing there takes the password out of the settings file.
    void keyringBeforeTheFile() {
        QVERIFY(prefix().writeSettings("[General]\nDatabasePassword=fromfile\nOther=1\n"));
        QCOMPARE(readStoredPassword().password, std::string("fromfile"));
        QVERIFY(keyring::storePassword("fromkeyring") == keyring::Outcome::Done);
        QCOMPARE(readStoredPassword().password, std::string("fromkeyring"));

        QVERIFY(saveSettings(hardPassword.toStdString(), std::string("/srv/rova.mdb")).done);
        QCOMPARE(contentOf(prefix().settingsPath()),
                 QByteArray("[General]\nDatabaseFile=\"/srv/rova.mdb\"\nOther=1\n"));
        QCOMPARE(QString::fromStdString(readStoredPassword().password), hardPassword);
    }

    // A settings file that cannot be rewritten does not keep the password out of the keyring;
    // DatabaseFile, which only the file holds, is then not stored, and that is said.
    void keyringBesideAnUnreadableFile() {
        const QByteArray malformed = "[General]\nDatabasePassword=\"old\n";
        QVERIFY(prefix().writeSettings(malformed));
        StoreResult stored = saveSettings(hardPassword.toStdString());
        QVERIFY(stored.done);
        QVERIFY(QString::fromStdString(stored.text)
                    .startsWith(QStringLiteral("数据库密码已保存在密钥环中")));
        QVERIFY(QString::fromStdString(stored.text).contains(QStringLiteral("格式错误")));
        QCOMPARE(QString::fromStdString(readStoredPassword().password), hardPassword);
        stored = saveSettings(hardPassword.toStdString(), std::string("/srv/rova.mdb"));
        QVERIFY(!stored.done);
        QVERIFY(QString::fromStdString(stored.text).contains(QStringLiteral(",没有写入")));
        QCOMPARE(contentOf(prefix().settingsPath()), malformed);
    }

    // The program itself: the password set from a script, an export without any file holding
    // it, the password forgotten, and the export then refused.
    void theProgramUsesTheKeyring() {
        QVERIFY(installClub(QStringLiteral("club.mdb"), QByteArray()));
        const ProgramRun set = runProgramWithInput({"--set-password"}, clubPassword + "\n",
                                                   environmentWithoutDisplay());
        QVERIFY(set.finished);
        QCOMPARE(set.status, 0);
        QCOMPARE(QString::fromUtf8(set.out),
                 QStringLiteral("数据库密码已保存在密钥环中 (服务 raceexport)\n"));
        QCOMPARE(keyring::readPassword().password, clubPassword.toStdString());

        const QString output = prefix().outputPath(QStringLiteral("鸽主.xls"));
        const ProgramRun exported =
            runProgram({"--kind", "4", "--output", output}, environmentWithoutDisplay());
        QCOMPARE(exported.status, 0);
        QCOMPARE(exported.errText(), QStringLiteral("文件转存成功!\n"));
        QVERIFY(filesHolding(QString::fromLatin1(clubPassword)).isEmpty());

        const ProgramRun forgot = runProgram({"--forget-password"}, environmentWithoutDisplay());
        QCOMPARE(forgot.status, 0);
        QCOMPARE(QString::fromUtf8(forgot.out), QStringLiteral("已从密钥环中删除数据库密码\n"));
        const ProgramRun refused =
            runProgram({"--kind", "4", "--output", output}, environmentWithoutDisplay());
        QCOMPARE(refused.status, 3);
        QVERIFY(refused.errText().contains(QStringLiteral("数据库设有密码,但没有设置密码")));
        for (const ProgramRun* run : {&set, &exported, &forgot, &refused}) {
            QVERIFY(!run->out.contains(clubPassword));
            QVERIFY(!run->err.contains(clubPassword));
        }
    }

    // A command-line export asks the keyring while it opens the database and runs the query;
    // what it says and writes is still what the password in force and the file decide, in the
    // same order: a password from the keyring or the file that does not open the database, a
    // damaged file, no rows. Only a confirmed password writes, and then the same bytes as an
    // export with the password from the settings file and no keyring to ask.
    void commandLineOnTheKeyring_data() {
        QTest::addColumn<QByteArray>("inKeyring");  // empty: none
        QTest::addColumn<QByteArray>("inFile");     // empty: no settings file
        QTest::addColumn<int>("database");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");  // %1 the database's path, %2 the settings file's
        const QString cannotOpen = QStringLiteral(
            "raceexport: 无法打开数据库 c:\\program files\\zelt\\data\\rova.mdb (本机路径 %1): ");
        const QString missing = QStringLiteral("数据库不存在,无法进行数据操作");
        const QByteArray wrong = "notthepassword";
        const int readable = int(Database::Readable);
        const QStringList hosts{"--kind", "4"};
        QTest::newRow("a wrong password in the keyring, the right one in the file")
            << wrong << clubPassword << readable << hosts << 3
            << QStringList{cannotOpen + QStringLiteral("数据库密码错误 (密码取自密钥环)"), missing};
        QTest::newRow("none in the keyring, a wrong one in the file")
            << QByteArray() << QByteArray(kWrongClubPassword) << readable << hosts << 3
            << QStringList{cannotOpen + QStringLiteral("数据库密码错误 (密码取自设置文件 %2)"),
                           missing};
        QTest::newRow("none in the keyring, no settings file")
            << QByteArray() << QByteArray() << readable << hosts << 3
            << QStringList{cannotOpen +
                               QStringLiteral("数据库设有密码,但没有设置密码 (设置文件 %2 不存在)"),
                           missing};
        QTest::newRow("the right password in the keyring, a file of unknown format")
            << clubPassword << QByteArray() << int(Database::UnknownFormat) << hosts << 3
            << QStringList{cannotOpen + QStringLiteral("不是 Jet 4.0 数据库文件：未知格式"),
                           missing};
        const QStringList pigeons{"--kind", "3", "--race", "1"};
        QTest::newRow("the right password in the keyring, a damaged catalog")
            << clubPassword << QByteArray() << int(Database::DamagedCatalog) << pigeons << 3
            << QStringList{cannotOpen + QStringLiteral("数据库文件已损坏"), missing};
        QTest::newRow("a wrong password in the keyring, a damaged catalog")
            << wrong << clubPassword << int(Database::DamagedCatalog) << pigeons << 3
            << QStringList{cannotOpen + QStringLiteral("数据库密码错误 (密码取自密钥环)"), missing};
        QTest::newRow("the right password in the keyring, a damaged row the query meets")
            << clubPassword << QByteArray() << int(Database::DamagedRow) << hosts << 3
            << QStringList{QStringLiteral("数据库文件已损坏（表 host）.")};
        QTest::newRow("a wrong password in the keyring, a damaged row")
            << wrong << QByteArray() << int(Database::DamagedRow) << hosts << 3
            << QStringList{cannotOpen + QStringLiteral("数据库密码错误 (密码取自密钥环)"), missing};
        QTest::newRow("the right password in the keyring, no rows")
            << clubPassword << QByteArray() << readable
            << QStringList{"--kind", "1", "--race", "999"} << 1
            << QStringList{QStringLiteral("当前没有数据可供导出")};
        const QString exported = QStringLiteral("文件转存成功!");
        for (int kind = 0; kind < 6; ++kind)
            QTest::addRow("the right password in the keyring, kind %d", kind)
                << clubPassword << QByteArray(kWrongClubPassword) << readable
                << QStringList{"--kind", QString::number(kind), "--race", "1"} << 0
                << QStringList{exported};
        QTest::newRow("the right password in the keyring, csv")
            << clubPassword << QByteArray() << readable
            << QStringList{"--kind", "1", "--race", "1", "--format", "csv"} << 0
            << QStringList{exported};
    }

    void commandLineOnTheKeyring() {
        QFETCH(QByteArray, inKeyring);
        QFETCH(QByteArray, inFile);
        QFETCH(int, database);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QVERIFY(installClub(QStringLiteral("club.mdb"), inFile.isEmpty() ? QByteArray() : inFile));
        if (database != int(Database::Readable)) {
            QVERIFY(prefix().removeDatabase());
            QByteArray bytes = readWholeFile(fixturePath(QStringLiteral("club.mdb")));
            if (database == int(Database::UnknownFormat)) {
                bytes[0x14] = char(0xff);  // the version byte
            } else if (database == int(Database::DamagedCatalog)) {
                QVERIFY(usageMapOf("pigeon", "pigeon3")(bytes));
            } else {  // a row of host that claims more columns than the table has
                const auto rows = liveRowsOf(bytes, quint32(definitionPageOf(bytes, "host")));
                QVERIFY(!rows.empty());
                put16(bytes, rows[0].at, 200);
            }
            QVERIFY(writeWholeFile(prefix().databasePath(), bytes));
            prefix().files().watch(prefix().databasePath());
        }
        if (!inKeyring.isEmpty())
            QVERIFY(keyring::storePassword(inKeyring.toStdString()) == keyring::Outcome::Done);
        const QString output = prefix().outputPath(QStringLiteral("导出.xls"));
        const QByteArray before = "an older export";
        QVERIFY(writeWholeFile(output, before));

        const ProgramRun run =
            runProgram(arguments + QStringList{"--output", output}, environmentWithoutDisplay());
        QVERIFY(run.finished);
        for (QString& line : lines)
            line.replace(QStringLiteral("%1"), prefix().databasePath())
                .replace(QStringLiteral("%2"), prefix().settingsPath());
        QCOMPARE(run.errLines(), lines);
        QCOMPARE(run.status, status);
        QVERIFY(!run.err.contains(clubPassword) && !run.err.contains("notthepassword"));
        QCOMPARE(QDir(QFileInfo(output).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(output).fileName()});
        if (status != 0) {
            QCOMPARE(readWholeFile(output), before);
            return;
        }
        // The same export with the keyring's password in the settings file and no keyring.
        QVERIFY(prefix().writePassword(inKeyring));
        const QString alone = prefix().outputPath(QStringLiteral("没有密钥环.xls"));
        const ProgramRun without =
            runProgram(arguments + QStringList{"--output", alone}, environmentWithoutBus());
        QCOMPARE(without.status, 0);
        QCOMPARE(without.errLines(), lines);
        QCOMPARE(readWholeFile(output), readWholeFile(alone));
        QVERIFY(!readWholeFile(output).isEmpty());
    }

    // The database itself named as the output: refused as without a keyring, the file intact.
    void commandLineOnTheKeyringKeepsTheDatabase() {
        QVERIFY(installClub(QStringLiteral("club.mdb"), QByteArray()));
        QVERIFY(keyring::storePassword(kClubPassword) == keyring::Outcome::Done);
        const QStringList arguments{"--kind", "4", "--output", prefix().databasePath()};
        const ProgramRun run = runProgram(arguments, environmentWithoutDisplay());
        QVERIFY(prefix().writePassword(kClubPassword));
        const ProgramRun without = runProgram(arguments, environmentWithoutBus());
        QCOMPARE(run.status, 3);
        QCOMPARE(without.status, 3);
        QCOMPARE(run.errLines(), without.errLines());
        QVERIFY(prefix().databaseUnchanged());
    }

    // The program's window, as started from a shell: its keyring lookup runs while the toolkit
    // starts, and its password still comes before the file's, so that a wrong one in the
    // keyring is what the start-up's line names (then the program waits in its message box and
    // is ended here).
    void theProgramsWindowTakesTheKeyringFirst() {
        QVERIFY(installClub(QStringLiteral("club.mdb"), clubPassword));
        QVERIFY(keyring::storePassword("notthepassword") == keyring::Outcome::Done);
        const auto [line, said] = windowsFirstLine(QStringList());
        QVERIFY2(line.contains(QStringLiteral("数据库密码错误 (密码取自密钥环)")),
                 qPrintable(said));
        QVERIFY(!said.contains(QString::fromLatin1(clubPassword)));
        QVERIFY(!said.contains(QStringLiteral("notthepassword")));
    }

    // A new user with only a copy of the database: the first start's dialog finds it, stores
    // the password in the keyring, and the window opens on it; later starts need nothing.
    void firstStartStoresIntoTheKeyring() {
        const QString copy = prefix().outputPath(QStringLiteral("俱乐部 rova.mdb"));
        QVERIFY(prefix().files().copy(QStringLiteral("club.mdb"), copy));
        dialogs().onSetup = [&](QDialog& shown) {
            TSetupDialog* setup = shownSetupDialog(shown);
            if (!setup) return false;
            fillSetup(*setup, copy, QString::fromLatin1(clubPassword));
            const QString tested = clickTest(*setup);
            if (tested != QStringLiteral("数据库已打开,共有 7 个表"))
                qWarning("%s", qPrintable(tested));
            return clickSave(*setup);
        };
        QVERIFY(openWindow());
        QCOMPARE(dialogs().setupRuns, 1);
        QCOMPARE(dialogs().texts(), QStringList());
        QVERIFY(form()->ADOConnection1.connected());
        choose(4, 0, 0);
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("鸽主")));
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{QStringLiteral("文件转存成功!")});
        QCOMPARE(keyring::readPassword().password, clubPassword.toStdString());
        QVERIFY(!contentOf(prefix().settingsPath()).contains(clubPassword));
        QVERIFY(contentOf(prefix().settingsPath()).contains("DatabaseFile="));
        QVERIFY2(filesHolding(QString::fromLatin1(clubPassword)).isEmpty(),
                 qPrintable(filesHolding(QString::fromLatin1(clubPassword)).join(", ")));

        // The next start opens the database with what was stored, without the dialog.
        delete form_.data();
        QVERIFY(openWindow());
        QCOMPARE(dialogs().setupRuns, 1);
        QVERIFY(form()->ADOConnection1.connected());
    }
};

QTEST_MAIN(TestKeyring)
#include "tst_keyring.moc"
