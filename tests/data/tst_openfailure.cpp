// Why an open of the race database failed, as the connection reports it: the cause, the path
// it tried and where the lookup stopped; and any file path as the connection string's one
// Data Source.
#include <QtTest>

#include <optional>
#include <vector>

#include "data/errors/DataError.h"
#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/ConnectionString.h"
#include "data/connection/OpenFailure.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/WinePath.h"
#include "data/jet/JetDatabase.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/Fixtures.h"
#include "support/HeaderCases.h"
#include "support/JetBytes.h"
#include "support/UnchangedFixtures.h"

using namespace data;
using data::errors::DataError;
using namespace data::connection;
using testsupport::kClubPassword;
using testsupport::kJetPageSize;

using data::errors::ErrorCode;

// Makes opens fail in many ways and compares the OpenFailure given to the connection's handler
// with the DataError the caller catches. attemptOpen collects both in an Attempt, and the tests
// feed it strings from buildConnectionString that point at altered copies of club_ inside a
// temporary folder. Building and parsing the string, the reader's own open and whereLookupStops
// are also tested directly. initTestCase must load club_ and save WINEPREFIX first, since the
// prefix test overwrites that variable and cleanupTestCase puts it back.
Q_DECLARE_METATYPE(data::errors::ErrorCode)

namespace {

// Gives the path in the bytes the file system uses, so that it can be compared directly with the
// std::string paths in a failure.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Opens `connectionString`; the failures reported, and whether the open threw.
struct Attempt {
    // A list rather than a single value, so that a test can tell no report, one report and a
    // repeated one apart.
    std::vector<OpenFailure> reported;
    // Empty when the open returned normally, as is the code.
    std::optional<std::string> error;
    std::optional<ErrorCode> code;  // the thrown error's
};

Attempt attemptOpen(const std::string& connectionString) {
    Attempt attempt;
    TADOConnection connection;
    // The handler refers to attempt, which is declared before connection and therefore outlives
    // it. It is set before the open, or the failure would go unrecorded.
    connection.setOpenFailureHandler(
        [&attempt](const OpenFailure& failure) { attempt.reported.push_back(failure); });
    connection.setConnectionString(connectionString);
    // Only DataError counts as a reported failure; another exception type passes through to the
    // test.
    try {
        connection.open();
    } catch (const DataError& e) {
        attempt.error = e.what();
        attempt.code = e.code();
    }
    return attempt;
}

}  // namespace

// One object and one dir_ serve all slots, so the tests that write files keep to subfolders of
// their own, such as causes, header, later and stops.
class TestOpenFailure : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The fixture's bytes, the source of the altered files. Tests change copies, never this array.
    QByteArray club_;
    QByteArray oldPrefix_;
    // Kept apart from the value because an unset variable and one set to nothing both read back as
    // an empty array.
    bool hadPrefix_ = false;

    QString path(const QString& relative) const { return dir_.filePath(relative); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        club_ = testsupport::readWholeFile(testsupport::fixturePath("club.mdb"));
        // causes_data overwrites page 2 of a copy, so the file has to reach beyond it.
        QVERIFY(club_.size() > 3 * kJetPageSize);
        hadPrefix_ = qEnvironmentVariableIsSet("WINEPREFIX");
        oldPrefix_ = qgetenv("WINEPREFIX");
    }

    void cleanupTestCase() {
        if (hadPrefix_)
            qputenv("WINEPREFIX", oldPrefix_);
        else
            qunsetenv("WINEPREFIX");
    }

    // Whatever a path holds, it reads back as the one Data Source, and the password as itself.
    void dataSourceStaysOnePath_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("password");
        QTest::newRow("built-in path")
            << QString::fromStdString(std::string(builtInDataSource)) << kClubPassword;
        QTest::newRow("spaces") << "/home/club/my files/rova.mdb" << kClubPassword;
        // The path itself contains what looks like a second Data Source entry; it must not end the
        // value or replace it.
        QTest::newRow("semicolon and key") << "/m;Data Source=/etc/passwd;x.mdb" << kClubPassword;
        QTest::newRow("double quotes") << "/m/\"a\"/r.mdb"
                                       << "p\"w";
        QTest::newRow("single quotes") << "/m/it's/r.mdb"
                                       << "p'w";
        // Whichever quote character wraps this value also occurs inside it.
        QTest::newRow("both quotes") << "/m/\"it's\";/r.mdb"
                                     << "a;b";
        QTest::newRow("equals") << "/m/a=b/r.mdb"
                                << "x=y";
        QTest::newRow("Chinese") << "/home/张三/俱乐部/比赛 数据.mdb"
                                 << "鸽子2009";
        // These spaces belong to the values and must not be trimmed on the way back.
        QTest::newRow("spaces at the ends") << " /m/r.mdb "
                                            << " pw ";
    }

    void dataSourceStaysOnePath() {
        QFETCH(QString, source);
        QFETCH(QString, password);
        const std::string text =
            buildConnectionString(password.toStdString(), source.toStdString());
        const ConnectionOptions options = parseConnectionString(text);
        QCOMPARE(QString::fromStdString(options.dataSource), source);
        QCOMPARE(QString::fromStdString(options.password), password);
        // The fixed settings must come through whatever the path and password contain.
        QCOMPARE(options.mode, std::string("Read"));
        QCOMPARE(options.engineType, std::string("5"));
        // Only the Data Source differs from the built-in string.
        const std::string builtIn = buildConnectionString(password.toStdString());
        // Passing the built-in path explicitly gives the same string as leaving the path out.
        QCOMPARE(buildConnectionString(password.toStdString(), builtInDataSource), builtIn);
        const std::string quoted = quoteConnectionValue(source.toStdString());
        // Compares the text before the path in both strings; the built-in path begins at c:\. If
        // the quoted path were absent, find would give npos and the whole text would be compared.
        QCOMPARE(text.substr(0, text.find(quoted)), builtIn.substr(0, builtIn.find("c:\\")));
    }

    // A copy of the club database in a folder whose name holds every awkward character opens.
    void awkwardFolderOpens() {
        const QString file = path(QStringLiteral("俱 乐;部 \"it's\"=1/rova.mdb"));
        QVERIFY(testsupport::writeWholeFile(file, club_));
        testsupport::UnchangedFixtures files;
        // Watching starts after the test's own write, so only later changes can count against the
        // open.
        files.watch(file);
        const Attempt attempt = attemptOpen(buildConnectionString(kClubPassword, local(file)));
        // The message may be evaluated even when the check passes, so an empty optional must not
        // be dereferenced here.
        QVERIFY2(!attempt.error, attempt.error ? attempt.error->c_str() : "");
        QVERIFY(attempt.reported.empty());
    }

    // Every cause, for a file given by its local path.
    void causes_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file is written
        QTest::addColumn<QString>("password");
        QTest::addColumn<ErrorCode>("cause");
        QByteArray ace = club_;
        // The new signature has 15 characters, as many as it replaces, so every later offset in
        // the header stays put.
        ace.replace(testsupport::kJetSignatureAt, 15, "Standard ACE DB");
        QByteArray jet3 = club_;
        jet3[testsupport::kJetVersionAt] = 0;
        QByteArray noCatalog = club_;
        // Only the content of this page is lost; the file keeps its length, unlike the one that is
        // cut short below.
        testsupport::fillPage(noCatalog, 2, '\0');
        QTest::newRow("no file") << QByteArray() << kClubPassword << ErrorCode::FileMissing;
        QTest::newRow("text file") << QByteArray("hostid,name\n1,王强\n") << kClubPassword
                                   << ErrorCode::NotJet4UnknownFormat;
        QTest::newRow("ACE file") << ace << kClubPassword << ErrorCode::NotJet4Ace;
        QTest::newRow("Jet 3 file") << jet3 << kClubPassword << ErrorCode::NotJet4Jet3;
        // Drops 100 bytes, less than a page, so the last page is incomplete.
        QTest::newRow("cut short")
            << club_.left(club_.size() - 100) << kClubPassword << ErrorCode::Damaged;
        QTest::newRow("catalog page wiped") << noCatalog << kClubPassword << ErrorCode::Damaged;
        QTest::newRow("wrong password")
            << club_ << testsupport::kWrongClubPassword << ErrorCode::WrongPassword;
        // Passwords are compared with case. The row relies on the club password holding at least
        // one lower-case letter.
        QTest::newRow("password in another case")
            << club_ << QString(kClubPassword).toUpper() << ErrorCode::WrongPassword;
        // Giving no password has its own code, apart from giving a wrong one.
        QTest::newRow("no password") << club_ << "" << ErrorCode::PasswordMissing;
    }

    void causes() {
        QFETCH(QByteArray, content);
        QFETCH(QString, password);
        QFETCH(ErrorCode, cause);
        const QString file = path(QStringLiteral("causes/rova.mdb"));
        // The rows share one path, so a file left by an earlier row has to go before the row that
        // expects none.
        QFile::remove(file);
        // The folder is made even when no file is written. The lookup then stops at rova.mdb, as
        // checked at the end, and not already at causes.
        QVERIFY(QDir().mkpath(path(QStringLiteral("causes"))));
        if (!content.isEmpty()) QVERIFY(testsupport::writeWholeFile(file, content));
        testsupport::UnchangedFixtures files;
        if (!content.isEmpty()) files.watch(file);
        const Attempt attempt =
            attemptOpen(buildConnectionString(password.toStdString(), local(file)));
        // The checks below dereference the error and take the first report, so both must be known
        // to exist.
        QVERIFY(attempt.error);
        QCOMPARE(attempt.reported.size(), std::size_t{1});
        // The one report describes the same failure that was thrown, so each field is compared
        // with what the caller saw or passed in.
        const OpenFailure& failure = attempt.reported.front();
        // The cause is the code of the error the caller gets.
        QCOMPARE(attempt.code, std::optional<ErrorCode>(cause));
        QCOMPARE(failure.code, cause);
        // A local path needs no translation, so both fields hold the path as given and no prefix
        // is involved.
        QCOMPARE(failure.dataSource, local(file));
        QCOMPARE(failure.localPath, local(file));
        QVERIFY(!failure.viaWinePrefix);
        // The detail is the error the caller gets.
        QCOMPARE(failure.detail, *attempt.error);
        // The message must not reveal the password. An empty one is left out because find locates
        // an empty string at position 0, so the check would fail.
        if (!password.isEmpty())
            QVERIFY(failure.detail.find(password.toStdString()) == std::string::npos);
        // For a missing file the lookup stops at the folder and names the file. For the other
        // causes the whole path was reached and nothing is missing.
        if (cause == ErrorCode::FileMissing) {
            QCOMPARE(failure.stop.reached, local(path(QStringLiteral("causes"))));
            QCOMPARE(failure.stop.missing, std::string("rova.mdb"));
        } else {
            QCOMPARE(failure.stop.reached, local(file));
            QCOMPARE(failure.stop.missing, std::string());
        }
    }

    // One changed header field each: the cause the open decides is the code of the error it
    // raises, and the connection reports that same code, for the reader's open and the
    // connection's alike. An impossible creation date is damage, never a password.
    void headerCauses_data() {
        QTest::addColumn<int>("index");
        const auto& cases = testsupport::headerCases();
        // The row carries only the index; headerCauses looks the case up again in the same list.
        for (std::size_t i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << int(i);
    }

    void headerCauses() {
        QFETCH(int, index);
        const testsupport::HeaderCase& c = testsupport::headerCases()[std::size_t(index)];
        QByteArray bytes =
            testsupport::readWholeFile(testsupport::fixturePath(QString::fromLatin1(c.fixture)));
        // Alters the bytes in memory; the fixture on disk is only read.
        c.change(bytes);
        const QString file = path(QStringLiteral("header/rova.mdb"));
        QVERIFY(testsupport::writeWholeFile(file, bytes));
        testsupport::UnchangedFixtures files;
        files.watch(file);

        // Stays empty when the open succeeds, which is what a case without a cause expects.
        std::optional<ErrorCode> opened;
        try {
            // The returned database is dropped at once, before the connection opens the same file.
            data::jet::openJetDatabase(local(file), c.password);
        } catch (const DataError& e) {
            opened = e.code();
        }
        QCOMPARE(opened, c.cause);

        const Attempt attempt = attemptOpen(buildConnectionString(c.password, local(file)));
        QCOMPARE(attempt.code, c.cause);
        QCOMPARE(attempt.reported.size(), c.cause ? std::size_t{1} : std::size_t{0});
        // A case that should open has no report and no cause, so the two lines below would read
        // from nothing.
        if (!c.cause) return;
        QCOMPARE(attempt.reported.front().code, *c.cause);
        QCOMPARE(attempt.reported.front().detail, *attempt.error);
    }

    // The built-in path under a Wine prefix: the Windows path, the local one, and where the
    // case-blind lookup stopped.
    void lookupUnderThePrefix_data() {
        QTest::addColumn<QString>("made");     // folder made under the prefix; empty: none
        QTest::addColumn<QString>("reached");  // relative to the prefix's parent
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("reachedIsFolder");
        // Nothing is made, so even the wine folder is missing and the lookup stops in its parent.
        QTest::newRow("no prefix") << ""
                                   << ""
                                   << "wine" << true;
        QTest::newRow("no drive_c") << "wine"
                                    << "wine"
                                    << "drive_c" << true;
        QTest::newRow("no program files") << "wine/drive_c"
                                          << "wine/drive_c"
                                          << "program files" << true;
        QTest::newRow("no zelt folder") << "wine/drive_c/Program Files"
                                        << "wine/drive_c/Program Files"
                                        << "zelt" << true;
        // These folders match the Windows path despite their capitals, and the reached path keeps
        // the spelling found on disk.
        QTest::newRow("no file") << "wine/drive_c/PROGRAM FILES/Zelt/Data"
                                 << "wine/drive_c/PROGRAM FILES/Zelt/Data"
                                 << "rova.mdb" << true;
        // Here data is made as a file. The lookup gets as far as it but cannot go on to rova.mdb.
        QTest::newRow("data is a file") << "wine/drive_c/Program Files/zelt/data"
                                        << "wine/drive_c/Program Files/zelt/data"
                                        << "rova.mdb" << false;
    }

    void lookupUnderThePrefix() {
        QFETCH(QString, made);
        QFETCH(QString, reached);
        QFETCH(QString, missing);
        QFETCH(bool, reachedIsFolder);
        // A fresh folder for each row, so that nothing made by an earlier row can be found.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        if (!made.isEmpty()) {
            // The flag steers the setup as well as the expectation: false makes the last name a
            // file.
            if (reachedIsFolder) {
                QVERIFY(QDir(root.path()).mkpath(made));
            } else {
                QVERIFY(testsupport::writeWholeFile(root.filePath(made), "not a folder"));
            }
        }
        // Set before the open and named even when no such folder was made. It stays changed after
        // this test, until cleanupTestCase restores it.
        qputenv("WINEPREFIX", QFile::encodeName(root.filePath(QStringLiteral("wine"))));
        const Attempt attempt = attemptOpen(buildConnectionString(kClubPassword));
        QVERIFY(attempt.error);
        QCOMPARE(attempt.reported.size(), std::size_t{1});
        const OpenFailure& failure = attempt.reported.front();
        QCOMPARE(failure.code, ErrorCode::FileMissing);
        QCOMPARE(failure.dataSource, std::string(builtInDataSource));
        QVERIFY(failure.viaWinePrefix);
        // Resolved while the same prefix is still set. The next check ties the result to that
        // prefix: rfind from position 0 can match only at the very start.
        QCOMPARE(failure.localPath, resolveWindowsPath(std::string(builtInDataSource)));
        QVERIFY(failure.localPath.rfind(local(root.filePath(QStringLiteral("wine/"))), 0) == 0);
        // An empty value stands for the temporary folder itself.
        QCOMPARE(failure.stop.reached,
                 local(reached.isEmpty() ? root.path() : root.filePath(reached)));
        QCOMPARE(failure.stop.missing, local(missing));
        QCOMPARE(failure.stop.reachedIsFolder, reachedIsFolder);
    }

    // A refused string is reported with its own text before any file is looked at.
    void refusedStringIsReported() {
        const Attempt attempt = attemptOpen("Provider=SQLOLEDB;Data Source=/x.mdb");
        QVERIFY(attempt.error);
        QCOMPARE(attempt.reported.size(), std::size_t{1});
        QCOMPARE(attempt.reported.front().code, ErrorCode::UnsupportedProvider);
        QVERIFY(data::errors::refusesConnectionString(attempt.reported.front().code));
        QCOMPARE(attempt.reported.front().detail, *attempt.error);
        // The source stays empty although the string names /x.mdb, because the string was refused
        // as a whole.
        QCOMPARE(attempt.reported.front().dataSource, std::string());
    }

    // Each failed open is reported once; a successful one, or an open connection, not at all;
    // a handler that throws changes nothing for the caller.
    void eachFailureIsReportedOnce() {
        const QString file = path(QStringLiteral("later/rova.mdb"));
        // The first two opens need the file absent; it is written later at the same path.
        QFile::remove(file);
        int reports = 0;
        TADOConnection connection;
        connection.setOpenFailureHandler([&reports](const OpenFailure&) {
            // Counted before the throw, so the exception cannot hide a report.
            ++reports;
            throw std::runtime_error("handler failed");
        });
        connection.setConnectionString(buildConnectionString(kClubPassword, local(file)));
        // The caller must get the DataError, not the handler's runtime_error.
        QVERIFY_THROWS_EXCEPTION(DataError, connection.open());
        QVERIFY_THROWS_EXCEPTION(DataError, connection.open());
        QCOMPARE(reports, 2);
        QVERIFY(testsupport::writeWholeFile(file, club_));
        testsupport::UnchangedFixtures files;
        files.watch(file);
        // The connection recovers from its failures once the file exists. The second call finds it
        // open and must neither throw nor report.
        connection.open();
        connection.open();
        QVERIFY(connection.connected());
        QCOMPARE(reports, 2);
    }

    void lookupStops_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("reachedIsFolder");
        // The flag is true although the path ends in a file: it turns false only where a file
        // blocks a further name, as in "file in the way".
        QTest::newRow("whole path exists") << "stops/a/file"
                                           << "stops/a/file"
                                           << "" << true;
        QTest::newRow("folder exists") << "stops/a"
                                       << "stops/a"
                                       << "" << true;
        QTest::newRow("file missing") << "stops/a/other"
                                      << "stops/a"
                                      << "other" << true;
        // Only the first name not found is given, so c and d do not appear.
        QTest::newRow("folder missing") << "stops/b/c/d"
                                        << "stops"
                                        << "b" << true;
        QTest::newRow("file in the way") << "stops/a/file/x"
                                         << "stops/a/file"
                                         << "x" << false;
        // Empty parts between slashes are skipped, and the reached path comes back with single
        // ones.
        QTest::newRow("doubled slashes") << "stops//a//other"
                                         << "stops/a"
                                         << "other" << true;
    }

    void lookupStops() {
        QFETCH(QString, relative);
        QFETCH(QString, reached);
        QFETCH(QString, missing);
        QFETCH(bool, reachedIsFolder);
        QVERIFY(testsupport::writeWholeFile(path(QStringLiteral("stops/a/file")), "x"));
        const PathStop stop = whereLookupStops(local(path(relative)));
        QCOMPARE(QString::fromStdString(stop.reached), path(reached));
        QCOMPARE(QString::fromStdString(stop.missing), missing);
        QCOMPARE(stop.reachedIsFolder, reachedIsFolder);
    }

    void lookupStopsAtTheRoot() {
        const PathStop stop = whereLookupStops("/no such folder here/x");
        // The root is given as a slash, not as an empty string, when the first name is already
        // missing.
        QCOMPARE(stop.reached, std::string("/"));
        QCOMPARE(stop.missing, std::string("no such folder here"));
    }
};

QTEST_GUILESS_MAIN(TestOpenFailure)
#include "tst_openfailure.moc"
