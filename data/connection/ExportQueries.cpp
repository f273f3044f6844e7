#include "data/connection/ExportQueries.h"

#include "data/connection/TADOQuery.h"

namespace data::connection {
namespace {

// The pigeon register read by kind 3 for batch 0..2.
const char* const kPigeonTables[] = {"pigeon", "pigeon2", "pigeon3"};

std::string pigeonRegisterText(const std::string& t) {
    return "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,ring as 电子足环," +
           t + ".hostid as 鸽主编号,pnumber as 参赛卡号,htime as 交鸽时间," + t +
           ".remark as 备注,c1 as 插组1,c2 as 插组2,c3 as 插组3,c4 as 插组4,c5 as 插组5,"
           "c6 as 插组6,c7 as 插组7,c8 as 插组8 from " +
           t + ",host where " + t + ".hostid=host.hostid";
}

}  // namespace

std::optional<std::string> exportQueryText(int kind, int raceNumber, int batch) {
    const std::string race = std::to_string(raceNumber);
    switch (kind) {
        case 0:
            return std::string(
                "select MC AS 名次,area as 所属地区,name as 鸽主姓名,foot as 足环号码,"
                "color as 羽色,arrive as 归巢时间,speed as 分速,ring as 电子环号,"
                "pnumber as 参赛卡号 from xldj where arrive<>\"no\" and mc<>0 order by mc");
        case 1:
            return "select mc as 名次,name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,"
                   "arrive as 归巢时间,ms as 毫秒,speed as 分速,ring as 电子环号,c1 as 插组1,"
                   "c2 as 插组2,c3 as 插组3,c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,"
                   "c8 as 插组8,pnumber as 参赛卡号 from handp where rid=" +
                   race + " and mc<>0 order by mc";
        case 2:
            return "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,"
                   "ring as 电子足环,hostid as 鸽主编号,pnumber as 参赛卡号,c1 as 插组1,"
                   "c2 as 插组2,c3 as 插组3,c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,"
                   "c8 as 插组8,htime as 交鸽时间 from handp where rid=" +
                   race;
        case 3:
            if (batch < 0 || batch > 2) return std::nullopt;
            return pigeonRegisterText(kPigeonTables[batch]);
        case 4:
            return std::string(
                "select hostid as 鸽主编号,area as 所属地区,name as 鸽主姓名,address as 家庭住址,"
                "tel as 联系电话,pcode as 邮政编码,remark as 备注 from host");
        case 5:
            return std::string(
                "select mc as 名次,name as 会员姓名,foot as 足环号码,mc1 as 名次1,speed1 as 分速1,"
                "mc2 as 名次2,speed2 as 分速2,mc3 as 名次3,speed3 as 分速3,mc4 as 名次4,"
                "speed4 as 分速4,mc5 as 名次5,speed5 as 分速5,mc6 as 名次6,speed6 as 分速6,"
                "speed as 累计分速 from gsresult ORDER BY MC");
        default:
            return std::nullopt;
    }
}

void SelectQuery(TADOQuery& query, int kind, int raceNumber, int batch) {
    if (std::optional<std::string> text = exportQueryText(kind, raceNumber, batch))
        query.setCommandText(std::move(*text));
}

}  // namespace data::connection
