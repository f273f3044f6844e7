// Writes the small result set that typed_check.py reads back, as xlsx (argument 1) and csv
// (argument 2): every cell category, texts outside code page 936, quotes and line ends, NULLs,
// dates before the 1900 date system, a 64-bit integer a double cannot hold. The values here and
// in the checker must agree.
#include <clocale>
#include <cstdio>
#include <exception>

#include "data/values/MemoryResultSet.h"
#include "resultset/Cp936.h"
#include "worksheet/TypedExport.h"
#include "worksheet/XlsxFile.h"

using data::values::Column;
using data::values::Value;
using resultset::DataType;

// Fills an in-memory result set and runs it through the xlsx and then the csv writer, so that the
// two files can be compared value by value. The column names are converted to code page 936 first,
// while the cell texts are given as UTF-8 literals. The exit code is 2 for a wrong argument count,
// 1 when an export throws and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.xlsx FILE.csv\n", argv[0]);
        return 2;
    }
    // Takes the locale from the environment, LC_NUMERIC included, so the run may have a decimal
    // comma; numberText() does not depend on it.
    std::setlocale(LC_ALL, "");
    // The loader is set before the first export, since ExportToXlsx below is called without naming
    // one.
    worksheet::setXlsxFileLoader(&worksheet::linkedXlsxFile);
    auto name = [](const char* utf8) { return resultset::toCp936(utf8); };
    // Each row holds eleven values in the order of the columns, the third row all NULL.
    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so a detour through
    // double would show; -9007199254740992 in the last row is exact.
    data::values::MemoryResultSet rs(
        {
            Column{name("名次"), DataType::Integer},
            Column{name("姓名"), DataType::String},
            Column{name("速度"), DataType::Float},
            Column{name("奖金"), DataType::Bcd},
            Column{name("到达时间"), DataType::DateTime},
            Column{name("日期"), DataType::Date},
            Column{name("时刻"), DataType::Time},
            Column{name("参赛"), DataType::Boolean},
            Column{name("足环"), DataType::LargeInt},
            Column{name("备注"), DataType::Memo},
            Column{name("数据"), DataType::VarBytes},
        },
        {
            {Value::integer(1), Value::text("张三"), Value::real(1234.5), Value::currency(12345),
             Value::date(39949.795266203706), Value::date(39949.0), Value::date(0.5),
             Value::boolean(true), Value::integer(1234567890123), Value::text("a,b \"c\"\r\nd"),
             Value::bytes("\x01\xAB")},
            {Value::integer(-5), Value::text("鿏𠀀😀"), Value::real(0.1),
             Value::decimal("-12.3400"), Value::date(39949.0), Value::date(43832.75),
             Value::date(43832.75), Value::boolean(false), Value::integer(9007199254740993),
             Value::text(" 前后空格 "), Value::bytes("")},
            {Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
             Value(), Value()},
            {Value::integer(2147483647), Value::text("=1+1"), Value::real(1e-7),
             Value::currency(-1), Value::date(-18187.270833333332), Value::date(0.25),
             Value::date(-1.75), Value::boolean(true), Value::integer(-1), Value::text("鸽王·李四"),
             Value::bytes("xyz")},
            {Value::integer(0), Value::text(""), Value::real(-0.0), Value::currency(0),
             Value::date(47.5), Value::date(1.0), Value::date(61.999999999), Value(),
             Value::integer(-9007199254740992), Value::text("\t"), Value()},
        });
    // Both exports walk the same rs; if the xlsx export throws, the csv export is not attempted.
    try {
        worksheet::ExportToXlsx(argv[1], worksheet::ExportOptions{}, rs);
        worksheet::ExportToCsv(argv[2], worksheet::ExportOptions{}, rs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
