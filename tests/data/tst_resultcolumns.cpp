// How provider columns become result-set columns: the type table, dropping, and naming.
#include <QtTest>

#include "resultset/Cp936.h"
#include "data/values/ProviderType.h"
#include "data/values/ResultColumns.h"

using namespace resultset;
using namespace data;
using namespace data::values;

// Checks how columns reported by a data provider turn into result-set columns. dataTypeOf() is
// tested on one column at a time with a table of type numbers, and resultColumnsOf() on whole
// lists, because the name a column gets depends on those before it. A result column carries its
// index in the provider's list, so its source can be found even after others were dropped. The
// metatype declaration lets the table hold an optional type, where empty means that the column has
// no type in the result.
Q_DECLARE_METATYPE(std::optional<DataType>)

class TestResultColumns : public QObject {
    Q_OBJECT
  private slots:
    void typeTable_data();
    void typeTable();
    void naming();
    void droppedColumnsTakeNoName();
};

void TestResultColumns::typeTable_data() {
    QTest::addColumn<int>("providerType");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("autoIncrement");
    QTest::addColumn<std::optional<DataType>>("expected");
    using O = std::optional<DataType>;
    struct Row {
        const char* name;
        int type, prec, scale;
        bool autoInc;
        O expected;
    };
    // The type number alone does not decide the result: 3 gives Integer, or AutoInc when the flag
    // is set. For 131 precision and scale count too: 9,0 gives Integer, while 10,0, which can
    // exceed 2147483647, gives Bcd, as does 5,2 with its decimals.
    const Row rows[] = {
        {"small integer", 2, 0, 0, false, DataType::SmallInt},
        {"tiny integer", 16, 0, 0, false, DataType::SmallInt},
        {"integer", 3, 0, 0, false, DataType::Integer},
        {"autonumber", 3, 0, 0, true, DataType::AutoInc},
        {"error code", 10, 0, 0, false, DataType::Integer},
        {"unsigned integer", 19, 0, 0, false, DataType::Integer},
        {"unsigned tiny", 17, 0, 0, false, DataType::Word},
        {"unsigned small", 18, 0, 0, false, DataType::Word},
        {"binary", 128, 0, 0, false, DataType::Bytes},
        {"numeric 9,0", 131, 9, 0, false, DataType::Integer},
        {"numeric 10,0", 131, 10, 0, false, DataType::Bcd},
        {"numeric 5,2", 131, 5, 2, false, DataType::Bcd},
        {"single", 4, 0, 0, false, DataType::Float},
        {"double", 5, 0, 0, false, DataType::Float},
        {"currency", 6, 0, 0, false, DataType::Bcd},
        {"decimal", 14, 0, 0, false, DataType::Bcd},
        {"varnumeric", 139, 0, 0, false, DataType::Bcd},
        {"boolean", 11, 0, 0, false, DataType::Boolean},
        {"date", 7, 0, 0, false, DataType::DateTime},
        {"filetime", 64, 0, 0, false, DataType::DateTime},
        {"timestamp", 135, 0, 0, false, DataType::DateTime},
        {"dbfiletime", 137, 0, 0, false, DataType::DateTime},
        {"dbdate", 133, 0, 0, false, DataType::Date},
        {"dbtime", 134, 0, 0, false, DataType::Time},
        {"char", 129, 0, 0, false, DataType::FixedChar},
        {"varchar", 200, 0, 0, false, DataType::String},
        {"bstr", 8, 0, 0, false, DataType::WideString},
        {"wchar", 130, 0, 0, false, DataType::WideString},
        {"varwchar", 202, 0, 0, false, DataType::WideString},
        {"longvarchar", 201, 0, 0, false, DataType::Memo},
        {"longvarwchar", 203, 0, 0, false, DataType::Memo},
        {"varbinary", 204, 0, 0, false, DataType::VarBytes},
        {"longvarbinary", 205, 0, 0, false, DataType::Blob},
        {"bigint", 20, 0, 0, false, DataType::LargeInt},
        {"unsigned bigint", 21, 0, 0, false, DataType::LargeInt},
        {"guid", 72, 0, 0, false, DataType::Guid},
        {"variant", 12, 0, 0, false, DataType::Variant},
        {"propvariant", 138, 0, 0, false, DataType::Variant},
        {"idispatch", 9, 0, 0, false, DataType::Interface},
        {"iunknown", 13, 0, 0, false, DataType::Interface},
        {"chapter", 136, 0, 0, false, DataType::DataSet},
        {"empty", 0, 0, 0, false, std::nullopt},
        {"user-defined", 132, 0, 0, false, std::nullopt},
        {"unknown number", 999, 0, 0, false, std::nullopt},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.type << r.prec << r.scale << r.autoInc << r.expected;
}

void TestResultColumns::typeTable() {
    QFETCH(int, providerType);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(bool, autoIncrement);
    QFETCH(std::optional<DataType>, expected);
    ProviderColumn c;
    c.name = "x";
    c.type = providerType;
    c.precision = precision;
    c.scale = scale;
    c.autoIncrement = autoIncrement;
    QCOMPARE(dataTypeOf(c), expected);
    // The row identifier flag overrides the table: a plain type 3 gave Integer just above and must
    // now give no type at all.
    c.rowIdentifier = true;
    QCOMPARE(dataTypeOf(c), std::optional<DataType>());
}

void TestResultColumns::naming() {
    // VarWChar has a result type, so none of these columns is dropped and all nine come back in
    // order.
    auto col = [](const char* name) {
        ProviderColumn c;
        c.name = name;
        c.type = provider::VarWChar;
        return c;
    };
    // "a_1" is taken by a provider name first, so the duplicate "A" takes "A_2".
    const std::vector<ProviderColumn> in = {col("a"), col("a_1"),     col("A"),
                                            col(""),  col("名次"),    col("名次"),
                                            col(""),  col("column3"), col("")};
    const std::vector<ResultColumn> out = resultColumnsOf(in);
    QStringList names;
    for (const ResultColumn& r : out) names << QString::fromStdString(fromCp936(r.column.name));
    // Names are compared without regard to case. Unnamed columns are numbered by their own count,
    // not by position: the fourth column gets COLUMN1. For the last one COLUMN3 is taken by
    // "column3", so it moves on to COLUMN4.
    QCOMPARE(names, QStringList({"a", "a_1", "A_2", "COLUMN1", "名次", "名次_1", "COLUMN2",
                                 "column3", "COLUMN4"}));
    // The names above were converted back from code page 936, so the stored bytes are checked here
    // directly, two for each character.
    QCOMPARE(out[4].column.name, std::string("\xC3\xFB\xB4\xCE"));  // GBK bytes of 名次
}

void TestResultColumns::droppedColumnsTakeNoName() {
    ProviderColumn kept;
    kept.name = "v";
    kept.type = provider::Integer;
    ProviderColumn dropped = kept;
    dropped.type = provider::UserDefined;
    // Copied from kept, so its type is a good one and the flag alone drops it.
    ProviderColumn rowId = kept;
    rowId.rowIdentifier = true;
    const auto out = resultColumnsOf({dropped, kept, rowId, kept});
    QCOMPARE(out.size(), std::size_t(2));
    // Indexes count the dropped columns too: the kept ones stand at 1 and 3 in the input. All four
    // are named v, and had the first one used up that name, this column would be v_1.
    QCOMPARE(out[0].providerIndex, std::size_t(1));
    QCOMPARE(out[0].column.name, std::string("v"));
    QCOMPARE(out[1].providerIndex, std::size_t(3));
    QCOMPARE(out[1].column.name, std::string("v_1"));
}

QTEST_GUILESS_MAIN(TestResultColumns)
#include "tst_resultcolumns.moc"
