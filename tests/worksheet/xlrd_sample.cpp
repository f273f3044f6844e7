// Writes the small worksheet that xlrd_check.py reads back: every cell category, GBK text,
// NULLs, an integer beyond the RK range. The values here and in the checker must agree.
#include <clocale>
#include <cstdio>
#include <exception>

#include "resultset/Cp936.h"
#include "worksheet/ExportToWorksheet.h"
#include "data/values/MemoryResultSet.h"

using data::values::Column;
using data::values::Value;
using resultset::DataType;

// Builds a three-row result set in memory and has ExportToWorksheet write it to the given path, so
// no database is needed. The default options add the column names as a first row. The exit code is
// 2 for a wrong argument count, 1 when the export throws and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.xls\n", argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    auto name = [](const char* utf8) { return resultset::toCp936(utf8); };
    // The integer form of an RK cell has 30 signed bits, -536870912 to 536870911: 1000000000 lies
    // above that and -536870913 one below. The LargeInt column falls to Text in cellCategoryOf(),
    // so 1234567890123 is not read as a 32-bit integer.
    data::values::MemoryResultSet rs(
        {
            Column{name("名次"), DataType::Integer},
            Column{name("姓名"), DataType::String},
            Column{name("速度"), DataType::Float},
            Column{name("奖金"), DataType::Bcd},
            Column{name("到达时间"), DataType::DateTime},
            Column{name("参赛"), DataType::Boolean},
            Column{name("足环"), DataType::LargeInt},
            Column{name("总分"), DataType::Integer},
        },
        {
            {Value::integer(1), Value::text("张三"), Value::real(1234.5), Value::currency(12345),
             Value::date(43832.75), Value::boolean(true), Value::integer(1234567890123),
             Value::integer(1000000000)},
            {Value::integer(-5), Value::text("鸽王·李四"), Value::real(0.5),
             Value::decimal("-12.3400"), Value::date(43832.0), Value::boolean(false),
             Value::integer(-1), Value::integer(-536870913)},
            {Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value()},
        });
    try {
        worksheet::ExportToWorksheet(argv[1], worksheet::ExportOptions{}, rs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
