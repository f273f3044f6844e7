// Connection strings: splitting by the OLE DB rules, the options a Jet open uses, quoting, and
// the built-in string of the race database.
#include <QtTest>

#include "data/connection/ConnectionString.h"
#include "data/errors/DataError.h"
#include "data/connection/BuiltInConnectionString.h"
#include "support/FixturePasswords.h"

using namespace data;
using data::errors::DataError;
using namespace data::connection;
using testsupport::kClubPassword;

// Follows a password into a connection string and out again. quoteConnectionValue and
// buildConnectionString do the writing, splitConnectionString cuts a text into ordered pairs, and
// parseConnectionString turns a text into the options for an open. The table-driven slots first
// pin down each function alone, then passwordRoundTrip and the last slot join writing and reading
// to show that a password cannot spill into other keys. Errors are compared by their exact text,
// which also shows that nothing of the input is echoed. The slots share no state and can run in
// any order.
class TestConnectionString : public QObject {
    Q_OBJECT
  private slots:
    void split_data();
    void split();
    void malformed_data();
    void malformed();
    void options_data();
    void options();
    void rejected_data();
    void rejected();
    void quoting_data();
    void quoting();
    void builtInStringForPlainPassword_data();
    void builtInStringForPlainPassword();
    void passwordRoundTrip_data();
    void passwordRoundTrip();
    void smuggledPartsStayInsideThePassword();
};

namespace {

// The pairs as "key|value" lines, for comparing in one string.
QString render(const std::vector<ConnectionPair>& pairs) {
    // Flattening the pairs keeps their order and shows both sides in full when a comparison fails.
    QStringList lines;
    for (const ConnectionPair& p : pairs)
        lines << QString::fromStdString(p.key) + "|" + QString::fromStdString(p.value);
    return lines.join('\n');
}

// Stops right after the equals sign of the password key, so a test appends the password and then
// the engine type. The complete string has nine pairs, with the password as the eighth.
const char* const kPlainPrefix =
    "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;"
    "Data Source=c:\\program files\\zelt\\data\\rova.mdb;Mode=Read;Extended Properties=\"\";"
    "Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=";

}  // namespace

void TestConnectionString::split_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "a=1;b=2"
                           << "a|1\nb|2";
    // Keys lose their outer spaces and become lower case, while the value Read keeps its case.
    QTest::newRow("keys trimmed and folded") << "  Data Source =x; MODE=Read"
                                             << "data source|x\nmode|Read";
    // Only the outer spaces of an unquoted value go; the two between x and y stay.
    QTest::newRow("unquoted value trimmed") << "a=  x y  ;b=2"
                                            << "a|x y\nb|2";
    // A key with nothing after its equals sign is kept with an empty value, unlike the empty pairs
    // in the next row, which vanish.
    QTest::newRow("empty value") << "a=;b="
                                 << "a|\nb|";
    QTest::newRow("empty pairs skipped") << ";;a=1;;;b=2;"
                                         << "a|1\nb|2";
    QTest::newRow("double-quoted") << "a=\"x;y=z\";b=2"
                                   << "a|x;y=z\nb|2";
    // Inside single quotes, both the semicolon and a double quote are ordinary characters.
    QTest::newRow("single-quoted") << "a='x;\"y'"
                                   << "a|x;\"y";
    // Within a quoted value, two of the same quote stand for one, so the value is p, a quote and
    // q.
    QTest::newRow("doubled double quote") << "a=\"p\"\"q\""
                                          << "a|p\"q";
    QTest::newRow("doubled single quote") << "a='p''q'"
                                          << "a|p'q";
    // Spaces inside the quotes belong to the value, and those between the closing quote and the
    // separator are dropped.
    QTest::newRow("quoted keeps spaces") << "a=\"  x  \"  ;b=1"
                                         << "a|  x  \nb|1";
    QTest::newRow("empty quoted") << "Extended Properties=\"\""
                                  << "extended properties|";
    // A quote has a meaning only as the first character of a value; later on it is plain text.
    QTest::newRow("quote inside unquoted") << "a=p\"q"
                                           << "a|p\"q";
    // The first equals sign ends the key, and later ones are part of the value.
    QTest::newRow("equals inside value") << "a=x=y"
                                         << "a|x=y";
    // A doubled equals sign in a key stands for one literal sign, so the key is a=b and the next
    // single sign starts the value 1.
    QTest::newRow("doubled equals in key") << "a==b=1"
                                           << "a=b|1";
    // Splitting does not merge repeated keys. Choosing the last one is left to
    // parseConnectionString.
    QTest::newRow("repeated key kept in order") << "a=1;A=2"
                                                << "a|1\na|2";
    QTest::newRow("chinese value") << "a=鸽子"
                                   << "a|鸽子";
}

void TestConnectionString::split() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(render(splitConnectionString(text.toStdString())), expected);
}

void TestConnectionString::malformed_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("no equals") << "Provider";
    // The separator comes before any equals sign, so abc is an incomplete pair even though a valid
    // one follows.
    QTest::newRow("no equals before separator") << "abc;def=1";
    QTest::newRow("empty key") << "=1";
    QTest::newRow("unterminated quote") << "a=\"secret";
    // After a closing quote only spaces may come before the next separator.
    QTest::newRow("text after closing quote") << "a=\"x\"y;b=1";
}

void TestConnectionString::malformed() {
    QFETCH(QString, text);
    try {
        splitConnectionString(text.toStdString());
        QFAIL("no error");
    } catch (const DataError& e) {
        // One fixed text serves the different mistakes, so the word from the unterminated row
        // cannot leak into it.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("连接字符串格式错误"));
    }
}

void TestConnectionString::options_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("mode");
    QTest::newRow("built-in parts")
        << QString(kPlainPrefix) + kClubPassword + ";Jet OLEDB:Engine Type=5"
        << "c:\\program files\\zelt\\data\\rova.mdb" << kClubPassword << "Read";
    // The provider name is matched without regard to case, just like the keys.
    QTest::newRow("keys in any case")
        << "PROVIDER=microsoft.jet.oledb.4.0;data source=x.mdb;JET OLEDB:DATABASE PASSWORD=pw"
        << "x.mdb"
        << "pw"
        << "";
    // The second data source differs in case from the first but folds to the same key, so b.mdb
    // and 2 replace a.mdb and 1.
    QTest::newRow("last repeated key wins")
        << "Data Source=a.mdb;Jet OLEDB:Database Password=1;data source=b.mdb;"
           "Jet OLEDB:Database Password=2"
        << "b.mdb"
        << "2"
        << "";
    QTest::newRow("other keys ignored")
        << "User ID=Admin;Persist Security Info=False;Data Source=d.mdb;Locale Identifier=2052"
        << "d.mdb"
        << ""
        << "";
    // Several modes may be joined with a bar. The option keeps the text as written, without
    // reducing it to a number.
    QTest::newRow("no provider means the component's own")
        << "Data Source=d.mdb;Mode=Share Deny None|Read"
        << "d.mdb"
        << ""
        << "Share Deny None|Read";
    // A mode may also be given as a number.
    QTest::newRow("numeric mode") << "Data Source=d.mdb;Mode=16"
                                  << "d.mdb"
                                  << ""
                                  << "16";
    // The text in quotes looks like a second data source but stays part of the password, so d.mdb
    // remains the file.
    QTest::newRow("quoted password")
        << "Data Source=d.mdb;Jet OLEDB:Database Password='a;Data Source=e.mdb'"
        << "d.mdb"
        << "a;Data Source=e.mdb"
        << "";
}

void TestConnectionString::options() {
    QFETCH(QString, text);
    const ConnectionOptions o = parseConnectionString(text.toStdString());
    // QTEST fetches the named column itself, so the three expected values need no QFETCH.
    QTEST(QString::fromStdString(o.dataSource), "dataSource");
    QTEST(QString::fromStdString(o.password), "password");
    QTEST(QString::fromStdString(o.mode), "mode");
}

void TestConnectionString::rejected_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A named provider has to be the supported one, although leaving the key out is accepted.
    QTest::newRow("other provider") << "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=d.mdb"
                                    << "不支持的数据提供程序";
    QTest::newRow("older jet provider") << "Provider=Microsoft.Jet.OLEDB.3.51;Data Source=d.mdb"
                                        << "不支持的数据提供程序";
    QTest::newRow("engine type 4") << "Data Source=d.mdb;Jet OLEDB:Engine Type=4"
                                   << "不支持的数据库引擎类型";
    // An engine type that is not a number gets the same refusal as an unsupported number.
    QTest::newRow("engine type text") << "Data Source=d.mdb;Jet OLEDB:Engine Type=five"
                                      << "不支持的数据库引擎类型";
    QTest::newRow("unknown mode") << "Data Source=d.mdb;Mode=Sometimes"
                                  << "连接字符串的访问模式无效";
    QTest::newRow("no data source") << "Provider=Microsoft.Jet.OLEDB.4.0"
                                    << "连接字符串没有指定数据库文件";
    QTest::newRow("empty string") << ""
                                  << "连接字符串没有指定数据库文件";
    // The quote is not closed, so the password is being read when the error arises; the fixed
    // message keeps it out.
    QTest::newRow("malformed, secret not echoed")
        << QString("Data Source=d.mdb;Jet OLEDB:Database Password=\"") + kClubPassword
        << "连接字符串格式错误";
}

void TestConnectionString::rejected() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        parseConnectionString(text.toStdString());
        QFAIL("no error");
    } catch (const DataError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void TestConnectionString::quoting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << kClubPassword << kClubPassword;
    QTest::newRow("empty") << ""
                           << "";
    // A space needs quotes only at either end of a value, where an unquoted one would be trimmed.
    QTest::newRow("inner space") << "a b"
                                 << "a b";
    QTest::newRow("chinese") << "鸽子"
                             << "鸽子";
    QTest::newRow("semicolon") << "a;b"
                               << "\"a;b\"";
    QTest::newRow("equals") << "a=b"
                            << "\"a=b\"";
    QTest::newRow("single quote") << "it's"
                                  << "\"it's\"";
    // The kind of quote absent from the value is used, so nothing inside has to be doubled.
    QTest::newRow("double quote") << "a\"b"
                                  << "'a\"b'";
    // With both kinds present, double quotes surround the value and the inner one is doubled:
    // a"b'c becomes "a""b'c".
    QTest::newRow("both quotes") << "a\"b'c"
                                 << "\"a\"\"b'c\"";
    QTest::newRow("leading space") << " x"
                                   << "\" x\"";
    QTest::newRow("trailing space") << "x "
                                    << "\"x \"";
    // Tabs at the end count as space that trimming would remove.
    QTest::newRow("trailing tab") << "x\t"
                                  << "\"x\t\"";
}

void TestConnectionString::quoting() {
    QFETCH(QString, value);
    QTEST(QString::fromStdString(quoteConnectionValue(value.toStdString())), "quoted");
}

void TestConnectionString::builtInStringForPlainPassword_data() {
    QTest::addColumn<QString>("password");
    // The passwords in this table need no quotes, so the expected string is simple concatenation.
    // The empty one leaves nothing between the equals sign and the next separator.
    QTest::newRow("club password") << kClubPassword;
    QTest::newRow("no password") << "";
    QTest::newRow("inner space") << "my pass";
}

void TestConnectionString::builtInStringForPlainPassword() {
    QFETCH(QString, password);
    const std::string expected =
        std::string(kPlainPrefix) + password.toStdString() + ";Jet OLEDB:Engine Type=5";
    QCOMPARE(buildConnectionString(password.toStdString()), expected);
}

void TestConnectionString::passwordRoundTrip_data() {
    QTest::addColumn<QString>("password");
    // Holds a double quote but no single one, so it travels in single quotes. The next row holds
    // both and travels as "a'b""c;".
    QTest::newRow("everything at once") << "p;w\"d=1 x";
    QTest::newRow("both quotes") << "a'b\"c;";
    QTest::newRow("spaces around") << "  pw  ";
    QTest::newRow("only quotes") << "\"\"''";
    // Bare equals signs are a useful case because doubling them has a meaning in keys, and the
    // value must come back with both.
    QTest::newRow("doubled equals") << "==";
    QTest::newRow("chinese with separator") << "鸽;子";
}

void TestConnectionString::passwordRoundTrip() {
    QFETCH(QString, password);
    // Building and parsing must be exact inverses for the password. The other options are checked
    // too, because a badly quoted password would show up in them.
    const ConnectionOptions o =
        parseConnectionString(buildConnectionString(password.toStdString()));
    QCOMPARE(QString::fromStdString(o.password), password);
    QCOMPARE(QString::fromStdString(o.dataSource),
             QStringLiteral("c:\\program files\\zelt\\data\\rova.mdb"));
    QCOMPARE(QString::fromStdString(o.engineType), QStringLiteral("5"));
    QCOMPARE(QString::fromStdString(o.mode), QStringLiteral("Read"));
}

void TestConnectionString::smuggledPartsStayInsideThePassword() {
    // Without quotes this password would add three pairs, giving twelve, and since the last key
    // wins it would change the file, the provider and the engine type.
    const std::string password =
        "x;Data Source=/tmp/other.mdb;Provider=Other;Jet OLEDB:Engine Type=4";
    const std::vector<ConnectionPair> pairs =
        splitConnectionString(buildConnectionString(password));
    // Nine is the count for any password that stays in its own value.
    QCOMPARE(pairs.size(), std::size_t{9});
    int dataSources = 0;
    for (const ConnectionPair& p : pairs) dataSources += p.key == "data source" ? 1 : 0;
    QCOMPARE(dataSources, 1);
    // Index 7 is the password's place in the built-in string, just before the engine type, and its
    // value must come back whole.
    QCOMPARE(pairs[7].key, std::string("jet oledb:database password"));
    QCOMPARE(pairs[7].value, password);
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
