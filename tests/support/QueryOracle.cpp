/*
 * Works out the expected rows of an export directly from the dumped tables, so that they can be
 * compared with what a query gives. expectedList picks the table, the columns and the row
 * condition for a kind. Lists from one table go through selectFrom, which filters, sorts if asked
 * and then has pick take the cells; the list joined from two tables is built by a nested loop that
 * calls pick itself. Column lists are written as short "alias=column" strings, which columnsOf
 * turns into OracleColumn entries that also say which table each value comes from.
 */
#include "support/QueryOracle.h"

#include <algorithm>
#include <functional>

namespace testsupport {
namespace {

using data::values::Value;
using Row = std::vector<Value>;

// "名次=mc,所属地区=area,…": aliases and their columns, of `table` unless written "table.column".
QList<OracleColumn> columnsOf(const QString& table, const QString& list) {
    // With table "pigeon", "足环号码=foot" becomes {足环号码, pigeon, foot}, while "姓名=host.name" becomes
    // {姓名, host, name}. Aliases and columns therefore cannot contain a comma or an equals sign.
    QList<OracleColumn> out;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString alias = item.section(QLatin1Char('='), 0, 0);
        const QString source = item.section(QLatin1Char('='), 1);
        if (source.contains(QLatin1Char('.')))
            out << OracleColumn{alias, source.section(QLatin1Char('.'), 0, 0),
                                source.section(QLatin1Char('.'), 1)};
        else
            out << OracleColumn{alias, table, source};
    }
    return out;
}

// The pool groups' aliases and columns, 插组1=c1 to 插组8=c8.
QString poolGroups() {
    QStringList items;
    for (int i = 1; i <= 8; ++i) items << QStringLiteral("插组%1=c%1").arg(i);
    return items.join(QLatin1Char(','));
}

// The values of `columns` from the rows that `rowOf` gives for each table.
QList<Value> pick(const Dump& dump, const QList<OracleColumn>& columns,
                  const std::function<const Row&(const QString&)>& rowOf) {
    // The cells come out in the order of `columns`, whatever the order in the dump. rowOf is asked
    // anew for each column, which lets one output row mix cells from two tables.
    QList<Value> out;
    for (const OracleColumn& c : columns)
        out << rowOf(c.table).at(std::size_t(dump.table(c.table).column(c.column)));
    return out;
}

// A NULL fails this test as well as presentAndIs, so the two are not opposites: for number 0, a
// NULL is neither "not 0" nor "is 0".
bool presentAndNot(const Value& v, std::int64_t number) {
    return !v.isNull() && v.number() != number;
}
bool presentAndIs(const Value& v, std::int64_t number) {
    return !v.isNull() && v.number() == number;
}

// The rows of `table` that `keep` accepts, stably ordered by `orderBy` (NULL first) when given.
OracleList selectFrom(const Dump& dump, const QString& table, const QString& columns,
                      const std::function<bool(const DumpTable&, const Row&)>& keep,
                      const QString& orderBy = QString()) {
    const DumpTable& t = dump.table(table);
    // These point into the dump's own rows, so sorting moves pointers and copies no row; the dump
    // must outlive the call.
    QList<const Row*> rows;
    for (const Row& r : t.rows)
        if (keep(t, r)) rows << &r;
    if (!orderBy.isEmpty()) {
        const std::size_t k = std::size_t(t.column(orderBy));
        // A NULL comes before a number and two NULLs count as equal, which keeps the order strict
        // as the sort requires. Ranks 2, NULL, 1, NULL become NULL, NULL, 1, 2, and equal ranks
        // keep their scan order because the sort is stable.
        std::stable_sort(rows.begin(), rows.end(), [k](const Row* a, const Row* b) {
            if ((*a)[k].isNull()) return !(*b)[k].isNull();
            return !(*b)[k].isNull() && (*a)[k].number() < (*b)[k].number();
        });
    }
    OracleList list;
    list.columns = columnsOf(table, columns);
    list.ordered = !orderBy.isEmpty();
    // The lambda's written return type matters: without it the lambda would return a copy of the
    // row, and the reference passed on by the std::function would dangle.
    for (const Row* r : rows)
        list.rows << pick(dump, list.columns, [r](const QString&) -> const Row& { return *r; });
    return list;
}

// The value of column `name` in row `r` of `t`.
const Value& at(const DumpTable& t, const Row& r, const char* name) {
    return r[std::size_t(t.column(QLatin1String(name)))];
}

}  // namespace

// Looks in the column's own table, so in the joined list 姓名 leads to host and 足环号码 to the batch's
// register. `c` must be a valid index into columns.
const DumpColumn& OracleList::dumpColumn(const Dump& dump, int c) const {
    const DumpTable& t = dump.table(columns[c].table);
    return t.columns[std::size_t(t.column(columns[c].column))];
}

// `race` counts for kinds 1 and 2 and `batch` for kind 3; the other kinds ignore both.
OracleList expectedList(int kind, int race, int batch, const Dump& dump) {
    const auto everyRow = [](const DumpTable&, const Row&) { return true; };
    switch (kind) {
        case 0:  // 训放成绩: arrive present and not "no", mc present and not 0, by mc
            return selectFrom(
                dump, QStringLiteral("xldj"),
                QStringLiteral("名次=MC,所属地区=area,鸽主姓名=name,足环号码=foot,羽色=color,"
                               "归巢时间=arrive,分速=speed,电子环号=ring,参赛卡号=pnumber"),
                [](const DumpTable& t, const Row& r) {
                    const Value& arrive = at(t, r, "arrive");
                    // The arrival is compared as text, so "no", "No" and "NO" all drop the row.
                    // The NULL test comes first, since a row without an arrival is dropped too.
                    return !arrive.isNull() &&
                           dumpText(arrive).compare(QLatin1String("no"), Qt::CaseInsensitive) !=
                               0 &&
                           presentAndNot(at(t, r, "mc"), 0);
                },
                QStringLiteral("mc"));
        case 1:  // 比赛成绩: the race's rows with mc present and not 0, by mc
            return selectFrom(
                dump, QStringLiteral("handp"),
                QStringLiteral("名次=mc,姓名=name,所属地区=area,足环号码=foot,羽色=color,"
                               "归巢时间=arrive,毫秒=ms,分速=speed,电子环号=ring,") +
                    poolGroups() + QStringLiteral(",参赛卡号=pnumber"),
                [race](const DumpTable& t, const Row& r) {
                    return presentAndIs(at(t, r, "rid"), race) && presentAndNot(at(t, r, "mc"), 0);
                },
                QStringLiteral("mc"));
        case 2:  // 交鸽资料: the race's rows
            // Rank plays no part here, so entries with a NULL or 0 in mc stay in, and the rows
            // keep their scan order.
            return selectFrom(dump, QStringLiteral("handp"),
                              QStringLiteral("姓名=name,所属地区=area,足环号码=foot,羽色=color,"
                                             "电子足环=ring,鸽主编号=hostid,参赛卡号=pnumber,") +
                                  poolGroups() + QStringLiteral(",交鸽时间=htime"),
                              [race](const DumpTable& t, const Row& r) {
                                  return presentAndIs(at(t, r, "rid"), race);
                              });
        case 3: {  // 赛鸽资料: the batch's register joined with its owners by hostid
            const QStringList registers = {QStringLiteral("pigeon"), QStringLiteral("pigeon2"),
                                           QStringLiteral("pigeon3")};
            // Batches 0, 1 and 2 stand for pigeon, pigeon2 and pigeon3. Anything else aborts the
            // run before the list is indexed.
            if (batch < 0 || batch >= registers.size()) qFatal("no batch %d", batch);
            const QString pigeons = registers[batch];
            OracleList list;
            list.columns = columnsOf(
                pigeons,
                QStringLiteral("姓名=host.name,所属地区=host.area,足环号码=foot,羽色=color,"
                               "电子足环=ring,鸽主编号=hostid,参赛卡号=pnumber,"
                               "交鸽时间=htime,备注=remark,") +
                    poolGroups());
            const DumpTable &p = dump.table(pigeons), &h = dump.table(QStringLiteral("host"));
            // An inner join with the pigeons in the outer loop, so the result follows their scan
            // order. A pigeon whose hostid matches two owner rows gives two rows, and one without
            // a match gives none.
            for (const Row& pr : p.rows)
                for (const Row& hr : h.rows) {
                    const Value& key = at(p, pr, "hostid");
                    // The pigeon's key has to be tested here, because presentAndIs tests just the
                    // owner's side for NULL. Two NULL keys thus never match.
                    if (key.isNull() || !presentAndIs(at(h, hr, "hostid"), key.number())) continue;
                    // Columns written with "host." take their cell from the owner's row, the rest
                    // from the pigeon's.
                    list.rows << pick(dump, list.columns, [&](const QString& table) -> const Row& {
                        return table == pigeons ? pr : hr;
                    });
                }
            return list;
        }
        case 4:  // 鸽主资料: every owner
            return selectFrom(dump, QStringLiteral("host"),
                              QStringLiteral("鸽主编号=hostid,所属地区=area,鸽主姓名=name,"
                                             "家庭住址=address,联系电话=tel,邮政编码=pcode,"
                                             "备注=remark"),
                              everyRow);
        case 5: {  // 关赛成绩: every row, by mc
            QString columns = QStringLiteral("名次=mc,会员姓名=name,足环号码=foot");
            // Both markers in a pair take the same number: i = 1 adds 名次1=mc1 and 分速1=speed1. With
            // six pairs the list has 3 + 12 + 1 = 16 columns.
            for (int i = 1; i <= 6; ++i)
                columns += QStringLiteral(",名次%1=mc%1,分速%1=speed%1").arg(i);
            columns += QStringLiteral(",累计分速=speed");
            // No row is filtered out, so rows with a NULL mc stay and come first.
            return selectFrom(dump, QStringLiteral("gsresult"), columns, everyRow,
                              QStringLiteral("mc"));
        }
    }
    // qFatal does not return, so no list is needed after it.
    qFatal("no export kind %d", kind);
}

}  // namespace testsupport
