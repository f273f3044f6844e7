// The text forms of field values: booleans, dates and times by the C library's %x and %X (in the
// character set of the LC_TIME locale, whatever LC_CTYPE is),
// and the conversion of text to code page 936.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <iconv.h>

#include <clocale>
#include <ctime>
#include <optional>
#include <string>

#include "resultset/Cp936.h"
#include "resultset/DataType.h"
#include "data/values/FieldAccess.h"
#include "data/values/MemoryResultSet.h"
#include "data/values/TextForms.h"
#include "data/values/Utf8.h"
#include "data/values/Value.h"

using data::values::Column;
using data::values::Value;
using resultset::DataType;

Q_DECLARE_METATYPE(resultset::DataType)
Q_DECLARE_METATYPE(data::values::Value)

class TestTextForms : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void booleans_data();
    void booleans();
    void dateTimes_data();
    void dateTimes();
    void datesFollowLcTime_data();
    void datesFollowLcTime();
    void toCodePage936_data();
    void toCodePage936();
    void invalidUtf8NeverCrashes();
    void asciiAsIconv();
    void everyCharacterAsIconv();
    void textsAroundTheAsciiRuns();
    void datesAsStrftime_data();
    void datesAsStrftime();
};

void TestTextForms::initTestCase() {
    // The test run pins LC_ALL=C.UTF-8, whose %x is mm/dd/yy and %X is HH:MM:SS.
    QVERIFY(std::setlocale(LC_ALL, "C.UTF-8") != nullptr);
}

void TestTextForms::booleans_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("true") << Value::boolean(true) << QByteArray("True");
    QTest::newRow("false") << Value::boolean(false) << QByteArray("False");
    QTest::newRow("NULL") << Value() << QByteArray();
}

void TestTextForms::booleans() {
    QFETCH(Value, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(data::values::fieldAsText({"b", DataType::Boolean}, value)),
             expected);
}

void TestTextForms::dateTimes_data() {
    QTest::addColumn<DataType>("type");
    QTest::addColumn<double>("jetDate");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("date-time") << DataType::DateTime << 43832.75 << QByteArray("01/02/20 18:00:00");
    QTest::newRow("date-time at midnight: date alone")
        << DataType::DateTime << 43832.0 << QByteArray("01/02/20");
    QTest::newRow("one second past midnight")
        << DataType::DateTime << 43832.0 + 1.0 / 86400 << QByteArray("01/02/20 00:00:01");
    QTest::newRow("the day 0") << DataType::DateTime << 0.0 << QByteArray("12/30/99");
    QTest::newRow("before 1899-12-30: time is the fraction's magnitude")
        << DataType::DateTime << -18187.270833333332 << QByteArray("03/15/50 06:30:00");
    QTest::newRow("day -1 at noon")
        << DataType::DateTime << -1.5 << QByteArray("12/29/99 12:00:00");
    QTest::newRow("rounded up to the next midnight")
        << DataType::DateTime << 43832.9999999999 << QByteArray("01/03/20");
    QTest::newRow("date column drops the time")
        << DataType::Date << 43832.75 << QByteArray("01/02/20");
    QTest::newRow("time column drops the date")
        << DataType::Time << 43832.75 << QByteArray("18:00:00");
    QTest::newRow("time at midnight still shown")
        << DataType::Time << 2.0 << QByteArray("00:00:00");
    QTest::newRow("NULL date") << DataType::DateTime << qQNaN() << QByteArray();
}

void TestTextForms::dateTimes() {
    QFETCH(DataType, type);
    QFETCH(double, jetDate);
    QFETCH(QByteArray, expected);
    const Value value = qIsNaN(jetDate) ? Value() : Value::date(jetDate);
    QCOMPARE(QByteArray::fromStdString(data::values::fieldAsText({"d", type}, value)), expected);
}

namespace {

// The Chinese locales, made once into a folder of the test's own with localedef, found through
// LOCPATH beside the system's; empty when they cannot be made here.
QString madeLocales();

// Locales with formats of other shapes (a 12-hour clock with AM/PM, Korean words, flags that
// strftime alone makes), made as madeLocales() makes its own; empty when they cannot be.
QString otherLocales() {
    static QTemporaryDir folder;
    static const bool made = [] {
        if (!folder.isValid()) return false;
        for (const char* name : {"en_US", "ko_KR", "anp_IN"}) {
            QProcess localedef;
            localedef.start("localedef",
                            {"-i", name, "-f", "UTF-8", folder.filePath(QString(name) + ".UTF-8")});
            if (!localedef.waitForFinished(60000) ||
                localedef.exitStatus() != QProcess::NormalExit || localedef.exitCode() != 0)
                return false;
        }
        return true;
    }();
    return made ? folder.path() : QString();
}

// What iconv makes of `utf8` in code page 936, or nothing when it refuses a byte of it.
std::optional<QByteArray> iconvCp936(const QByteArray& utf8) {
    static const iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray in = utf8;
    QByteArray out(in.size() * 2 + 8, '\0');
    char* inAt = in.data();
    std::size_t inLeft = static_cast<std::size_t>(in.size());
    char* outAt = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.truncate(static_cast<int>(outAt - out.data()));
    return out;
}

// The UTF-8 bytes of code point `c` of the Basic Multilingual Plane.
QByteArray utf8Of(char32_t c) {
    char bytes[4];
    return QByteArray(bytes, static_cast<int>(data::values::writeUtf8(bytes, c) - bytes));
}

QString madeLocales() {
    static QTemporaryDir folder;
    static const bool made = [] {
        if (!folder.isValid()) return false;
        for (const char* charset : {"UTF-8", "GBK", "GB18030"}) {
            QProcess localedef;
            localedef.start("localedef", {"-i", "zh_CN", "-f", charset,
                                          folder.filePath(QString("zh_CN.") + charset)});
            if (!localedef.waitForFinished(60000) ||
                localedef.exitStatus() != QProcess::NormalExit || localedef.exitCode() != 0)
                return false;
        }
        return true;
    }();
    return made ? folder.path() : QString();
}

}  // namespace

void TestTextForms::datesFollowLcTime_data() {
    QTest::addColumn<QByteArray>("ctype");
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<QString>("expected");
    const QString chinese = "2009年05月16日 19时05分11秒";
    const QString plain = "05/16/09 19:05:11";
    QTest::newRow("LC_TIME UTF-8, LC_CTYPE C")
        << QByteArray("C") << QByteArray("zh_CN.UTF-8") << chinese;
    QTest::newRow("LC_TIME C, LC_CTYPE UTF-8")
        << QByteArray("zh_CN.UTF-8") << QByteArray("C") << plain;
    QTest::newRow("LC_TIME GBK, LC_CTYPE C")
        << QByteArray("C") << QByteArray("zh_CN.GBK") << chinese;
    QTest::newRow("LC_TIME GBK, LC_CTYPE UTF-8")
        << QByteArray("C.UTF-8") << QByteArray("zh_CN.GBK") << chinese;
    QTest::newRow("LC_TIME UTF-8, LC_CTYPE GBK")
        << QByteArray("zh_CN.GBK") << QByteArray("zh_CN.UTF-8") << chinese;
    QTest::newRow("LC_TIME GB18030, LC_CTYPE UTF-8")
        << QByteArray("zh_CN.UTF-8") << QByteArray("zh_CN.GB18030") << chinese;
    QTest::newRow("both GB18030") << QByteArray("zh_CN.GB18030") << QByteArray("zh_CN.GB18030")
                                  << chinese;
    QTest::newRow("both C") << QByteArray("C") << QByteArray("C") << plain;
}

void TestTextForms::datesFollowLcTime() {
    QFETCH(QByteArray, ctype);
    QFETCH(QByteArray, time);
    QFETCH(QString, expected);
    const QString locales = madeLocales();
    if (locales.isEmpty()) QSKIP("localedef cannot make zh_CN locales here: install locales");
    const QByteArray path = QFile::encodeName(locales) + ":/usr/lib/locale";
    qputenv("LOCPATH", path);
    struct Restore {
        ~Restore() {
            qunsetenv("LOCPATH");
            std::setlocale(LC_ALL, "C.UTF-8");
        }
    } restore;
    QVERIFY(std::setlocale(LC_CTYPE, ctype.constData()) != nullptr);
    QVERIFY(std::setlocale(LC_TIME, time.constData()) != nullptr);
    // A result read a whole row at a time looks at the locale as each current row is read,
    // and a row read ahead of it takes the same (the rows before ran in other locales); then the
    // value functions.
    struct Texts : resultset::CellSink {
        QStringList texts;
        void integerCell(std::int32_t) override {}
        void doubleCell(double) override {}
        void textCell(std::string_view t) override {
            texts << QString::fromStdString(resultset::fromCp936(t));
        }
    } sink;
    const data::values::MemoryResultSet rows(
        {{"d", DataType::DateTime}},
        {{Value::date(39949.795266203706)}, {Value::date(39949.795266203706)}});
    const std::vector<resultset::ReadAs> readAs{resultset::ReadAs::Text};
    rows.readRow(readAs, sink);
    QVERIFY(rows.readRowAhead(1, readAs, sink));
    QCOMPARE(sink.texts, QStringList({expected, expected}));

    const std::string text =
        data::values::fieldAsText({"d", DataType::DateTime}, Value::date(39949.795266203706));
    QCOMPARE(QString::fromStdString(resultset::fromCp936(text)), expected);
}

void TestTextForms::toCodePage936_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("expected");  // hex
    QTest::newRow("ASCII unchanged") << QByteArray("Abc 123") << QByteArray("41626320313233");
    QTest::newRow("two GBK characters") << QByteArray("名次") << QByteArray("c3fbb4ce");
    QTest::newRow("mixed") << QByteArray("第1名") << QByteArray("b5da31c3fb");
    QTest::newRow("outside GBK: emoji") << QByteArray(
                                               "a\xF0\x9F\x98\x80"
                                               "b")
                                        << QByteArray("613f62");
    QTest::newRow("outside GBK: Thai") << QByteArray("\xE0\xB8\x81") << QByteArray("3f");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTextForms::toCodePage936() {
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(resultset::toCp936(utf8.toStdString())).toHex(), expected);
    // A text column's value goes the same way.
    QCOMPARE(QByteArray::fromStdString(data::values::fieldAsText({"t", DataType::String},
                                                                 Value::text(utf8.toStdString())))
                 .toHex(),
             expected);
}

void TestTextForms::invalidUtf8NeverCrashes() {
    const QByteArray cases[] = {
        "\xFF\xFE",
        "a\xFF"
        "b",
        "\xE5\x90",
        "\xC3",
        "\x80\x80\x80",
        "\xED\xA0\x80",
        "\xF8\x88\x80\x80\x80",
        "\xE5\x90"
        "A",
        QByteArray("\0\xE5", 2),
    };
    for (const QByteArray& bad : cases) {
        const std::string out = resultset::toCp936(bad.toStdString());
        QVERIFY2(!out.empty(), bad.toHex().constData());
        QVERIFY2(out.find('?') != std::string::npos, bad.toHex().constData());
    }
    QCOMPARE(QByteArray::fromStdString(resultset::toCp936("a\xFF"
                                                          "b")),
             QByteArray("a?b"));
    QCOMPARE(QByteArray::fromStdString(resultset::toCp936("\xE5\x90"
                                                          "A")),
             QByteArray("?A"));
}

void TestTextForms::asciiAsIconv() {
    for (int b = 0; b < 0x80; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        const std::optional<QByteArray> expected = iconvCp936(one);
        QVERIFY(expected.has_value());
        QCOMPARE(*expected, one);  // the code page keeps 0x00-0x7F as they are
        QCOMPARE(QByteArray::fromStdString(resultset::toCp936(one.toStdString())), *expected);
    }
}

void TestTextForms::everyCharacterAsIconv() {
    // Each character alone between two ASCII letters, then all of a block in one text.
    QByteArray block;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // no characters: malformed in UTF-8
        const QByteArray text = "a" + utf8Of(c) + "b";
        const std::optional<QByteArray> expected = iconvCp936(text);
        const QByteArray made = QByteArray::fromStdString(resultset::toCp936(text.toStdString()));
        QVERIFY2(made == expected.value_or("a?b"), QByteArray::number(uint(c), 16).constData());
        if (c >= 0x4E00 && c < 0x5E00) block += utf8Of(c);
    }
    QCOMPARE(QByteArray::fromStdString(resultset::toCp936(block.toStdString())),
             iconvCp936(block).value_or("iconv refused"));
}

void TestTextForms::textsAroundTheAsciiRuns() {
    // The ASCII runs are taken eight bytes at a time: texts of every length around that, with
    // a character of the code page, one outside it and a malformed byte at every place.
    for (int length = 0; length <= 26; ++length) {
        const QByteArray ascii = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz").left(length);
        QCOMPARE(QByteArray::fromStdString(resultset::toCp936(ascii.toStdString())), ascii);
        for (int at = 0; at <= length; ++at) {
            const QByteArray before = ascii.left(at), after = ascii.mid(at);
            const struct {
                QByteArray inserted, expected;
            } cases[] = {{"名", "\xC3\xFB"}, {"\xF0\x9F\x98\x80", "?"}, {"\xFF", "?"}};
            for (const auto& c : cases) {
                const QByteArray text = before + c.inserted + after;
                QCOMPARE(QByteArray::fromStdString(resultset::toCp936(text.toStdString())),
                         before + c.expected + after);
            }
        }
    }
    // Longer than the room the conversion makes on the stack.
    const QByteArray longText = QByteArray(1000, 'x') + "名次" + QByteArray(1000, 'y');
    QCOMPARE(QByteArray::fromStdString(resultset::toCp936(longText.toStdString())),
             QByteArray(1000, 'x') + "\xC3\xFB\xB4\xCE" + QByteArray(1000, 'y'));
    std::string appended = "kept";
    resultset::appendCp936(appended, longText.toStdString() + "\xFF");
    QCOMPARE(QByteArray::fromStdString(appended),
             "kept" + QByteArray(1000, 'x') + "\xC3\xFB\xB4\xCE" + QByteArray(1000, 'y') + "?");
}

void TestTextForms::datesAsStrftime_data() {
    QTest::addColumn<QByteArray>("locale");  // LC_TIME; "" for the run's own C.UTF-8
    QTest::addColumn<QString>("folder");     // where the locale is made; "" for the system
    QTest::newRow("C.UTF-8") << QByteArray() << QString();
    QTest::newRow("C") << QByteArray("C") << QString();
    for (const char* name : {"zh_CN.UTF-8", "zh_CN.GBK", "zh_CN.GB18030"})
        QTest::newRow(name) << QByteArray(name) << QString("zh_CN");
    for (const char* name : {"en_US.UTF-8", "ko_KR.UTF-8", "anp_IN.UTF-8"})
        QTest::newRow(name) << QByteArray(name) << QString("other");
}

void TestTextForms::datesAsStrftime() {
    QFETCH(QByteArray, locale);
    QFETCH(QString, folder);
    struct Restore {
        ~Restore() {
            qunsetenv("LOCPATH");
            std::setlocale(LC_ALL, "C.UTF-8");
        }
    } restore;
    if (!folder.isEmpty()) {
        const QString made = folder == "zh_CN" ? madeLocales() : otherLocales();
        if (made.isEmpty()) QSKIP("localedef cannot make the locales here: install locales");
        qputenv("LOCPATH", QFile::encodeName(made) + ":/usr/lib/locale");
    }
    if (!locale.isEmpty()) QVERIFY(std::setlocale(LC_TIME, locale.constData()) != nullptr);
    // What strftime gives for the fields, in code page 936.
    auto strftimeText = [](const char* format, const std::tm& tm) {
        char buffer[128];
        const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
        return resultset::timeTextToCp936(std::string_view(buffer, n));
    };
    // Days from the years 100 to 9999 (the years before 1000 and the NULL-like day 0 among
    // them), every hour of the day, minutes and seconds of one and two digits.
    const double days[] = {-657434, -400000, -18187, -1,    0,     1,     60,     61,
                           367,     36526,   39949,  43832, 51544, 73051, 2958465};
    for (const double day : days) {
        for (int hour = 0; hour < 24; ++hour) {
            const int minute = (hour * 7) % 60, second = (hour * 13) % 60;
            const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
            const double jetDate = day < 0 ? day - fraction : day + fraction;
            // The fields as the text forms take them, from the same date.
            const Value value = Value::date(jetDate);
            const std::string dateTime =
                data::values::fieldAsText({"d", DataType::DateTime}, value);
            const std::string date = data::values::fieldAsText({"d", DataType::Date}, value);
            const std::string time = data::values::fieldAsText({"d", DataType::Time}, value);
            // The civil date of the day, from the C library's own calendar.
            const std::time_t unix = static_cast<std::time_t>((day - 25569) * 86400);
            std::tm civil{};
            gmtime_r(&unix, &civil);
            std::tm tm{};  // the calendar fields alone, no zone
            tm.tm_year = civil.tm_year;
            tm.tm_mon = civil.tm_mon;
            tm.tm_mday = civil.tm_mday;
            tm.tm_hour = hour;
            tm.tm_min = minute;
            tm.tm_sec = second;
            tm.tm_isdst = -1;
            const std::string expectedDate = strftimeText("%x", tm);
            const std::string expectedTime = strftimeText("%X", tm);
            const QByteArray where = QByteArray::number(jetDate, 'f', 6);
            QVERIFY2(date == expectedDate, where.constData());
            QVERIFY2(time == expectedTime, where.constData());
            QVERIFY2(dateTime == (hour == 0 && minute == 0 && second == 0
                                      ? expectedDate
                                      : expectedDate + " " + expectedTime),
                     where.constData());
        }
    }
}

QTEST_GUILESS_MAIN(TestTextForms)
#include "tst_textforms.moc"
