// libFuzzer target: the input as a database file, opened without a password (and with the test
// club's, so that a file with one is read too), and opened before its password is checked
// (so that every file's tables are read, whatever password it has), then every table read
// whole, every value decoded. Any message is a fine outcome; a crash, a hang or a sanitizer
// report is not.
// libmdb opens files by path, so the input goes to a temporary file first ($TMPDIR, or /dev/shm).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "data/jet/JetDatabase.h"
#include "support/FixturePasswords.h"

namespace {

std::string temporaryPath() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/dev/shm") +
                       "/raceexport-fuzz-" + std::to_string(::getpid()) + ".mdb";
    return path;
}

void scan(data::values::TableSource& tables) {
    for (const std::string& name : tables.tableNames()) {
        const data::values::TableDef* def = tables.findTable(name);
        if (def == nullptr) continue;
        try {
            tables.scan(*def, [&](data::values::RowView& row) {
                for (std::size_t i = 0; i < def->columns.size(); ++i) (void)row.value(i);
            });
        } catch (const std::exception&) {
        }
    }
}

void openAndScan(const std::string& path, const std::string& password) {
    try {
        scan(*data::jet::openJetDatabase(path, password));
    } catch (const std::exception&) {
    }
}

void openBeforePasswordAndScan(const std::string& path) {
    try {
        data::jet::JetDatabaseBeforePassword opened =
            data::jet::openJetDatabaseBeforePassword(path);
        (void)opened.password.admits("");
        scan(*opened.tables);
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = temporaryPath();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    if (done == size) {
        openAndScan(path, "");
        openAndScan(path, testsupport::kClubPassword);
        openBeforePasswordAndScan(path);
    }
    ::unlink(path.c_str());
    return 0;
}
