#include "JetDatabase.h"

#include "DataError.h"
#include "JetHeader.h"
#include "JetTableSource.h"

namespace data {

std::unique_ptr<data::TableSource> openJetDatabase(const std::string& path,
                                                   const std::string& password) {
    jet::JetHeader header = jet::readJetHeader(path);
    jet::unmaskHeader(header.page.data());
    const std::optional<std::string> stored = jet::storedPassword(header.page.data());
    if (stored && *stored != password) throw DataError("数据库密码错误");
    return std::make_unique<jet::JetTableSource>(path, header.pageCount);
}

}  // namespace data
