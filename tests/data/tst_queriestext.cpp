// The SQL text of every export kind, written out here in full, for the edge values of the
// race number and the batch.
#include <QtTest>

#include "data/connection/ExportKinds.h"
#include "data/connection/ExportQueries.h"

using namespace data;
using namespace data::connection;

// Checks the SQL text that exportQueryText() gives for a kind, a race number and a batch against
// text spelled out here. text_data() fills a table of arguments and expected results, and text()
// runs once for each row of it, so a new case needs just a new row. An empty optional as the
// expected result means that the arguments must be refused. The metatype declaration lets the
// table hold a column of optional strings.
Q_DECLARE_METATYPE(std::optional<std::string>)

class TestQueriesText : public QObject {
    Q_OBJECT
  private slots:
    void text_data();
    void text();
};

namespace {

const char* const kKind0 =
    "select MC AS 名次,area as 所属地区,name as 鸽主姓名,foot as 足环号码,color as 羽色,"
    "arrive as 归巢时间,speed as 分速,ring as 电子环号,pnumber as 参赛卡号 from xldj where "
    "arrive<>\"no\" and mc<>0 order by mc";
// Ends open at rid= so that the race number can be appended, followed by the filter and the
// ordering.
const char* const kKind1Head =
    "select mc as 名次,name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,"
    "arrive as 归巢时间,ms as 毫秒,speed as 分速,ring as 电子环号,c1 as 插组1,c2 as 插组2,"
    "c3 as 插组3,c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,c8 as 插组8,"
    "pnumber as 参赛卡号 from handp where rid=";
const char* const kKind2Head =
    "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,ring as 电子足环,"
    "hostid as 鸽主编号,pnumber as 参赛卡号,c1 as 插组1,c2 as 插组2,c3 as 插组3,c4 as 插组4,"
    "c5 as 插组5,c6 as 插组6,c7 as 插组7,c8 as 插组8,htime as 交鸽时间 from handp where rid=";
// The batch argument counts from 0, so this text belongs to batch 0. Both tables have a hostid and
// a remark column, as kKind4 shows for host, so these two need the table name in front.
const char* const kKind3Batch1 =
    "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,ring as 电子足环,"
    "pigeon.hostid as 鸽主编号,pnumber as 参赛卡号,htime as 交鸽时间,pigeon.remark as 备注,"
    "c1 as 插组1,c2 as 插组2,c3 as 插组3,c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,"
    "c8 as 插组8 from pigeon,host where pigeon.hostid=host.hostid";
const char* const kKind3Batch2 =
    "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,ring as 电子足环,"
    "pigeon2.hostid as 鸽主编号,pnumber as 参赛卡号,htime as 交鸽时间,pigeon2.remark as 备注,"
    "c1 as 插组1,c2 as 插组2,c3 as 插组3,c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,"
    "c8 as 插组8 from pigeon2,host where pigeon2.hostid=host.hostid";
const char* const kKind3Batch3 =
    "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,ring as 电子足环,"
    "pigeon3.hostid as 鸽主编号,pnumber as 参赛卡号,htime as 交鸽时间,pigeon3.remark as 备注,"
    "c1 as 插组1,c2 as 插组2,c3 as 插组3,c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,"
    "c8 as 插组8 from pigeon3,host where pigeon3.hostid=host.hostid";
const char* const kKind4 =
    "select hostid as 鸽主编号,area as 所属地区,name as 鸽主姓名,address as 家庭住址,"
    "tel as 联系电话,pcode as 邮政编码,remark as 备注 from host";
// The upper-case ORDER BY MC matters, since the comparison is case-sensitive.
const char* const kKind5 =
    "select mc as 名次,name as 会员姓名,foot as 足环号码,mc1 as 名次1,speed1 as 分速1,"
    "mc2 as 名次2,speed2 as 分速2,mc3 as 名次3,speed3 as 分速3,mc4 as 名次4,speed4 as 分速4,"
    "mc5 as 名次5,speed5 as 分速5,mc6 as 名次6,speed6 as 分速6,speed as 累计分速 from gsresult "
    "ORDER BY MC";

// Gives a row a value of exactly the column's type. A bare const char* would be stored by Qt Test
// as a QString and not match the column.
std::optional<std::string> some(const std::string& s) { return s; }

}  // namespace

void TestQueriesText::text_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("batch");
    QTest::addColumn<std::optional<std::string>>("expected");
    const std::string order = " and mc<>0 order by mc";
    // Held as std::string because two C strings cannot be joined with +, as the row for race 0
    // written out does.
    const std::string k1 = kKind1Head, k2 = kKind2Head;
    const std::optional<std::string> none;

    // Kind 3 refuses -1 and 3 below, yet these kinds must give their full text for them: the batch
    // does not enter their queries.
    for (int batch : {0, 2, -1, 3}) {
        const QByteArray b = QByteArray::number(batch);
        QTest::newRow("kind 0, batch " + b) << 0 << 7 << batch << some(kKind0);
        QTest::newRow("kind 4, batch " + b) << 4 << 7 << batch << some(kKind4);
        QTest::newRow("kind 5, batch " + b) << 5 << 7 << batch << some(kKind5);
    }
    for (int race : {0, 1, 7, 10, 999, 10000}) {
        const QByteArray r = QByteArray::number(race);
        const std::string n = std::to_string(race);
        QTest::newRow("kind 1, race " + r) << 1 << race << 0 << some(k1 + n + order);
        QTest::newRow("kind 2, race " + r) << 2 << race << 0 << some(k2 + n);
        QTest::newRow("kind 1, race " + r + ", batch 5") << 1 << race << 5 << some(k1 + n + order);
        QTest::newRow("kind 0, race " + r) << 0 << race << 0 << some(kKind0);
        QTest::newRow("kind 3, race " + r) << 3 << race << 1 << some(kKind3Batch2);
    }
    QTest::newRow("kind 1, race 0 written out")
        << 1 << 0 << 0 << some(k1 + "0 and mc<>0 order by mc");
    QTest::newRow("kind 2, race 10000 written out") << 2 << 10000 << 2 << some(k2 + "10000");
    QTest::newRow("kind 3, batch 0") << 3 << 0 << 0 << some(kKind3Batch1);
    QTest::newRow("kind 3, batch 1") << 3 << 0 << 1 << some(kKind3Batch2);
    QTest::newRow("kind 3, batch 2") << 3 << 0 << 2 << some(kKind3Batch3);
    QTest::newRow("kind 3, batch -1") << 3 << 0 << -1 << none;
    QTest::newRow("kind 3, batch 3") << 3 << 0 << 3 << none;
    QTest::newRow("kind -1") << -1 << 1 << 0 << none;
    // Kinds count from 0, so the size of the list is the first number without a kind, and this row
    // moves along when the list grows.
    QTest::newRow("one past the last kind")
        << static_cast<int>(exportKinds().size()) << 1 << 0 << none;
    QTest::newRow("kind 100") << 100 << 1 << 0 << none;
}

void TestQueriesText::text() {
    QFETCH(int, kind);
    QFETCH(int, race);
    QFETCH(int, batch);
    QFETCH(std::optional<std::string>, expected);
    const std::optional<std::string> got = exportQueryText(kind, race, batch);
    QCOMPARE(got.has_value(), expected.has_value());
    // Both optionals are known to hold a value here, since a failed QCOMPARE returns from the
    // function.
    if (got) QCOMPARE(QString::fromStdString(*got), QString::fromStdString(*expected));
}

QTEST_GUILESS_MAIN(TestQueriesText)
#include "tst_queriestext.moc"
