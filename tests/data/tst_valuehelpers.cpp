// The small text helpers of the values: ASCII lower case, case folding as Jet compares names,
// UTF-8 encoding of code points, and the number a decimal value's text stands for.
#include <QtTest>

#include <string>

#include "data/values/CaseFold.h"
#include "data/values/Utf8.h"
#include "data/values/Value.h"

using namespace data::values;

// Qt Test runs every private slot as a test, except that a slot ending in _data is called first to
// fill the table for its namesake, which then runs once per row. Column names and types in
// addColumn must match the QFETCH lines, since they are looked up at run time. Texts travel as
// QByteArray, so comparisons are made byte by byte.
class TestValueHelpers : public QObject {
    Q_OBJECT
  private slots:
    void lowerAsciiTouchesOnlyCapitals();
    void foldCase_data();
    void foldCase();
    void equalsIgnoringCase_data();
    void equalsIgnoringCase();
    void utf8_data();
    void utf8();
    void decimalNumbers_data();
    void decimalNumbers();
};

void TestValueHelpers::lowerAsciiTouchesOnlyCapitals() {
    for (int b = 0; b < 256; ++b) {
        // From 128 on the cast gives a negative value where char is signed; the expected value is
        // then c itself, so no bit of a high byte may change.
        const char c = static_cast<char>(b);
        const char expected = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : c;
        QCOMPARE(lowerAscii(c), expected);
    }
    // Bytes of a UTF-8 capital stay as they are: "Ä" is not an ASCII letter.
    QCOMPARE(lowerAscii("Jet OLEDB:Engine Type \xC3\x84"),
             std::string("jet oledb:engine type \xC3\x84"));
    QCOMPARE(lowerAscii(""), std::string());
}

// The even pairs start at U+0100 (Ā, small letter U+0101) and the odd ones at U+0139 (Ĺ, small
// letter U+013A), so one parity rule cannot serve both. The sign × is U+00D7, in the midst of the
// Latin-1 capitals, where adding 0x20 would turn it into ÷.
void TestValueHelpers::foldCase_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("folded");
    const struct {
        const char* name;
        const char* text;
        const char* folded;
    } rows[] = {
        {"ascii", "Pigeon2.HostID", "pigeon2.hostid"},
        {"latin-1 capitals", "ÀÉÎÕÜÞ", "àéîõüþ"},
        {"multiplication sign is no letter", "×", "×"},
        {"latin extended, even pairs", "ĀĒŌ", "āēō"},
        {"latin extended, odd pairs", "ĹŇŹŽ", "ĺňźž"},
        {"dotted I and long s stay", "İſ", "İſ"},
        {"greek", "ΑΒΓΩ", "αβγω"},
        {"cyrillic", "ЖЯЁЂ", "жяёђ"},
        {"chinese is copied", "鸽主编号", "鸽主编号"},
        {"a lone continuation byte is copied", "A\x80Z", "a\x80z"},
        {"a cut two-byte sequence is copied", "X\xC3", "x\xC3"},
    };
    for (const auto& r : rows) QTest::newRow(r.name) << QByteArray(r.text) << QByteArray(r.folded);
}

void TestValueHelpers::foldCase() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, folded);
    // The qualified name is needed: inside this class, plain foldCase finds the slot and hides the
    // function under test.
    QCOMPARE(QByteArray::fromStdString(data::values::foldCase(text.toStdString())), folded);
}

void TestValueHelpers::equalsIgnoringCase_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << QByteArray("host") << QByteArray("host") << true;
    QTest::newRow("ascii case") << QByteArray("HostId") << QByteArray("hostID") << true;
    QTest::newRow("ascii differs") << QByteArray("host") << QByteArray("hose") << false;
    QTest::newRow("lengths differ") << QByteArray("host") << QByteArray("hosts") << false;
    // The small text ends in the ordinary σ, not the final form ς, because the capital Σ folds to
    // σ wherever it stands.
    QTest::newRow("greek case") << QByteArray("ΣΤΑΘΜΟΣ") << QByteArray("σταθμοσ") << true;
    QTest::newRow("chinese") << QByteArray("名次") << QByteArray("名次") << true;
    QTest::newRow("chinese differs") << QByteArray("名次") << QByteArray("分速") << false;
}

void TestValueHelpers::equalsIgnoringCase() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(data::values::equalsIgnoringCase(a.toStdString(), b.toStdString()), equal);
    // The swapped call checks symmetry, so "lengths differ" also runs with the longer text first.
    QCOMPARE(data::values::equalsIgnoringCase(b.toStdString(), a.toStdString()), equal);
}

// The rows stand on both sides of each change of length. For example 0x7FF is eleven one bits,
// split 5 and 6 into DF BF, and 0x800 needs a third byte.
void TestValueHelpers::utf8_data() {
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << 0x41u << QByteArray("A");
    // Built from a count and a character, because a C string would end at the NUL and give an
    // empty array.
    QTest::newRow("nul") << 0x0u << QByteArray(1, '\0');
    QTest::newRow("last one-byte") << 0x7Fu << QByteArray("\x7F");
    QTest::newRow("first two-byte") << 0x80u << QByteArray("\xC2\x80");
    QTest::newRow("last two-byte") << 0x7FFu << QByteArray("\xDF\xBF");
    QTest::newRow("first three-byte") << 0x800u << QByteArray("\xE0\xA0\x80");
    QTest::newRow("chinese") << 0x9E3Du << QByteArray("鸽");
    QTest::newRow("replacement character") << 0xFFFDu << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("first four-byte") << 0x10000u << QByteArray("\xF0\x90\x80\x80");
    QTest::newRow("last code point") << 0x10FFFFu << QByteArray("\xF4\x8F\xBF\xBF");
}

void TestValueHelpers::utf8() {
    QFETCH(uint, codePoint);
    QFETCH(QByteArray, bytes);
    // The starting "x" shows that the function appends and does not replace.
    std::string out = "x";
    appendUtf8(out, static_cast<char32_t>(codePoint));
    QCOMPARE(QByteArray::fromStdString(out), "x" + bytes);
}

void TestValueHelpers::decimalNumbers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("zero") << QByteArray("0") << 0.0;
    QTest::newRow("four decimals") << QByteArray("-12.3400") << -12.34;
    QTest::newRow("no decimals") << QByteArray("1234567") << 1234567.0;
    QTest::newRow("many decimals") << QByteArray("0.000000000001") << 1e-12;
    QTest::newRow("28 digits") << QByteArray("9999999999999999999999999999") << 1e28;
}

void TestValueHelpers::decimalNumbers() {
    QFETCH(QByteArray, text);
    QFETCH(double, number);
    // QCOMPARE allows doubles a tiny relative difference, so 1e-12 need not match to the last bit,
    // while the zero row must give exactly zero.
    QCOMPARE(decimalNumber(text.toStdString()), number);
}

QTEST_GUILESS_MAIN(TestValueHelpers)
#include "tst_valuehelpers.moc"
