// Opening the race database through the built-in connection string: the Wine C: drive, the
// password right, wrong, missing or not needed, and error texts that never reveal it.
#include <QtTest>

#include "data/errors/DataError.h"
#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/TADOConnection.h"
#include "support/FixturePasswords.h"
#include "support/UnchangedFixtures.h"

using namespace data;
using data::errors::DataError;
using namespace data::connection;
using namespace data::values;
using testsupport::kClubPassword;

// Drives TADOConnection against fixture copies placed inside a temporary Wine prefix, so that the
// built-in connection string leads to a file these tests control. initTestCase points WINEPREFIX
// at that prefix before the test slots run, and cleanupTestCase puts the environment back. The
// slots share one database path, so a slot that cares whether the file is there calls install or
// uninstall first instead of relying on what ran before. After each slot, and after each row of a
// table, cleanup has fixtures_ check its copies, so an open that altered a database fails the test
// that caused it.
class TestConnection : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void password_data();
    void password();
    void missingFile_data();
    void missingFile();
    void smuggledDataSourceIsNotOpened();
    void fileAppearingLaterIsOpened();
    void closeIsHarmless();
    void rejectedStringTouchesNothing_data();
    void rejectedStringTouchesNothing();
    void directUnixPath();
    // Borrows the table of password(), so checking a password after the tables are read must give
    // the same verdict as open() for the same file and password.
    void passwordCheckedLater_data() { password_data(); }
    void passwordCheckedLater();
    void passwordCheckedLaterOnlyForTheSameFile();
    void nothingOpensBeforePasswordThatOpenRefuses();

  private:
    QTemporaryDir prefix_;
    testsupport::UnchangedFixtures fixtures_;
    QByteArray oldPrefix_;
    // An unset variable and an empty one both read back as empty bytes, so this flag decides
    // whether cleanupTestCase restores the old value or unsets the variable.
    bool hadPrefix_ = false;
    // The built-in string spells these folders in lower case, so on a case-sensitive file system
    // an open through it succeeds here only if the components are matched without regard to case.
    QString dataDir() const { return prefix_.path() + "/drive_c/Program Files/Zelt/Data"; }
    QString databasePath() const { return dataDir() + "/rova.mdb"; }
    // Puts a copy of a fixture where the built-in string looks for the database.
    void install(const QString& fixture);
    // Removes the copy, once it is checked unchanged.
    void uninstall();
};

void TestConnection::install(const QString& fixture) {
    QVERIFY(fixtures_.copy(fixture, databasePath()));
}

void TestConnection::uninstall() {
    // The copy is released before it is deleted because it can only be compared while it still
    // exists.
    fixtures_.release(databasePath());
    // QFile::remove returns false when there is no file, and the result is ignored, so a slot can
    // ask for an absent database without knowing whether one was installed.
    QFile::remove(databasePath());
}

void TestConnection::initTestCase() {
    QVERIFY(prefix_.isValid());
    QVERIFY(QDir().mkpath(dataDir()));
    // The old state has to be read before qputenv replaces it below.
    hadPrefix_ = qEnvironmentVariableIsSet("WINEPREFIX");
    oldPrefix_ = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", prefix_.path().toLocal8Bit());
}

void TestConnection::cleanupTestCase() {
    if (hadPrefix_)
        qputenv("WINEPREFIX", oldPrefix_);
    else
        qunsetenv("WINEPREFIX");
}

void TestConnection::cleanup() { fixtures_.check(); }

void TestConnection::password_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("club, right password") << "club.mdb" << kClubPassword << true;
    QTest::newRow("club, wrong password") << "club.mdb" << testsupport::kWrongClubPassword << false;
    // Passwords are compared with regard to case. The row relies on the club password holding at
    // least one lower-case letter, as otherwise toUpper() would give the right password.
    QTest::newRow("club, password in another case")
        << "club.mdb" << QString(kClubPassword).toUpper() << false;
    QTest::newRow("club, password with a trailing space")
        << "club.mdb" << QString(kClubPassword) + " " << false;
    // Fails if only the leading characters of the given password were compared.
    QTest::newRow("club, right password inside a longer one")
        << "club.mdb" << QString(kClubPassword) + "1" << false;
    QTest::newRow("club, no password") << "club.mdb"
                                       << "" << false;
    QTest::newRow("club, special characters") << "club.mdb"
                                              << "p;w\"d=1 x" << false;
    // The semicolon and equals signs force the value into quotes, so this whole text is one wrong
    // password. Left unquoted, it would add a second password key, and since the last repeated key
    // wins, the file would open.
    QTest::newRow("club, password smuggling another password")
        << "club.mdb" << QString("x;Jet OLEDB:Database Password=") + kClubPassword << false;
    // Passwords that are words of the error texts themselves.
    QTest::newRow("club, password is a word of the message") << "club.mdb"
                                                             << "密码" << false;
    QTest::newRow("club, password is another word") << "club.mdb"
                                                    << "数据库" << false;
    QTest::newRow("club, password is one character") << "club.mdb"
                                                     << "错" << false;
    QTest::newRow("no-password file, no password") << "club-nopass.mdb"
                                                   << "" << true;
    // A database without a password ignores whatever password it is given, so this row and the
    // next expect success.
    QTest::newRow("no-password file, any password") << "club-nopass.mdb" << kClubPassword << true;
    QTest::newRow("no-password file, special characters") << "club-nopass.mdb"
                                                          << "p;w\"d=1 x" << true;
}

void TestConnection::password() {
    QFETCH(QString, fixture);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    install(fixture);
    TADOConnection connection;
    const std::string text = buildConnectionString(password.toStdString());
    connection.setConnectionString(text);
    // The text comes back exactly as it was set, and setting it opens nothing.
    QCOMPARE(connection.connectionString(), text);
    QVERIFY(!connection.connected());
    try {
        connection.open();
        QVERIFY(opens);
        QVERIFY(connection.connected());
        // Finding a table shows that the catalogue was really read, not just that the connected
        // flag was set.
        QVERIFY(connection.tables().findTable("handp") != nullptr);
    } catch (const DataError& e) {
        // If a row that should open lands here, the text of the error is printed with the failure.
        QVERIFY2(!opens, e.what());
        QVERIFY(!connection.connected());
        const std::string message = e.what();
        QVERIFY(!message.empty());
        // An empty password has to be skipped because find("") matches at position 0 of any
        // string. With the password 错, a message containing that single character anywhere fails.
        if (!password.isEmpty()) QVERIFY(message.find(password.toStdString()) == std::string::npos);
        // The right password may not appear either when a different one was tried, for example in
        // the row that embeds it in a longer text. The two key names checked next would show that
        // part of the connection string was echoed.
        QVERIFY(message.find(kClubPassword) == std::string::npos);
        QVERIFY(message.find("Password") == std::string::npos);
        QVERIFY(message.find("Data Source") == std::string::npos);
    }
}

void TestConnection::missingFile_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("club password") << kClubPassword;
    QTest::newRow("password is a word of the message") << "文件";
    // This password equals a natural wording of the error, so the message cannot contain that
    // wording here. That is why missingFile() checks for absence instead of comparing an exact
    // text.
    QTest::newRow("password is the whole message") << "数据库文件不存在";
}

void TestConnection::missingFile() {
    QFETCH(QString, password);
    uninstall();
    TADOConnection connection;
    connection.setConnectionString(buildConnectionString(password.toStdString()));
    try {
        connection.open();
        QFAIL("opened a missing file");
    } catch (const DataError& e) {
        const std::string message = e.what();
        QVERIFY(!message.empty());
        QVERIFY2(message.find(password.toStdString()) == std::string::npos, e.what());
    }
    QVERIFY(!connection.connected());
    // After a failed open, tables() throws instead of returning an empty list.
    QVERIFY_THROWS_EXCEPTION(DataError, connection.tables());
    // Opening must not create the database it failed to find.
    QVERIFY(!QFileInfo::exists(databasePath()));
}

void TestConnection::smuggledDataSourceIsNotOpened() {
    // Only the database at the built-in path may be opened; a copy elsewhere that any password
    // opens must stay untouched however the password is written.
    uninstall();
    QTemporaryDir elsewhere;
    const QString other = elsewhere.path() + "/other.mdb";
    QVERIFY(fixtures_.copy("club-nopass.mdb", other));
    // The attempts try a bare separator, a closing quote of either kind, and a leading empty
    // quoted value. A value with double quotes only gets wrapped in single quotes and the reverse,
    // so none of these ends the password early.
    const QString attempts[] = {
        "x;Data Source=" + other,
        "x\";Data Source=" + other + ";",
        "x';Data Source=" + other + ";'",
        "'';Data Source=" + other,
        "\"\";Data Source=\"" + other + "\"",
    };
    for (const QString& password : attempts) {
        TADOConnection connection;
        connection.setConnectionString(buildConnectionString(password.toStdString()));
        // With the built-in file removed, the only way to succeed would be to open the other copy,
        // so an error is the proof that the data source was not replaced.
        QVERIFY_THROWS_EXCEPTION(DataError, connection.open());
        QVERIFY2(!connection.connected(), qPrintable(password));
    }
    // Released here because the temporary directory is deleted when the slot returns, which is
    // before cleanup() runs.
    QVERIFY(fixtures_.release(other));
}

void TestConnection::fileAppearingLaterIsOpened() {
    uninstall();
    TADOConnection connection;
    connection.setConnectionString(buildConnectionString(kClubPassword));
    // The failed open keeps the connection string and leaves the object usable. The file is looked
    // for again at each open, so the same connection succeeds once the copy is in place.
    QVERIFY_THROWS_EXCEPTION(DataError, connection.open());
    install("club.mdb");
    connection.open();
    QVERIFY(connection.connected());
    connection.open();  // opening an open connection keeps it
    QVERIFY(connection.connected());
}

void TestConnection::closeIsHarmless() {
    install("club.mdb");
    TADOConnection connection;
    // Closing is allowed before a string is set, and twice in a row.
    connection.close();
    connection.close();
    QVERIFY(!connection.connected());
    connection.setConnectionString(buildConnectionString(kClubPassword));
    connection.open();
    connection.close();
    QVERIFY(!connection.connected());
    connection.close();
    QVERIFY_THROWS_EXCEPTION(DataError, connection.tables());
    // close() keeps the connection string, so reopening needs no new one.
    connection.open();
    QVERIFY(connection.connected());
    QCOMPARE(connection.tables().tableNames().size(), std::size_t{7});
}

void TestConnection::rejectedStringTouchesNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // This tail names the installed file and its right password, so the refusal in the first three
    // rows can come only from the text put in front of it.
    const QString tail =
        ";Data Source=c:\\program files\\zelt\\data\\rova.mdb;"
        "Jet OLEDB:Database Password=" +
        QString(kClubPassword);
    QTest::newRow("other provider") << "Provider=SQLOLEDB" + tail << "不支持的数据提供程序";
    QTest::newRow("other engine type")
        << "Jet OLEDB:Engine Type=6" + tail << "不支持的数据库引擎类型";
    // The quote opened before the provider name is not closed, so the value swallows the rest of
    // the text and the string cannot be split.
    QTest::newRow("malformed") << "Provider=\"Microsoft.Jet.OLEDB.4.0" + tail
                               << "连接字符串格式错误";
    // An empty string is not malformed: it holds no pairs, and so fails for want of a data source.
    QTest::newRow("empty") << ""
                           << "连接字符串没有指定数据库文件";
}

void TestConnection::rejectedStringTouchesNothing() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    // A file that would open is in place, so a missing database cannot be the reason for the
    // error.
    install("club.mdb");
    TADOConnection connection;
    connection.setConnectionString(text.toStdString());
    try {
        connection.open();
        QFAIL("opened");
    } catch (const DataError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QVERIFY(!connection.connected());
}

void TestConnection::directUnixPath() {
    TADOConnection connection;
    // An absolute Unix path is used as it stands, so this slot depends neither on the Wine prefix
    // nor on what install or uninstall did before.
    connection.setConnectionString(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + fixtures_.path("club.mdb").toStdString() +
        ";Mode=Read;Jet OLEDB:Database Password=" + kClubPassword + ";Jet OLEDB:Engine Type=5");
    connection.open();
    QVERIFY(connection.tables().findTable("GSRESULT") != nullptr);
}

// Opened before its password, a connection reads its tables, makes nothing beside them, and
// then keeps them only when the password opens the database as open() would let it.
void TestConnection::passwordCheckedLater() {
    QFETCH(QString, fixture);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    install(fixture);
    TADOConnection connection;
    // The string carries an empty password even for club.mdb, which open() would refuse with it.
    // Success here means only that the tables can be read, not that access is granted.
    QVERIFY(connection.openBeforePassword(buildConnectionString("")));
    QVERIFY(connection.awaitingPassword());
    QVERIFY(connection.connected());
    QVERIFY(connection.tables().findTable("handp") != nullptr);
    // Until the password is confirmed, tables() answers but files() throws.
    QVERIFY_THROWS_EXCEPTION(DataError, connection.files());
    const std::string text = buildConnectionString(password.toStdString());
    // A wrong password makes confirmPassword return false and close the connection by itself. In
    // both outcomes the waiting state ends.
    QCOMPARE(connection.confirmPassword(text), opens);
    QVERIFY(!connection.awaitingPassword());
    QCOMPARE(connection.connected(), opens);
    if (opens) {
        // Confirming replaces the string with the empty password by the one that was accepted.
        QCOMPARE(connection.connectionString(), text);
        QCOMPARE(connection.files().size(), std::size_t{1});
        QVERIFY(connection.tables().findTable("handp") != nullptr);
    } else {
        QVERIFY_THROWS_EXCEPTION(DataError, connection.tables());
        // On a closed connection files() is empty, whereas tables() throws and files() itself
        // throws while a password is awaited.
        QVERIFY(connection.files().empty());
    }
    QVERIFY(!connection.confirmPassword(text));  // nothing left to confirm
}

void TestConnection::passwordCheckedLaterOnlyForTheSameFile() {
    install("club-nopass.mdb");
    TADOConnection connection;
    QVERIFY(connection.openBeforePassword(buildConnectionString("")));
    // This file needs no password either, so the refusal below can come only from its path
    // differing from the one already opened.
    const std::string other = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                              fixtures_.path("club-nopass.mdb").toStdString() +
                              ";Mode=Read;Jet OLEDB:Database Password=;Jet OLEDB:Engine Type=5";
    QVERIFY(!connection.confirmPassword(other));
    QVERIFY(!connection.connected());
    // A refused confirmation drops the connection, so each further case has to open it again.
    QVERIFY(connection.openBeforePassword(buildConnectionString("")));
    // An unsupported provider is reported as false, not as an exception, even though the data
    // source is the opened one.
    QVERIFY(
        !connection.confirmPassword("Provider=SQLOLEDB;Data Source=c:\\program "
                                    "files\\zelt\\data\\rova.mdb"));
    QVERIFY(!connection.connected());
    // open() never leaves a connection whose password is unchecked.
    QVERIFY(connection.openBeforePassword(buildConnectionString("")));
    connection.setConnectionString(buildConnectionString(kClubPassword));
    // open() on a waiting connection settles the password check itself, after which files() can be
    // used.
    connection.open();
    QVERIFY(!connection.awaitingPassword());
    QCOMPARE(connection.files().size(), std::size_t{1});
}

void TestConnection::nothingOpensBeforePasswordThatOpenRefuses() {
    uninstall();
    int reported = 0;
    TADOConnection connection;
    // The lambda keeps a reference to reported, which is declared before the connection and
    // therefore outlives it.
    connection.setOpenFailureHandler([&reported](const OpenFailure&) { ++reported; });
    // Fails because the file is absent, the next call because of the provider. Both return false
    // where open() would throw.
    QVERIFY(!connection.openBeforePassword(buildConnectionString(kClubPassword)));
    QVERIFY(!connection.openBeforePassword("Provider=SQLOLEDB"));
    QVERIFY(!connection.connected());
    QVERIFY(!connection.awaitingPassword());
    QCOMPARE(reported, 0);  // the handler hears only of open()'s failures
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
