#include "data/jet/JetDatabase.h"

#include <string.h>

#include <utility>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetTableSource.h"

namespace data::jet {
namespace {

// Overwrites every byte the text's buffer holds, its short-text room included, with writes the
// compiler keeps even though the text is freed next; a text moved from keeps its bytes there.
void wipeText(std::string& text) {
    text.resize(text.capacity());
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

// Page 0 read, unmasked and checked, with the password it stores. Both are wiped when it ends:
// the unmasked page holds the password as well.
struct CheckedHeader {
    JetHeader header;
    std::optional<std::string> stored;

    ~CheckedHeader() {
        if (stored) wipeText(*stored);
        if (!header.page.empty()) ::explicit_bzero(header.page.data(), header.page.size());
    }
};

CheckedHeader readCheckedHeader(const std::string& path) {
    CheckedHeader checked{readJetHeader(path), std::nullopt};
    const JetFormat& format = *checked.header.format;
    unmaskHeader(format, checked.header.page.data());
    // A creation date no file can have is a damaged header, whatever its password bytes say.
    if (!plausibleCreationDate(format, checked.header.page.data())) throw errors::databaseDamaged();
    checked.stored = storedPassword(format, checked.header.page.data());
    return checked;
}

std::unique_ptr<values::TableSource> tablesOf(const std::string& path, const JetHeader& header) {
    const JetFormat& format = *header.format;
    return std::make_unique<JetTableSource>(path, format, header.pageCount,
                                            pageKey(format, header.page.data()));
}

}  // namespace

std::unique_ptr<values::TableSource> openJetDatabase(const std::string& path,
                                                     const std::string& password) {
    CheckedHeader checked = readCheckedHeader(path);
    const JetPasswordCheck check(std::move(checked.stored));
    if (!check.admits(password))
        throw password.empty() ? errors::passwordMissing() : errors::wrongPassword();
    return tablesOf(path, checked.header);
}

JetDatabaseBeforePassword openJetDatabaseBeforePassword(const std::string& path) {
    CheckedHeader checked = readCheckedHeader(path);
    JetDatabaseBeforePassword opened;
    opened.password = JetPasswordCheck(std::move(checked.stored));
    opened.tables = tablesOf(path, checked.header);
    return opened;
}

JetPasswordCheck::JetPasswordCheck(std::optional<std::string> stored) : stored_(std::move(stored)) {
    if (stored) wipeText(*stored);
}

JetPasswordCheck::~JetPasswordCheck() { wipe(); }

JetPasswordCheck::JetPasswordCheck(JetPasswordCheck&& other) noexcept
    : stored_(std::move(other.stored_)) {
    other.wipe();
}

JetPasswordCheck& JetPasswordCheck::operator=(JetPasswordCheck&& other) noexcept {
    if (this != &other) {
        wipe();
        stored_ = std::move(other.stored_);
        other.wipe();
    }
    return *this;
}

bool JetPasswordCheck::admits(const std::string& password) const {
    return !stored_ || *stored_ == password;
}

void JetPasswordCheck::wipe() {
    if (stored_) wipeText(*stored_);
    stored_.reset();
}

}  // namespace data::jet
