// The DatabasePassword setting: where it is read from, how, and when the file is refused.
#include <QtTest>

#include <sstream>

#include "support/ClubPrefix.h"
#include "support/FixturePasswords.h"
#include "app/Settings.h"

using testsupport::ClubPrefix;
using testsupport::kClubPassword;

class TestSettings : public QObject {
    Q_OBJECT

  private slots:
    void readsThePassword_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("warnings");
        const QByteArray plain = QByteArray("[General]\nDatabasePassword=") + kClubPassword + "\n";
        QTest::newRow("owner only") << plain << 0600u << QByteArray(kClubPassword) << 0;
        QTest::newRow("owner read only") << plain << 0400u << QByteArray(kClubPassword) << 0;
        QTest::newRow("readable by all") << plain << 0644u << QByteArray() << 1;
        QTest::newRow("readable by group") << plain << 0640u << QByteArray() << 1;
        QTest::newRow("writable by group") << plain << 0620u << QByteArray() << 1;
        QTest::newRow("writable by others") << plain << 0602u << QByteArray() << 1;
        QTest::newRow("no key") << QByteArray("[General]\nOther=1\n") << 0600u << QByteArray() << 0;
        QTest::newRow("key in another group")
            << QByteArray("[Other]\nDatabasePassword=x\n") << 0600u << QByteArray() << 0;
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
        QCOMPARE(text.count(QLatin1Char('\n')), warnings);
        QVERIFY(!text.contains(QString(kClubPassword)));
        if (warnings) QVERIFY(text.contains(prefix.settingsPath()));
    }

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
        QTest::addColumn<QString>("because");
        using S = PasswordSetting::State;
        const QByteArray plain = QByteArray("[General]\nDatabasePassword=") + kClubPassword + "\n";
        QTest::newRow("read") << plain << 0600u << int(S::Read) << "";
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
        if (content == "<dir>") {
            QVERIFY(QDir().mkpath(prefix.settingsPath()));
            QVERIFY(QFile::setPermissions(prefix.settingsPath(), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner));
        } else {
            QVERIFY(prefix.writeSettings(content, mode));
        }
        const PasswordSetting setting = readPasswordSetting();
        QCOMPARE(int(setting.state), state);
        QCOMPARE(setting.path, prefix.settingsPath());
        QCOMPARE(setting.ignoredBecause, because);
        const QString text = QString::fromStdString(ignoredSettingsText(setting));
        QCOMPARE(text.isEmpty(), because.isEmpty());
        if (!text.isEmpty()) {
            QVERIFY(text.contains(prefix.settingsPath()));
            QVERIFY(text.contains(because));
            QCOMPARE(setting.password, std::string());
        }
        QVERIFY(!text.contains(QString(kClubPassword)));
        QCOMPARE(setting.password.empty(), !content.contains(kClubPassword) || !because.isEmpty());
    }

    void noFileIsSaidSo() {
        ClubPrefix prefix;
        const PasswordSetting setting = readPasswordSetting();
        QCOMPARE(int(setting.state), int(PasswordSetting::State::NoFile));
        QCOMPARE(setting.path, prefix.settingsPath());
    }

    void fileLocation_data() {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("path");
        QTest::newRow("XDG_CONFIG_HOME")
            << QByteArray("/srv/conf") << "/srv/conf/raceexport/raceexport.conf";
        QTest::newRow("unset") << QByteArray()
                               << QDir::homePath() + "/.config/raceexport/raceexport.conf";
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
        QCOMPARE(settingsFilePath(), path);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
