/*
 * Holds the table of export queries and turns an entry into the SQL to run. exportKindAt finds the
 * entry by index, and kindQueryText fills its placeholder as the entry's input asks. What goes
 * into the text is either a number formatted from an int or an entry of kBatchRegisters.
 */
#include "data/connection/ExportKinds.h"

namespace data::connection {
namespace {

// `text` with every `placeholder` replaced by `value`.
std::string replaced(std::string_view text, std::string_view placeholder, std::string_view value) {
    std::string out;
    // `at` moves past each match in the source text, so inserted values are not searched again.
    // The placeholder must not be empty, or `at` would never advance.
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(placeholder, at);
        // With no further match `found` is npos, and substr cuts the oversized length down to what
        // is left, so the tail is copied before the return.
        out.append(text.substr(at, found - at));
        if (found == std::string_view::npos) return out;
        out.append(value);
        at = found + placeholder.size();
    }
}

}  // namespace

const std::vector<ExportKind>& exportKinds() {
    // Built once, on the first call, so pointers from exportKindAt stay valid. Lookup goes by
    // position, so the order must keep agreeing with the number that opens each entry.
    static const std::vector<ExportKind> kinds = {
        {0, "训放成绩", "训放成绩", KindInput::Nothing,
         "select MC AS 名次,area as 所属地区,name as 鸽主姓名,foot as 足环号码,color as 羽色,"
         "arrive as 归巢时间,speed as 分速,ring as 电子环号,pnumber as 参赛卡号 from xldj "
         "where arrive<>\"no\" and mc<>0 order by mc"},
        {1, "比赛成绩", "比赛成绩", KindInput::RaceNumber,
         "select mc as 名次,name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,"
         "arrive as 归巢时间,ms as 毫秒,speed as 分速,ring as 电子环号,c1 as 插组1,c2 as 插组2,"
         "c3 as 插组3,c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,c8 as 插组8,"
         "pnumber as 参赛卡号 from handp where rid={race} and mc<>0 order by mc"},
        {2, "交鸽资料", "交鸽资料", KindInput::RaceNumber,
         "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,ring as 电子足环,"
         "hostid as 鸽主编号,pnumber as 参赛卡号,c1 as 插组1,c2 as 插组2,c3 as 插组3,"
         "c4 as 插组4,c5 as 插组5,c6 as 插组6,c7 as 插组7,c8 as 插组8,htime as 交鸽时间 "
         "from handp where rid={race}"},
        {3, "赛鸽资料", "赛鸽资料", KindInput::Batch,
         "select name as 姓名,area as 所属地区,foot as 足环号码,color as 羽色,ring as 电子足环,"
         "{register}.hostid as 鸽主编号,pnumber as 参赛卡号,htime as 交鸽时间,"
         "{register}.remark as 备注,c1 as 插组1,c2 as 插组2,c3 as 插组3,c4 as 插组4,"
         "c5 as 插组5,c6 as 插组6,c7 as 插组7,c8 as 插组8 from {register},host "
         "where {register}.hostid=host.hostid"},
        {4, "鸽主资料", "鸽主资料", KindInput::Nothing,
         "select hostid as 鸽主编号,area as 所属地区,name as 鸽主姓名,address as 家庭住址,"
         "tel as 联系电话,pcode as 邮政编码,remark as 备注 from host"},
        {5, "关赛成绩", "关赛成绩", KindInput::Nothing,
         "select mc as 名次,name as 会员姓名,foot as 足环号码,mc1 as 名次1,speed1 as 分速1,"
         "mc2 as 名次2,speed2 as 分速2,mc3 as 名次3,speed3 as 分速3,mc4 as 名次4,"
         "speed4 as 分速4,mc5 as 名次5,speed5 as 分速5,mc6 as 名次6,speed6 as 分速6,"
         "speed as 累计分速 from gsresult ORDER BY MC"},
    };
    return kinds;
}

const ExportKind* exportKindAt(int index) {
    const std::vector<ExportKind>& kinds = exportKinds();
    if (index < 0 || static_cast<std::size_t>(index) >= kinds.size()) return nullptr;
    return &kinds[static_cast<std::size_t>(index)];
}

std::optional<std::string> kindQueryText(const ExportKind& kind, int raceNumber, int batch) {
    switch (kind.input) {
        case KindInput::Nothing:
            return std::string(kind.sql);
        case KindInput::RaceNumber:
            // For race 12 the results query then reads "where rid=12 and mc<>0".
            return replaced(kind.sql, kRacePlaceholder, std::to_string(raceNumber));
        case KindInput::Batch:
            // Checked before the batch indexes the register table; the caller gets no text instead
            // of a query on a wrong table.
            if (batch < 0 || batch >= kBatchCount) return std::nullopt;
            // The name stands in the column prefixes as well as in the from clause, so every
            // occurrence has to be replaced with the same register.
            return replaced(kind.sql, kRegisterPlaceholder,
                            kBatchRegisters[static_cast<std::size_t>(batch)]);
    }
    return std::nullopt;
}

}  // namespace data::connection
