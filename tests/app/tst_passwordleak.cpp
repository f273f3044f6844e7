// The database password never leaves the settings file: not in a message box, not on stderr
// (nor in the toolkit's messages), not in any file the program writes, on the way through
// start-up, export and their errors, with the right password, a wrong one, a damaged database
// and a missing one, and through the set-up dialog, --set-password and --forget-password, for
// passwords that hold the connection string's and the settings file's special characters,
// spaces and Chinese. (The keyring's own suite checks that no file holds a password stored
// there; the terminal's suite that none is in the process's arguments or environment.)
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>

#include "app/Settings.h"
#include "app/TSetupDialog.h"
#include "data/jet/JetHeader.h"
#include "resultset/Cp936.h"
#include "support/Fixtures.h"
#include "support/JetBytes.h"
#include "support/ProgramRun.h"
#include "support/SetupDriver.h"
#include "support/UnchangedFile.h"
#include "support/WindowTest.h"
#include "support/WorksheetCells.h"

namespace {

const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");
const QString exported = QStringLiteral("文件转存成功!");

// Page 0 of `file` made to store `password`: the inverse of the reader's decoding.
bool storePassword(QByteArray& file, const QString& password) {
    if (file.size() < testsupport::kJetPageSize ||
        password.size() > testsupport::kJetPasswordBytes / 2)
        return false;
    auto* page = reinterpret_cast<unsigned char*>(file.data());
    data::jet::unmaskHeader(data::jet::kJet4Format, page);
    testsupport::maskPassword(page, password);
    const std::optional<std::string> stored =
        data::jet::storedPassword(data::jet::kJet4Format, page);
    data::jet::unmaskHeader(data::jet::kJet4Format, page);
    return stored && QString::fromStdString(*stored) == password;
}

// The settings line's value: between quotes, with the quote and the backslash escaped.
QByteArray quotedSetting(const QString& password) {
    QByteArray value = password.toUtf8();
    value.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + value + "\"";
}

// Everything written to file descriptor 2, and every message of the toolkit, for one scope.
class ErrorOutput {
  public:
    ErrorOutput() {
        std::fflush(stderr);
        std::cerr.flush();
        if (file_.open()) {
            saved_ = ::dup(2);
            ::dup2(file_.handle(), 2);
        }
        messages_ = &messages;
        previous_ = qInstallMessageHandler(&ErrorOutput::record);
    }
    ~ErrorOutput() { finish(); }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    // Stops the capture; returns what went to stderr.
    QByteArray finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            std::cerr.flush();
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
            file_.seek(0);
            written_ = file_.readAll();
        }
        if (messages_ == &messages) {
            qInstallMessageHandler(previous_);
            messages_ = nullptr;
        }
        return written_;
    }

    QStringList messages;
    bool isCapturing() const { return saved_ >= 0; }

  private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (messages_) messages_->append(text);
        if (previous_) previous_(type, context, text);
    }

    static inline QStringList* messages_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
    QTemporaryFile file_;
    int saved_ = -1;
    QByteArray written_;
};

// The forms a password can take in bytes: UTF-8, code page 936 and UTF-16.
QList<QByteArray> byteForms(const QString& password) {
    QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
    return {password.toUtf8(),
            QByteArray::fromStdString(resultset::toCp936(password.toUtf8().toStdString())), utf16};
}

}  // namespace

class TestPasswordLeak : public testsupport::WindowTest {
    Q_OBJECT

    // Each file under the prefix that the program may have written (all but the settings file,
    // which holds the password on purpose, and the database) that holds a form of `secret`.
    QStringList filesHolding(const QString& secret) const {
        QStringList found;
        const QString root = QFileInfo(prefix().settingsPath()).dir().absoluteFilePath("../..");
        QDirIterator it(QDir(root).canonicalPath(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path) == QFileInfo(prefix().settingsPath()) ||
                QFileInfo(path) == QFileInfo(prefix().databasePath()))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QByteArray bytes = file.readAll();
            for (const QByteArray& form : byteForms(secret))
                if (bytes.contains(form)) found << path;
        }
        return found;
    }

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    // The database, holding `password`, at the built-in place.
    bool installDatabaseWith(const QString& password) {
        QFile fixture(testsupport::fixturePath(QStringLiteral("club.mdb")));
        if (!fixture.open(QIODevice::ReadOnly)) return false;
        QByteArray database = fixture.readAll();
        if (!storePassword(database, password)) return false;
        QFile copy(prefix().databasePath());
        return copy.open(QIODevice::WriteOnly) && copy.write(database) == database.size();
    }

    // Fails the test where a form of `secret` is in any of `texts`, on stderr, in the toolkit's
    // messages, or in a file other than the settings file.
    void checkNowhere(const QString& secret, const QStringList& texts,
                      const QByteArray& stderrBytes, const QStringList& messages) const {
        for (const QString& text : texts) QVERIFY2(!text.contains(secret), qPrintable(text));
        for (const QByteArray& form : byteForms(secret))
            QVERIFY2(!stderrBytes.contains(form), stderrBytes.constData());
        for (const QString& message : messages)
            QVERIFY2(!message.contains(secret), qPrintable(message));
        const QStringList holding = filesHolding(secret);
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(", ")));
    }

    static QList<QPair<const char*, QString>> passwords() {
        return {
            {"semicolon", QStringLiteral("ge;zi2009")},
            {"quote", QStringLiteral("ge\"zi\"09")},
            {"equals", QStringLiteral("ge=zi=2009")},
            {"comma and spaces", QStringLiteral("ge, zi 2009")},
            {"spaces", QStringLiteral(" ge zi 09 ")},
            {"Chinese", QStringLiteral("鸽子密码二零零九")},
            {"all of them", QStringLiteral("a;\"= 鸽\\b',")},
        };
    }

    void passwordNeverShown_data() {
        QTest::addColumn<QString>("password");   // the database's
        QTest::addColumn<QString>("situation");  // what the program meets
        const QList<QPair<const char*, QString>> passwords = this->passwords();
        const QStringList situations = {"right",
                                        "wrong",
                                        "damaged: cut short",
                                        "damaged: catalogue",
                                        "missing",
                                        "settings open to others"};
        for (const auto& [name, password] : passwords)
            for (const QString& situation : situations)
                QTest::addRow("%s, %s", name, qPrintable(situation)) << password << situation;
    }

    void passwordNeverShown() {
        QFETCH(QString, password);
        QFETCH(QString, situation);
        // The wrong one the user typed holds the right one, so that showing either is caught.
        const QString typed = situation == "wrong" ? password + QStringLiteral("9") : password;

        // The database, holding the password, and the settings file.
        QFile fixture(testsupport::fixturePath(QStringLiteral("club.mdb")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray database = fixture.readAll();
        QVERIFY(storePassword(database, password));
        if (situation == "damaged: cut short") database.chop(100);
        if (situation == "damaged: catalogue") testsupport::fillPage(database, 2, '\xff');
        if (situation != "missing") {
            QFile copy(prefix().databasePath());
            QVERIFY(copy.open(QIODevice::WriteOnly));
            QCOMPARE(copy.write(database), database.size());
        }
        std::unique_ptr<testsupport::UnchangedFile> unchanged;
        if (situation != "missing")
            unchanged = std::make_unique<testsupport::UnchangedFile>(prefix().databasePath());
        const unsigned mode = situation == "settings open to others" ? 0644 : 0600;
        QVERIFY(prefix().writeSettings("[General]\nDatabasePassword=" + quotedSetting(typed) + "\n",
                                       mode));
        if (mode == 0600) {
            std::ostringstream ignored;
            QCOMPARE(QString::fromStdString(databasePassword(ignored)), typed);
        }

        // Start-up, an export, an export that cannot write its file, and the exit.
        ErrorOutput output;
        QVERIFY(output.isCapturing());
        QVERIFY(openWindow());
        const bool opens = situation == "right";
        QCOMPARE(form()->ADOConnection1.connected(), opens);
        QCOMPARE(dialogs().texts(), opens ? QStringList() : QStringList{databaseMissing});
        choose(4, 0, 0);
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("鸽主")));
        clickExport();
        chooseFile(prefix().outputPath(QStringLiteral("no such folder/鸽主")));
        clickExport();
        clickExit();
        QTRY_VERIFY(form_.isNull());
        const QByteArray stderrBytes = output.finish();

        const QStringList texts = dialogs().texts();
        QCOMPARE(texts.size(), opens ? 2 : 3);
        if (opens) {
            QCOMPARE(texts.first(), exported);
            QVERIFY(testsupport::readWorksheetCells(file).endsWithEof);
        } else {
            QVERIFY(dialogs().boxes[1].error);  // the export's error, not a success
        }
        QVERIFY(dialogs().boxes.last().error);
        if (situation == "settings open to others")
            QVERIFY(stderrBytes.contains(QFile::encodeName(prefix().settingsPath())));

        for (const QString& secret : {password, typed}) {
            for (const QString& text : texts) QVERIFY2(!text.contains(secret), qPrintable(text));
            for (const testsupport::ScriptedDialogs::Box& box : dialogs().boxes)
                QVERIFY2(!box.caption.contains(secret), qPrintable(box.caption));
            for (const QByteArray& form : byteForms(secret))
                QVERIFY2(!stderrBytes.contains(form), stderrBytes.constData());
            for (const QString& message : output.messages)
                QVERIFY2(!message.contains(secret), qPrintable(message));
            const QStringList holding = filesHolding(secret);
            QVERIFY2(holding.isEmpty(), qPrintable(holding.join(", ")));
        }
        if (unchanged) QVERIFY(unchanged->check());
    }

    // The ways of setting the password: the first start's dialog (a wrong password tested,
    // then the right one tested and saved), --set-password from a script and --forget-password.
    // Without a keyring here, the settings file (mode 0600) is the one file that may hold it.
    void setUpNeverShowsIt_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("way");
        for (const auto& [name, password] : passwords())
            for (const char* way : {"first start", "set-password"})
                QTest::addRow("%s, %s", name, way) << password << QString::fromLatin1(way);
    }

    void setUpNeverShowsIt() {
        QFETCH(QString, password);
        QFETCH(QString, way);
        const QString wrong = password + QStringLiteral("9");
        QVERIFY(installDatabaseWith(password));
        testsupport::UnchangedFile unchanged(prefix().databasePath());
        ErrorOutput output;
        QVERIFY(output.isCapturing());
        QStringList shown;
        if (way == "first start") {
            dialogs().onSetup = [&](QDialog& dialog) {
                TSetupDialog* setup = testsupport::shownSetupDialog(dialog);
                if (!setup) return false;
                testsupport::fillSetup(*setup, std::nullopt, wrong);
                shown << testsupport::clickTest(*setup);
                setup->PasswordEdit->clear();
                testsupport::fillSetup(*setup, std::nullopt, password);
                shown << testsupport::clickTest(*setup);
                shown << setup->ReasonLabel->text() << setup->PasswordNote->text();
                return testsupport::clickSave(*setup);
            };
            QVERIFY(openWindow());
            QVERIFY(form()->ADOConnection1.connected());
            QVERIFY2(shown[0].contains(QStringLiteral("数据库密码错误")), qPrintable(shown[0]));
            QVERIFY2(shown[1].startsWith(QStringLiteral("数据库已打开")), qPrintable(shown[1]));
            clickExit();
            QTRY_VERIFY(form_.isNull());
        } else {
            const testsupport::ProgramRun set =
                testsupport::runProgramWithInput({"--set-password"}, password.toUtf8() + "\n",
                                                 testsupport::environmentWithoutDisplay());
            QCOMPARE(set.status, 0);
            const testsupport::ProgramRun forgot = testsupport::runProgram(
                {"--forget-password"}, testsupport::environmentWithoutDisplay());
            QCOMPARE(forgot.status, 0);
            for (const testsupport::ProgramRun* run : {&set, &forgot})
                shown << QString::fromUtf8(run->out) << QString::fromUtf8(run->err);
        }
        const QByteArray stderrBytes = output.finish();
        shown << dialogs().texts();
        for (const QString& secret : {password, wrong})
            checkNowhere(secret, shown, stderrBytes, output.messages);
        QVERIFY(unchanged.check());
    }
};

QTEST_MAIN(TestPasswordLeak)
#include "tst_passwordleak.moc"
