// The set-up dialog, driven as a user drives it, where no keyring answers (the password then
// goes to the settings file): its fields and buttons, the values it opens with, 测试, 保存 and
// 取消; and the first start, fixed by 保存 and left by 取消, with the starts that are not one.
#include <QtTest>

#include <sys/stat.h>

#include <sstream>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/OpenDatabase.h"
#include "app/PasswordStore.h"
#include "app/TSetupDialog.h"
#include "support/FixturePasswords.h"
#include "support/SetupDriver.h"
#include "support/WindowTest.h"

using namespace testsupport;

namespace {

const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");
const QString opened = QStringLiteral("数据库已打开,共有 7 个表");
const QString club = QString::fromLatin1(kClubPassword);

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestSetupDialog : public WindowTest {
    Q_OBJECT

    std::unique_ptr<TSetupDialog> dialog_;

    // The dialog as --setup opens it, shown.
    TSetupDialog* openSetup(const std::optional<std::string>& file = std::nullopt) {
        dialog_ = std::make_unique<TSetupDialog>(file ? file : storedDatabaseFile());
        return shownSetupDialog(*dialog_);
    }

    // A copy of the club database outside the prefix's built-in place.
    QString clubCopy(const QString& fixture = QStringLiteral("club.mdb")) {
        const QString path = prefix().outputPath(QStringLiteral("俱乐部; \"拷贝\" ") + fixture);
        return prefix().files().copy(fixture, path) ? path : QString();
    }

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() {
        dialog_.reset();
        tearDownWindowTest();
    }

    void fieldsAndButtons() {
        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        QCOMPARE(setup->windowTitle(), QStringLiteral("数据库和密码设置"));
        QCOMPARE(setup->BrowseButton->text(), QStringLiteral("浏览…"));
        QCOMPARE(setup->TestButton->text(), QStringLiteral("测试"));
        QCOMPARE(setup->SaveButton->text(), QStringLiteral("保存"));
        QCOMPARE(setup->CancelButton->text(), QStringLiteral("取消"));
        QCOMPARE(setup->PasswordEdit->echoMode(), QLineEdit::Password);
        QVERIFY(setup->SaveButton->isDefault());
        QVERIFY(!setup->ReasonLabel->isVisible());
        QStringList labels;
        for (const QLabel* label : setup->findChildren<QLabel*>()) labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("数据库文件:")));
        QVERIFY(labels.contains(QStringLiteral("密码:")));

        // Tab walks the fields and buttons in the order they are listed, from the file field.
        QCOMPARE(QApplication::focusWidget(), setup->DatabaseFileEdit);
        const QList<QWidget*> order = {setup->BrowseButton, setup->PasswordEdit,
                                       setup->TestButton,   setup->SaveButton,
                                       setup->CancelButton, setup->DatabaseFileEdit};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // The values in force: the built-in place or the stored file, and a note for a stored
    // password, whose field stays empty.
    void opensWithTheValuesInForce() {
        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        QCOMPARE(setup->DatabaseFileEdit->text(), prefix().databasePath());
        QCOMPARE(setup->DatabaseFileEdit->text(), TSetupDialog::builtInPlace());
        QVERIFY(!setup->PasswordNote->isVisible());

        QVERIFY(
            prefix().writeSettings("[General]\nDatabaseFile=\"/srv/club/rova.mdb\"\n"
                                   "DatabasePassword=" +
                                   QByteArray(kClubPassword) + "\n"));
        setup = openSetup();
        QVERIFY(setup);
        QCOMPARE(setup->DatabaseFileEdit->text(), QStringLiteral("/srv/club/rova.mdb"));
        QCOMPARE(setup->PasswordEdit->text(), QString());
        QVERIFY(setup->PasswordNote->isVisible());
        QVERIFY(setup->PasswordNote->text().contains(prefix().settingsPath()));
        QVERIFY(!setup->PasswordNote->text().contains(club));
    }

    // 测试 opens the file read-only with the dialog's values and says what came of it, in the
    // words of the line a failed open writes to stderr; never the password.
    void testSaysWhatCameOfIt_data() {
        QTest::addColumn<QString>("fixture");  // "" none, "<text>" a file that is no database
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("said");
        QTest::newRow("the right password") << "club.mdb" << club << QByteArray() << opened;
        QTest::newRow("the stored one, nothing typed") << "club.mdb"
                                                       << "" << QByteArray(kClubPassword) << opened;
        QTest::newRow("typed over a wrong stored one")
            << "club.mdb" << club << QByteArray("wrong") << opened;
        QTest::newRow("a wrong password") << "club.mdb" << QString::fromLatin1(kWrongClubPassword)
                                          << QByteArray() << "数据库密码错误";
        QTest::newRow("a wrong stored one")
            << "club.mdb"
            << "" << QByteArray(kWrongClubPassword) << "数据库密码错误 (密码取自设置文件";
        QTest::newRow("none at all") << "club.mdb"
                                     << "" << QByteArray() << "数据库设有密码,但没有设置密码";
        QTest::newRow("no password needed") << "club-nopass.mdb"
                                            << "" << QByteArray() << opened;
        QTest::newRow("no file") << "" << club << QByteArray() << "文件不存在";
        QTest::newRow("no database")
            << "<text>" << club << QByteArray() << "不是 Jet 4.0 数据库文件";
    }

    void testSaysWhatCameOfIt() {
        QFETCH(QString, fixture);
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(QString, said);
        QString path = prefix().outputPath(QStringLiteral("rova.mdb"));
        if (fixture == "<text>") {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(8192, 'x'));
        } else if (!fixture.isEmpty()) {
            path = clubCopy(fixture);
        }
        if (!stored.isEmpty()) QVERIFY(prefix().writePassword(stored));
        const QByteArray settingsBefore = contentOf(prefix().settingsPath());
        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        fillSetup(*setup, path, typed.isEmpty() ? std::nullopt : std::optional<QString>(typed));
        const QString outcome = clickTest(*setup);
        QVERIFY2(outcome.startsWith(said) || outcome.contains(QStringLiteral(": ") + said),
                 qPrintable(outcome));
        if (said != opened) {
            QVERIFY2(outcome.startsWith(QStringLiteral("无法打开数据库 ")), qPrintable(outcome));
            QVERIFY(outcome.contains(path));
        }
        for (const QString& secret : {club, QStringLiteral("wrong")})
            QVERIFY2(!outcome.contains(secret), qPrintable(outcome));
        // Testing stores nothing.
        QVERIFY(setup->isVisible());
        QCOMPARE(contentOf(prefix().settingsPath()), settingsBefore);
    }

    // With the stored values left in the fields, 测试 says what a start-up says on stderr for
    // them, word for word, without the program's prefix.
    void testSaysWhatTheStartUpLineSays_data() {
        QTest::addColumn<QString>("fixture");  // "" none, "<text>" a file that is no database
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("a wrong password") << "club.mdb" << QByteArray(kWrongClubPassword);
        QTest::newRow("no password") << "club.mdb" << QByteArray();
        QTest::newRow("no file") << "" << QByteArray(kClubPassword);
        QTest::newRow("no database") << "<text>" << QByteArray(kClubPassword);
    }

    void testSaysWhatTheStartUpLineSays() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, stored);
        QString path = prefix().outputPath(QStringLiteral("缺少的 rova.mdb"));
        if (fixture == "<text>") {
            path = prefix().outputPath(QStringLiteral("文本.mdb"));
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(8192, 'x'));
        } else if (!fixture.isEmpty()) {
            path = clubCopy(fixture);
        }
        const std::optional<std::string> password =
            stored.isEmpty() ? std::nullopt : std::optional<std::string>(stored.toStdString());
        QVERIFY(saveSettings(password, QFile::encodeName(path).toStdString()).done);

        data::connection::TADOConnection connection;
        std::ostringstream diagnostics;
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 openRaceDatabase(connection, std::nullopt, diagnostics));
        std::string line = diagnostics.str();
        QVERIFY(line.rfind("raceexport: ", 0) == 0 && line.back() == '\n');
        line = line.substr(std::string("raceexport: ").size());
        line.pop_back();

        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        QCOMPARE(setup->DatabaseFileEdit->text(), path);
        QCOMPARE(clickTest(*setup), QString::fromStdString(line));
    }

    void saveStoresBothAndSaysWhere() {
        const QString copy = clubCopy();
        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        fillSetup(*setup, copy, club);
        QVERIFY(clickSave(*setup));
        // Without a keyring the dialog says where the password went.
        QCOMPARE(dialogs().texts().size(), 1);
        QVERIFY(dialogs().texts().first().startsWith(
            QStringLiteral("密钥环不可用,数据库密码已保存在设置文件 ")));
        QVERIFY(dialogs().texts().first().contains(prefix().settingsPath()));
        const PasswordSetting read = readStoredPassword();
        QCOMPARE(read.password, std::string(kClubPassword));
        QCOMPARE(read.databaseFile,
                 std::optional<std::string>(QFile::encodeName(copy).toStdString()));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(prefix().settingsPath()).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);

        // Saved again with the password field left empty and the built-in place: the password
        // stays, DatabaseFile goes. Enter in the password field is 保存.
        setup = openSetup();
        QVERIFY(setup);
        fillSetup(*setup, TSetupDialog::builtInPlace(), std::nullopt);
        QTest::keyClick(setup->PasswordEdit, Qt::Key_Return);
        QCOMPARE(setup->result(), int(QDialog::Accepted));
        QCOMPARE(readStoredPassword().password, std::string(kClubPassword));
        QCOMPARE(storedDatabaseFile(), std::nullopt);
        QCOMPARE(dialogs().texts().size(), 1);  // no password stored this time: nothing to say
    }

    // A file typed from the home folder, as the README writes paths ("~/俱乐部/rova.mdb"), is
    // tested and stored as the absolute path it stands for.
    void aPathFromTheHomeFolder() {
        const QString copy = clubCopy();
        const QFileInfo file(copy);
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(file.absolutePath()));
        const auto restore = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        fillSetup(*setup, QStringLiteral("~/") + file.fileName(), club);
        QTest::mouseClick(setup->TestButton, Qt::LeftButton);
        QCOMPARE(setup->OutcomeLabel->text(), opened);
        QVERIFY(clickSave(*setup));
        QCOMPARE(storedDatabaseFile(),
                 std::optional<std::string>(QFile::encodeName(copy).toStdString()));
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<QByteArray>("settings");  // null: no file
        QTest::newRow("no settings file") << QByteArray();
        QTest::newRow("a settings file") << QByteArray("[General]\nDatabasePassword=") +
                                                kClubPassword + "\nDatabaseFile=/srv/a.mdb\n";
    }

    void cancelChangesNothing() {
        QFETCH(QByteArray, settings);
        if (!settings.isNull()) QVERIFY(prefix().writeSettings(settings));
        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        fillSetup(*setup, clubCopy(), QStringLiteral("other"));
        QVERIFY(clickCancel(*setup));
        QCOMPARE(QFile::exists(prefix().settingsPath()), !settings.isNull());
        QCOMPARE(contentOf(prefix().settingsPath()), settings.isNull() ? QByteArray() : settings);
        QCOMPARE(dialogs().texts(), QStringList());
    }

    void browseChoosesAnMdbFile() {
        const QString copy = clubCopy();
        TSetupDialog* setup = openSetup();
        QVERIFY(setup);
        dialogs().nextFileNames << std::optional<QString>(copy) << std::nullopt;
        QTest::mouseClick(setup->BrowseButton, Qt::LeftButton);
        QCOMPARE(setup->DatabaseFileEdit->text(), copy);
        QCOMPARE(dialogs().dialogRuns.size(), 1);
        QCOMPARE(dialogs().dialogRuns[0].nameFilters,
                 QStringList{QStringLiteral("数据库文件 (*.mdb)")});
        // Cancelled: the field keeps the file, and the dialog opened where it is.
        QTest::mouseClick(setup->BrowseButton, Qt::LeftButton);
        QCOMPARE(setup->DatabaseFileEdit->text(), copy);
        QCOMPARE(dialogs().dialogRuns[1].directory, QFileInfo(copy).absolutePath());
    }

    // --- The first start ---

    // Nothing stored and no file at the built-in place (or a file that needs a password): the
    // dialog comes first, saying why; once saved, the window opens on the database with no
    // message.
    void firstStartFixedBySave_data() {
        QTest::addColumn<bool>("installed");  // the database at the built-in place
        QTest::addColumn<QString>("why");
        QTest::newRow("no file at the place") << false << "文件不存在";
        QTest::newRow("a password needed") << true << "数据库设有密码,但没有设置密码";
    }

    void firstStartFixedBySave() {
        QFETCH(bool, installed);
        QFETCH(QString, why);
        const QString copy = installed ? QString() : clubCopy();
        if (installed) QVERIFY(installClub(QStringLiteral("club.mdb"), QByteArray()));
        QString reason;
        dialogs().onSetup = [&](QDialog& shown) {
            TSetupDialog* setup = shownSetupDialog(shown);
            if (!setup) return false;
            reason = setup->ReasonLabel->isVisible() ? setup->ReasonLabel->text() : QString();
            fillSetup(*setup, installed ? std::nullopt : std::optional<QString>(copy), club);
            return clickSave(*setup);
        };
        QVERIFY(openWindow());
        QCOMPARE(dialogs().setupRuns, 1);
        QVERIFY2(reason.startsWith(QStringLiteral("首次启动")) && reason.contains(why),
                 qPrintable(reason));
        // The window's only message is where the password went (no keyring here).
        QCOMPARE(dialogs().texts().size(), 1);
        QVERIFY(!dialogs().texts().contains(databaseMissing));
        QVERIFY(form()->ADOConnection1.connected());
        choose(4, 0, 0);
        chooseFile(prefix().outputPath(QStringLiteral("鸽主")));
        clickExport();
        QCOMPARE(dialogs().texts().last(), QStringLiteral("文件转存成功!"));
    }

    // 取消 is the start as it always was: the message, then the window; nothing stored.
    void firstStartLeftByCancel() {
        dialogs().onSetup = [&](QDialog& shown) {
            TSetupDialog* setup = shownSetupDialog(shown);
            return setup && !clickCancel(*setup);
        };
        QVERIFY(openWindow());
        QCOMPARE(dialogs().setupRuns, 1);
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
        QVERIFY(!form()->ADOConnection1.connected());
        QVERIFY(!QFile::exists(prefix().settingsPath()));
    }

    // Saved values that still do not open the database: one more try, then the message once.
    void firstStartSavedButStillFailing() {
        QVERIFY(installClub(QStringLiteral("club.mdb"), QByteArray()));
        dialogs().onSetup = [&](QDialog& shown) {
            TSetupDialog* setup = shownSetupDialog(shown);
            if (!setup) return false;
            fillSetup(*setup, std::nullopt, QStringLiteral("wrong"));
            return clickSave(*setup);
        };
        QVERIFY(openWindow());
        QCOMPARE(dialogs().setupRuns, 1);
        QCOMPARE(dialogs().texts().last(), databaseMissing);
        QCOMPARE(dialogs().texts().count(databaseMissing), 1);
        QVERIFY(!form()->ADOConnection1.connected());
    }

    // Every other start is as it always was: no dialog, the message when the open fails.
    void notAFirstStart_data() {
        QTest::addColumn<QString>("fixture");  // at the built-in place; "" none
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<uint>("mode");
        QTest::newRow("a stored password, wrong")
            << "club.mdb" << QByteArray("[General]\nDatabasePassword=wrong\n") << 0600u;
        QTest::newRow("a stored password, no file")
            << "" << QByteArray("[General]\nDatabasePassword=") + kClubPassword + "\n"
            << 0600u;
        QTest::newRow("a stored DatabaseFile")
            << "" << QByteArray("[General]\nDatabaseFile=/nonexistent/rova.mdb\n") << 0600u;
        QTest::newRow("an ignored settings file")
            << "club.mdb" << QByteArray("[General]\nDatabasePassword=") + kClubPassword + "\n"
            << 0644u;
        QTest::newRow("a damaged database") << "<damaged>" << QByteArray() << 0600u;
    }

    void notAFirstStart() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, settings);
        QFETCH(uint, mode);
        if (fixture == "<damaged>") {
            QFile file(prefix().databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096 * 3, '\x01'));
        } else if (!fixture.isEmpty()) {
            QVERIFY(prefix().installDatabase(fixture));
        }
        if (!settings.isEmpty()) QVERIFY(prefix().writeSettings(settings, mode));
        QVERIFY(openWindow());
        QCOMPARE(dialogs().setupRuns, 0);
        QCOMPARE(dialogs().texts(), QStringList{databaseMissing});
    }

    // --database names a file that needs a password: the dialog opens on that file.
    void firstStartOnTheFileGiven() {
        const QString copy = clubCopy();
        setChosenDatabaseFile(QFile::encodeName(copy).toStdString());
        QString shownFile;
        dialogs().onSetup = [&](QDialog& shown) {
            TSetupDialog* setup = shownSetupDialog(shown);
            if (!setup) return false;
            shownFile = setup->DatabaseFileEdit->text();
            fillSetup(*setup, std::nullopt, club);
            return clickSave(*setup);
        };
        QVERIFY(openWindow());
        setChosenDatabaseFile(std::nullopt);
        QCOMPARE(shownFile, copy);
        QVERIFY(form()->ADOConnection1.connected());
        QCOMPARE(storedDatabaseFile(),
                 std::optional<std::string>(QFile::encodeName(copy).toStdString()));
    }
};

QTEST_MAIN(TestSetupDialog)
#include "tst_setupdialog.moc"
