#include "data/jet/JetDatabase.h"

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetTableSource.h"

namespace data::jet {

std::unique_ptr<values::TableSource> openJetDatabase(const std::string& path,
                                                     const std::string& password) {
    jet::JetHeader header = jet::readJetHeader(path);
    const JetFormat& format = *header.format;
    jet::unmaskHeader(format, header.page.data());
    // A creation date no file can have is a damaged header, whatever its password bytes say.
    if (!jet::plausibleCreationDate(format, header.page.data())) throw errors::databaseDamaged();
    const std::optional<std::string> stored = jet::storedPassword(format, header.page.data());
    if (stored && *stored != password)
        throw password.empty() ? errors::passwordMissing() : errors::wrongPassword();
    return std::make_unique<jet::JetTableSource>(path, format, header.pageCount,
                                                 jet::pageKey(format, header.page.data()));
}

}  // namespace data::jet
