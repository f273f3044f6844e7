// The text forms of field values: booleans, dates and times by the C library's %x and %X,
// and the conversion of text to code page 936.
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
