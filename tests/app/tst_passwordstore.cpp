// Storing the password where no keyring answers (no session bus): the settings file, written by
// the program with mode 0600, read back exactly for any password, its other lines kept; and
// DatabaseFile beside it. A file the program does not read is not replaced.
#include <QtTest>

#include <sys/stat.h>

#include "app/PasswordStore.h"
#include "app/SettingsFile.h"
#include "support/ClubPrefix.h"
#include "support/FixturePasswords.h"

using testsupport::ClubPrefix;
using testsupport::kClubPassword;

namespace {

// Calls the storing functions directly, in the test's own process, and compares what they report
// with the bytes and the mode of the settings file on disk. Each test makes its own ClubPrefix
// first, since the place of the settings file comes from it, and then saves, reads back or
// forgets. saveSettings() takes the password and the database file as two optional values, so a
// test can change one and check that the other stays. The session bus address set in
// initTestCase() has to be in place before the first call, or a keyring could answer instead of
// the file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. A path that cannot be examined gives 0, which matches none of the modes expected here.
unsigned modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() once before
// them; beyond the environment set there, the tests share no state.
class TestPasswordStore : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // No session bus: the keyring cannot be reached, as on a server over ssh.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/raceexport-test-bus");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void passwordGoesToTheFile_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString(kClubPassword);
        QTest::newRow("semicolon, quote, comma, spaces, Chinese")
            << QStringLiteral("a;b\"c, d 鸽子 密码");
        // Spaces at the ends survive only if the value is quoted in the file.
        QTest::newRow("spaces at the ends") << QStringLiteral("  gezi 2009 ");
        // The characters are two backslashes, n, a backslash, a quote, x and a backslash. Unless
        // it is escaped, the last one would take away the meaning of the closing quote.
        QTest::newRow("backslashes and escapes") << QStringLiteral("\\\\n\\\"x\\");
        // QSettings writes typed values as @Variant(...), and square brackets mark a group; here
        // both are plain text and must come back unchanged.
        QTest::newRow("like a group, like a typed value") << QStringLiteral("[General]@Variant(x)");
        QTest::newRow("a tab and an equals sign") << QStringLiteral("a\tb=c");
        // A semicolon at the start of a line makes a comment, as in otherLinesAreKept(); inside
        // the value it must not.
        QTest::newRow("a comment sign first") << QStringLiteral(";#x");
    }

    void passwordGoesToTheFile() {
        QFETCH(QString, password);
        ClubPrefix prefix;
        const StoreResult stored = saveSettings(password.toStdString());
        QVERIFY(stored.done);
        QVERIFY(stored.passwordInFile);
        QVERIFY(QString::fromStdString(stored.text).contains(prefix.settingsPath()));
        // The message is meant for display, so it names the file but must not repeat the password.
        QVERIFY(!QString::fromStdString(stored.text).contains(password));
        QCOMPARE(modeOf(prefix.settingsPath()), 0600u);
        const PasswordSetting read = readStoredPassword();
        // The enumerators are compared as int so that a failed comparison can print both values.
        QCOMPARE(int(read.state), int(PasswordSetting::State::Read));
        QCOMPARE(int(read.source), int(PasswordSetting::Source::SettingsFile));
        QCOMPARE(QString::fromStdString(read.password), password);
        QCOMPARE(int(placeOf(read)), int(PasswordPlace::SettingsFile));

        // Replaced, then forgotten.
        QVERIFY(saveSettings(std::string("other")).done);
        QCOMPARE(readStoredPassword().password, std::string("other"));
        const StoreResult forgotten = forgetPassword();
        QVERIFY(forgotten.done);
        QVERIFY(QString::fromStdString(forgotten.text).contains(prefix.settingsPath()));
        // The state is NoKey and the mode is checked once more below: forgetting takes out the
        // setting and leaves the file in place.
        QCOMPARE(int(readStoredPassword().state), int(PasswordSetting::State::NoKey));
        QVERIFY(!contentOf(prefix.settingsPath()).contains("other"));
        QCOMPARE(modeOf(prefix.settingsPath()), 0600u);
    }

    void otherLinesAreKept() {
        ClubPrefix prefix;
        const QByteArray before =
            "; the club's settings\n[General]\nDatabasePassword=old\nOther=1\n[More]\nX=\"y\"\n";
        QVERIFY(prefix.writeSettings(before));
        QVERIFY(saveSettings(std::string("new"), std::string("/srv/club/rova.mdb")).done);
        // The new DatabaseFile line stands directly under its group's header, both values are
        // written in quotes, and the comment, Other and the [More] group are unchanged byte for
        // byte.
        QCOMPARE(
            contentOf(prefix.settingsPath()),
            QByteArray("; the club's settings\n[General]\nDatabaseFile=\"/srv/club/rova.mdb\"\n"
                       "DatabasePassword=\"new\"\nOther=1\n[More]\nX=\"y\"\n"));
        // An empty DatabaseFile removes the setting; no password leaves the stored one.
        QVERIFY(saveSettings(std::nullopt, std::string()).done);
        QCOMPARE(contentOf(prefix.settingsPath()),
                 QByteArray("; the club's settings\n[General]\nDatabasePassword=\"new\"\nOther=1\n"
                            "[More]\nX=\"y\"\n"));
        // Keys before any group belong to [General].
        QVERIFY(prefix.writeSettings("Other=1\n[More]\nX=1\n"));
        QVERIFY(saveSettings(std::string("p")).done);
        // The file had no [General] header, so one is put at the top with the password and an
        // empty line. Other=1 still falls under [General], because an empty line does not end a
        // group.
        QCOMPARE(contentOf(prefix.settingsPath()),
                 QByteArray("[General]\nDatabasePassword=\"p\"\n\nOther=1\n[More]\nX=1\n"));
        QCOMPARE(readStoredPassword().password, std::string("p"));
    }

    void databaseFileIsStored() {
        ClubPrefix prefix;
        // The path holds a space, Chinese, a semicolon and quotes, so it needs the same quoting as
        // a password.
        const std::string file = "/home/张 三/俱乐部;\"rova\".mdb";
        QVERIFY(saveSettings(std::nullopt, file).done);
        QCOMPARE(storedDatabaseFile(), std::optional<std::string>(file));
        // std::nullopt for the password must not write an empty one: no place is reported for it.
        QCOMPARE(int(placeOf(readStoredPassword())), int(PasswordPlace::None));
        QCOMPARE(modeOf(prefix.settingsPath()), 0600u);
    }

    // A file open to others is written anew, mode 0600, with its lines; a file the program does
    // not read otherwise is left as it is, with the reason.
    void filesThatAreNotRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("because");
        QTest::newRow("open to others")
            << QByteArray("[General]\nOther=1\n") << 0644u << true << QString();
        QTest::newRow("malformed") << QByteArray("[General]\nDatabasePassword=\"x\n") << 0600u
                                   << false << QStringLiteral("格式错误 (第 2 行: 引号不成对)");
        // "<dir>" is a marker for the test body, which makes a folder at the path of the settings
        // file; the mode in this row is not used.
        QTest::newRow("a folder") << QByteArray("<dir>") << 0700u << false
                                  << QStringLiteral("不是普通文件");
    }

    void filesThatAreNotRead() {
        QFETCH(QByteArray, content);
        QFETCH(uint, mode);
        QFETCH(bool, replaced);
        QFETCH(QString, because);
        ClubPrefix prefix;
        if (content == "<dir>")
            QVERIFY(QDir().mkpath(prefix.settingsPath()));
        else
            QVERIFY(prefix.writeSettings(content, mode));
        const StoreResult stored = saveSettings(std::string(kClubPassword));
        QCOMPARE(stored.done, replaced);
        QVERIFY(!QString::fromStdString(stored.text).contains(QString(kClubPassword)));
        if (replaced) {
            QCOMPARE(modeOf(prefix.settingsPath()), 0600u);
            QCOMPARE(readStoredPassword().password, std::string(kClubPassword));
            // The lines of the file that was open to others are carried over into its replacement.
            QVERIFY(contentOf(prefix.settingsPath()).contains("Other=1"));
        } else {
            QVERIFY(QString::fromStdString(stored.text).contains(because));
            // A folder has no bytes to compare, so only the malformed file is checked for being
            // unchanged.
            if (content != "<dir>") QCOMPARE(contentOf(prefix.settingsPath()), content);
            // Forgetting must refuse such a file too, and not report a password as removed.
            QVERIFY(!forgetPassword().done);
        }
        // No temporary file is left beside it.
        const QStringList left = QFileInfo(prefix.settingsPath())
                                     .dir()
                                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // At most the settings file itself may be listed; for the folder row the filter on files
        // leaves the list empty.
        QVERIFY2(left.size() <= 1, qPrintable(left.join(", ")));
    }

    void folderIsMadeForTheOwnerOnly() {
        ClubPrefix prefix;
        const QString folder = QFileInfo(prefix.settingsPath()).absolutePath();
        // With the folder gone, saveSettings() has to make it again, and the mode checked below is
        // the one it chose.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(saveSettings(std::string(kClubPassword)).done);
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(modeOf(prefix.settingsPath()), 0600u);
    }

    void nothingStoredIsSaidSo() {
        ClubPrefix prefix;
        const StoreResult forgotten = forgetPassword();
        QVERIFY(forgotten.done);
        QVERIFY(QString::fromStdString(forgotten.text)
                    .contains(QStringLiteral("没有保存的数据库密码")));
        // Forgetting with nothing stored counts as done and must not create a settings file.
        QVERIFY(!QFile::exists(prefix.settingsPath()));
    }
};

// The guiless main creates no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
