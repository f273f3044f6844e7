// The password in a real desktop keyring (a Secret Service on a session bus of the suite's own,
// started by with_keyring.sh): stored, read back, replaced and forgotten, by the store, by the
// program's --set-password and --forget-password, and by the set-up dialog at a first start;
// then in no file.
#include <QtTest>

#include <QDirIterator>

#include "app/Keyring.h"
#include "app/PasswordStore.h"
#include "app/TSetupDialog.h"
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
