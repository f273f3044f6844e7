// Exports a synthetic 65,535-row x 18-column result set and, in turn with it, a bare loop making
// the same write(2) calls of the same sizes; prints each pair's times, the write calls and the
// peak memory. Usage: bench_worksheet_export [FOLDER] [PAIRS]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "worksheet/ExportRun.h"
#include "worksheet/ExportToWorksheet.h"
#include "data/values/MemoryResultSet.h"
#include "worksheet/OutputDevice.h"

using data::values::Column;
using data::values::Value;
using resultset::DataType;

namespace {

constexpr int kRows = 65535;
constexpr int kColumns = 18;

// Peak resident memory of this process so far, in KiB.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Mixed columns: text (GBK names), integers and doubles in turn.
data::values::MemoryResultSet syntheticResultSet() {
    static const char* const names[] = {"张三", "李四", "王五", "赵六", "鸽王一号", "Blue Bar"};
    std::vector<Column> columns;
    for (int c = 0; c < kColumns; ++c) {
        const DataType type = c % 3 == 0   ? DataType::String
                              : c % 3 == 1 ? DataType::Integer
                                           : DataType::Float;
        columns.push_back({"col" + std::to_string(c), type});
    }
    std::vector<data::values::MemoryResultSet::Row> rows(kRows);
    for (int r = 0; r < kRows; ++r) {
        rows[r].reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            if (c % 3 == 0)
                rows[r].push_back(Value::text(std::string(names[(r + c) % 6]) + std::to_string(r)));
            else if (c % 3 == 1)
                rows[r].push_back(Value::integer(r * 37 - c * 1000));
            else
                rows[r].push_back(Value::real(r / 7.0 + c));
        }
    }
    return data::values::MemoryResultSet(std::move(columns), std::move(rows));
}

// Keeps only the size of every write.
class SizeRecorder : public worksheet::OutputDevice {
  public:
    std::vector<unsigned short> sizes;
    void write(const unsigned char*, std::size_t size) override {
        sizes.push_back(static_cast<unsigned short>(size));
    }
};

// The same write(2) calls, with nothing in between: create, write every size, close.
void bareLoop(const std::string& path, const std::vector<unsigned short>& sizes) {
    static std::vector<unsigned char> bytes(65536, 'x');
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) std::exit(1);
    for (unsigned short size : sizes)
        if (::write(fd, bytes.data(), size) != size) std::exit(1);
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::string folder =
        argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::string exportPath = folder + "/bench-export.xls";
    const std::string barePath = folder + "/bench-bare.bin";

    data::values::MemoryResultSet rs = syntheticResultSet();
    const long beforeKiB = peakKiB();
    worksheet::ExportToWorksheet(exportPath, worksheet::ExportOptions{},
                                 rs);  // warms up, and alone sets the peak
    const long afterKiB = peakKiB();

    SizeRecorder recorder;
    worksheet::exportToDevice(recorder, worksheet::ExportOptions{}, rs);
    bareLoop(barePath, recorder.sizes);  // warms up the bare loop's file as well

    std::printf("rows x columns: %d x %d (+ heading row), output in %s\n", kRows, kColumns,
                folder.c_str());
    std::printf("write calls: %zu\n", recorder.sizes.size());
    // Export and floor in turn, one pair a line: the figures bench/run.sh takes medians of.
    for (int i = 0; i < pairs; ++i) {
        auto start = std::chrono::steady_clock::now();
        worksheet::ExportToWorksheet(exportPath, worksheet::ExportOptions{}, rs);
        const double exported = secondsSince(start);
        start = std::chrono::steady_clock::now();
        bareLoop(barePath, recorder.sizes);
        const double floor = secondsSince(start);
        std::printf("pair %d: export %.6f s, floor %.6f s\n", i + 1, exported, floor);
        std::fflush(stdout);
    }
    ::unlink(exportPath.c_str());
    ::unlink(barePath.c_str());
    std::printf("peak memory: %ld KiB with the result set, %ld KiB added by the export\n", afterKiB,
                afterKiB - beforeKiB);
    return 0;
}
