// The DatabasePassword setting: where it is read from, how, and when the file is refused.
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "support/ClubPrefix.h"
#include "support/FixturePasswords.h"
#include "app/Settings.h"

using testsupport::ClubPrefix;
using testsupport::kClubPassword;

// Checks how the program's settings file is found, read and refused, against real files with real
// permissions. Each method with a _data partner runs once per row of that partner's table. A run
// makes its own ClubPrefix, puts the row's bytes, a folder or a FIFO at the settings path, then
// calls the reader and compares password, state and reason. The prefix must exist before the file
// is written or the environment changed, since the path depends on it. Reasons are compared word
// for word, so a changed message in the reader needs its rows changed too.
class TestSettings : public QObject {
    Q_OBJECT

  private slots:
    // The warnings column counts lines printed, not a flag. A refused file gives an empty password
    // and one line; a file that merely lacks the key gives an empty password and no line.
    void readsThePassword_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("warnings");
        const QByteArray plain = QByteArray("[General]\nDatabasePassword=") + kClubPassword + "\n";
        QTest::newRow("owner only") << plain << 0600u << QByteArray(kClubPassword) << 0;
        QTest::newRow("owner read only") << plain << 0400u << QByteArray(kClubPassword) << 0;
        // In this and the next three rows one permission bit for group or others is enough to
        // refuse the file, even write without read, as in 0620 and 0602.
        QTest::newRow("readable by all") << plain << 0644u << QByteArray() << 1;
        QTest::newRow("readable by group") << plain << 0640u << QByteArray() << 1;
        QTest::newRow("writable by group") << plain << 0620u << QByteArray() << 1;
        QTest::newRow("writable by others") << plain << 0602u << QByteArray() << 1;
        QTest::newRow("no key") << QByteArray("[General]\nOther=1\n") << 0600u << QByteArray() << 0;
        QTest::newRow("key in another group")
            << QByteArray("[Other]\nDatabasePassword=x\n") << 0600u << QByteArray() << 0;
        // QSettings would split an unquoted value at its comma into a list; here the value must
        // come back whole, as a,b.
        QTest::newRow("comma") << QByteArray("[General]\nDatabasePassword=a,b\n") << 0600u
                               << QByteArray("a,b") << 0;
        QTest::newRow("quoted") << QByteArray("[General]\nDatabasePassword=\"a;b c\"\n") << 0600u
                                << QByteArray("a;b c") << 0;
        QTest::newRow("quoted with escapes")
            << QByteArray("[General]\nDatabasePassword=\" p;w\\\"d=1 x\\\\ \"\n") << 0600u
            << QByteArray(" p;w\"d=1 x\\ ") << 0;
        QTest::newRow("Chinese") << QByteArray("[General]\nDatabasePassword=鸽子2009\n") << 0600u
                                 << QByteArray("鸽子2009") << 0;
    }

    void readsThePassword() {
        QFETCH(QByteArray, content);
        QFETCH(uint, mode);
        QFETCH(QByteArray, password);
        QFETCH(int, warnings);
        ClubPrefix prefix;
        QVERIFY(prefix.writeSettings(content, mode));
        std::ostringstream said;
        QCOMPARE(QByteArray::fromStdString(databasePassword(said)), password);
        const QString text = QString::fromStdString(said.str());
        // Each warning must end in a newline for this count to hold, and zero warnings means no
        // line at all.
        QCOMPARE(text.count(QLatin1Char('\n')), warnings);
        // Matters most in the refused rows: the file does hold the password there, and the warning
        // must not repeat it.
        QVERIFY(!text.contains(QString(kClubPassword)));
        if (warnings) QVERIFY(text.contains(prefix.settingsPath()));
    }

    // Nothing is written into the prefix, so an absent file must stay silent: no password and no
    // warning, unlike a refused one.
    void missingFileGivesNoPassword() {
        ClubPrefix prefix;
        std::ostringstream said;
        QCOMPARE(databasePassword(said), std::string());
        QCOMPARE(said.str(), std::string());
    }

    // What the file gave, so that a failed open can say why there was no password.
    void tellsWhatTheFileGave_data() {
        QTest::addColumn<QByteArray>("content");  // "<dir>": a folder in the file's place
        QTest::addColumn<uint>("mode");
        QTest::addColumn<int>("state");
        // The expected reason; empty text means the file was not ignored, and the checks below
        // branch on that.
        QTest::addColumn<QString>("because");
        using S = PasswordSetting::State;
        const QByteArray plain = QByteArray("[General]\nDatabasePassword=") + kClubPassword + "\n";
        QTest::newRow("read") << plain << 0600u << int(S::Read) << "";
        // A key with an empty value still counts as Read. Only a file without the key, even one of
        // no bytes, is NoKey.
        QTest::newRow("empty value")
            << QByteArray("[General]\nDatabasePassword=\n") << 0600u << int(S::Read) << "";
        QTest::newRow("no key") << QByteArray("[General]\n") << 0600u << int(S::NoKey) << "";
        QTest::newRow("empty file") << QByteArray() << 0600u << int(S::NoKey) << "";
        QTest::newRow("open to others") << plain << 0644u << int(S::Ignored) << "可被其他用户读写";
        QTest::newRow("a folder") << QByteArray("<dir>") << 0700u << int(S::Ignored)
                                  << "不是普通文件";
    }

    void tellsWhatTheFileGave() {
        QFETCH(QByteArray, content);
        QFETCH(uint, mode);
        QFETCH(int, state);
        QFETCH(QString, because);
        ClubPrefix prefix;
        // The folder gets owner permissions only, the same as 0700, so that being open to others
        // cannot be the reason for its refusal.
        if (content == "<dir>") {
            QVERIFY(QDir().mkpath(prefix.settingsPath()));
            QVERIFY(QFile::setPermissions(prefix.settingsPath(), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner));
        } else {
            QVERIFY(prefix.writeSettings(content, mode));
        }
        const PasswordSetting setting = readPasswordSetting();
        // The enum is compared as int because the table's column holds int, which needs no
        // metatype declaration.
        QCOMPARE(int(setting.state), state);
        QCOMPARE(QString::fromStdString(setting.path), prefix.settingsPath());
        QCOMPARE(QString::fromStdString(setting.ignoredBecause), because);
        const QString text = QString::fromStdString(ignoredSettingsText(setting));
        // The text for the user must be empty exactly when there is no reason, so it can be asked
        // for in every state.
        QCOMPARE(text.isEmpty(), because.isEmpty());
        if (!text.isEmpty()) {
            QVERIFY(text.contains(prefix.settingsPath()));
            QVERIFY(text.contains(because));
            QCOMPARE(setting.password, std::string());
        }
        QVERIFY(!text.contains(QString(kClubPassword)));
        // The password may be empty only if the content lacks it or the file was ignored. For
        // "read" both sides are false; for "empty value" the content lacks it, so both are true;
        // for "open to others" the reason alone makes the right side true.
        QCOMPARE(setting.password.empty(), !content.contains(kClubPassword) || !because.isEmpty());
    }

    // What the file's reader takes and what it refuses, and the reason it gives: one case per
    // fault of a file written by hand or left by another program.
    void mendsOfTheReader_data() {
        QTest::addColumn<QByteArray>("content");  // "<dir>" a folder, "<fifo>" a FIFO in its place
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QByteArray>("password");  // when read
        QTest::addColumn<QString>("because");      // when ignored
        const auto file = [](const QByteArray& line) { return "[General]\n" + line + "\n"; };
        const QByteArray club = QByteArray("DatabasePassword=") + kClubPassword;
        QTest::newRow("comma and space, unquoted") << file("DatabasePassword=gezi, 2009") << 0600u
                                                   << false << QByteArray("gezi, 2009") << "";
        QTest::newRow("comma and space, quoted") << file("DatabasePassword=\"gezi, 2009\"") << 0600u
                                                 << false << QByteArray("gezi, 2009") << "";
        // Spaces after the value are dropped, while those around the inner commas and the empty
        // place between two commas stay.
        QTest::newRow("commas in a row, spaces inside")
            << file("DatabasePassword=a , b,,c  ") << 0600u << false << QByteArray("a , b,,c")
            << "";
        QTest::newRow("a quoted comma list")
            << file("DatabasePassword=\"a\",\"b\"") << 0600u << false << QByteArray()
            << "格式错误 (第 2 行: 引号后还有文字)";
        // This folder has two faults, its type and its mode 0755. The type must be the one
        // reported.
        QTest::newRow("a folder, open to all")
            << QByteArray("<dir>") << 0755u << false << QByteArray() << "不是普通文件";
        // Opening a FIFO for reading normally blocks until a writer comes, so the reader has to
        // refuse it without waiting, or this row would hang.
        QTest::newRow("a FIFO") << QByteArray("<fifo>") << 0600u << false << QByteArray()
                                << "不是普通文件";
        QTest::newRow("another user's")
            << file(club) << 0600u << true << QByteArray() << "属于其他用户";
        QTest::newRow("over 64 KiB") << file(club) + "; " + QByteArray(64 * 1024, 'x') + "\n"
                                     << 0600u << false << QByteArray() << "超过 64 KiB";
        const QByteArray full = file(club);
        // The 3 taken off are the "; " before the filler and the newline after it, so the file is
        // exactly 65536 bytes. The limit itself is still accepted.
        QTest::newRow("64 KiB exactly")
            << full + "; " + QByteArray(64 * 1024 - full.size() - 3, 'x') + "\n"
            << 0600u << false << QByteArray(kClubPassword) << "";
        QTest::newRow("DatabasePassword twice")
            << file(club + "\nOther=1\nDatabasePassword=other") << 0600u << false << QByteArray()
            << "格式错误 (第 4 行: DatabasePassword 重复)";
        QTest::newRow("twice, once before the group")
            << "DatabasePassword=a\n" + file(club) << 0600u << false << QByteArray()
            << "格式错误 (第 3 行: DatabasePassword 重复)";
        QTest::newRow("the same key in another group")
            << file(club) + "[Other]\nDatabasePassword=x\n"
            << 0600u << false << QByteArray(kClubPassword) << "";
        // QSettings stores values that are not text in this @Variant form. The doubled backslashes
        // put plain backslash characters in the file, not NUL bytes.
        QTest::newRow("a typed value") << file("DatabasePassword=@Variant(\\0\\0\\0\\x7f)") << 0600u
                                       << false << QByteArray() << "格式错误 (第 2 行: 不是文字)";
        // QSettings doubles a leading @ when it writes text, so @@home means @home. The next row
        // takes a single @, as typed by hand, to the same password.
        QTest::newRow("@@ for one @")
            << file("DatabasePassword=@@home") << 0600u << false << QByteArray("@home") << "";
        QTest::newRow("an @ alone")
            << file("DatabasePassword=@home") << 0600u << false << QByteArray("@home") << "";
        QTest::newRow("no closing quote")
            << file("DatabasePassword=\"" + QByteArray(kClubPassword)) << 0600u << false
            << QByteArray() << "格式错误 (第 2 行: 引号不成对)";
        QTest::newRow("an unknown escape") << file("DatabasePassword=\"ge\\qzi\"") << 0600u << false
                                           << QByteArray() << "格式错误 (第 2 行: 无效的转义)";
        QTest::newRow("escapes") << file("DatabasePassword=\"a\\tb\\\\c\\\"d\"") << 0600u << false
                                 << QByteArray("a\tb\\c\"d") << "";
        QTest::newRow("a line that is no setting")
            << file(club + "\njust words") << 0600u << false << QByteArray()
            << "格式错误 (第 3 行: 不是 键=值 或 [组] 的形式)";
        QTest::newRow("a group without its bracket")
            << "[General\n" + club + "\n"
            << 0600u << false << QByteArray() << "格式错误 (第 1 行: 不是 键=值 或 [组] 的形式)";
        // The NUL is added as a one-byte QByteArray because a NUL inside a plain literal would end
        // the text there.
        QTest::newRow("a NUL byte")
            << file("DatabasePassword=ge" + QByteArray(1, '\0') + "zi") << 0600u << false
            << QByteArray() << "格式错误 (第 2 行: 含有空字符)";
        // The byte 0xb8 can only continue a UTF-8 sequence, not begin one, so the value is invalid
        // from its first byte.
        QTest::newRow("not UTF-8") << file("DatabasePassword=\xb8\xeb\xd7\xd3") << 0600u << false
                                   << QByteArray() << "格式错误 (第 2 行: 不是 UTF-8 文字)";
        // The carriage return before each newline and the spaces around the equals sign must not
        // become part of the password.
        QTest::newRow("comments, blank lines, CR LF")
            << QByteArray("; note\r\n\r\n# other\r\n[General]\r\nDatabasePassword = ") +
                   kClubPassword + "\r\n"
            << 0600u << false << QByteArray(kClubPassword) << "";
        QTest::newRow("open to others, well formed")
            << file(club) << 0640u << false << QByteArray() << "可被其他用户读写";
    }

    void mendsOfTheReader() {
        QFETCH(QByteArray, content);
        QFETCH(uint, mode);
        QFETCH(bool, otherOwner);
        QFETCH(QByteArray, password);
        QFETCH(QString, because);
        ClubPrefix prefix;
        const QByteArray path = QFile::encodeName(prefix.settingsPath());
        if (content == "<dir>") {
            QVERIFY(::mkdir(path.constData(), mode) == 0);
            // The umask can take bits away from the mode given to mkdir, so chmod sets it again
            // exactly; otherwise 0755 might arrive as 0700 and the row would lose its second
            // fault.
            QVERIFY(::chmod(path.constData(), mode) == 0);
        } else if (content == "<fifo>") {
            QVERIFY(::mkfifo(path.constData(), mode) == 0);
        } else {
            QVERIFY(prefix.writeSettings(content, mode));
        }
        if (otherOwner) {
            // Skips this row alone when not run as root; the other rows still run.
            if (::geteuid() != 0) QSKIP("giving a file to another user needs root");
            QVERIFY(::chown(path.constData(), 65534, 65534) == 0);
        }
        const PasswordSetting setting = readPasswordSetting();
        QCOMPARE(QString::fromStdString(setting.ignoredBecause), because);
        // The state follows from the reason, so a row here can expect only Read or Ignored; NoKey
        // and NoFile are checked elsewhere.
        QCOMPARE(int(setting.state), int(because.isEmpty() ? PasswordSetting::State::Read
                                                           : PasswordSetting::State::Ignored));
        QCOMPARE(QByteArray::fromStdString(setting.password), password);
        // The reason never quotes the file.
        QVERIFY(setting.ignoredBecause.find("gezi") == std::string::npos);
    }

    void databaseFileIsRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("file");  // empty: none
        QTest::newRow("quoted, with spaces and Chinese")
            << QByteArray("[General]\nDatabaseFile=\"/home/张 三/rova.mdb\"\n")
            << "/home/张 三/rova.mdb";
        QTest::newRow("plain") << QByteArray("[General]\nDatabaseFile=/srv/a,b.mdb\n")
                               << "/srv/a,b.mdb";
        // Unlike the password, an empty DatabaseFile is the same as an absent one: no value at
        // all, not an empty path.
        QTest::newRow("empty is none") << QByteArray("[General]\nDatabaseFile=\n") << "";
        QTest::newRow("absent") << QByteArray("[General]\nDatabasePassword=x\n") << "";
        QTest::newRow("in another group") << QByteArray("[Other]\nDatabaseFile=/x.mdb\n") << "";
    }

    void databaseFileIsRead() {
        QFETCH(QByteArray, content);
        QFETCH(QString, file);
        ClubPrefix prefix;
        QVERIFY(prefix.writeSettings(content));
        const std::optional<std::string> stored = storedDatabaseFile();
        QCOMPARE(stored.has_value(), !file.isEmpty());
        if (stored) QCOMPARE(QString::fromStdString(*stored), file);
    }

    void noFileIsSaidSo() {
        ClubPrefix prefix;
        const PasswordSetting setting = readPasswordSetting();
        QCOMPARE(int(setting.state), int(PasswordSetting::State::NoFile));
        // The path is filled in even without a file, so a message can name where the file was
        // looked for.
        QCOMPARE(QString::fromStdString(setting.path), prefix.settingsPath());
    }

    void fileLocation_data() {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("path");
        QTest::newRow("XDG_CONFIG_HOME")
            << QByteArray("/srv/conf") << "/srv/conf/raceexport/raceexport.conf";
        // Empty bytes stand for an unset variable: the test removes it instead of setting it to
        // nothing.
        QTest::newRow("unset") << QByteArray()
                               << QDir::homePath() + "/.config/raceexport/raceexport.conf";
        // The XDG rules accept absolute paths only, so "conf" must lead to the same place as no
        // variable.
        QTest::newRow("relative is ignored")
            << QByteArray("conf") << QDir::homePath() + "/.config/raceexport/raceexport.conf";
    }

    void fileLocation() {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, path);
        ClubPrefix prefix;  // restores XDG_CONFIG_HOME afterwards
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        // Only the path is computed and compared; no file has to exist in these places.
        QCOMPARE(QString::fromStdString(settingsFilePath()), path);
    }
};

// The guiless main creates a QCoreApplication, so this suite needs no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
