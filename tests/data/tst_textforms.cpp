// The text forms of field values: booleans, dates and times by the C library's %x and %X (in the
// character set of the LC_TIME locale, whatever LC_CTYPE is),
// and the conversion of text to code page 936.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

#include "resultset/Cp936.h"
#include "resultset/DataType.h"
#include "data/values/FieldAccess.h"
#include "data/values/TextForms.h"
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

QTEST_GUILESS_MAIN(TestTextForms)
#include "tst_textforms.moc"
