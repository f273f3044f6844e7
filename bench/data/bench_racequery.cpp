// Opens big.mdb and runs the race-results export query for race 1 the way the program does,
// then reports what the held result costs: the bytes its store holds per cell, the resident
// memory it adds, and the process's peak resident memory. One "key: value" line per figure.
// Usage: bench_racequery [big.mdb] [race]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "data/connection/ExportQueries.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"
#include "data/sql/ExecuteSelect.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The resident memory of this process now, in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The peak resident memory of this process, in bytes.
double peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : BIG_DATABASE;
    const int race = argc > 2 ? std::atoi(argv[2]) : 1;
    try {
        Clock::time_point start = Clock::now();
        data::connection::TADOConnection connection;
        connection.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path +
                                       ";Mode=Read;Jet OLEDB:Engine Type=5");
        connection.open();
        std::printf("open seconds: %.4f\n", secondsSince(start));
        const std::string sql = *data::connection::exportQueryText(1, race, 0);

        // The result as the query keeps it: the executor's store, moved whole into the set.
        const double before = residentBytes();
        start = Clock::now();
        const data::sql::QueryResult result = data::sql::executeSelect(connection.tables(), sql);
        const double seconds = secondsSince(start);
        const double added = residentBytes() - before;
        const double cells = static_cast<double>(result.rows.size() * result.rows.width());
        std::printf("race: %d\n", race);
        std::printf("rows: %zu\n", result.rows.size());
        std::printf("columns: %zu\n", result.rows.width());
        std::printf("query seconds: %.4f\n", seconds);
        std::printf("held bytes: %zu\n", result.rows.heldBytes());
        std::printf("held bytes per cell: %.2f\n",
                    static_cast<double>(result.rows.heldBytes()) / cells);
        std::printf("resident bytes added per cell: %.2f\n", added / cells);

        // The same through the query object, as the program runs it.
        data::connection::TADOQuery query(connection);
        data::connection::SelectQuery(query, 1, race, 0);
        query.open();
        std::printf("query object rows: %d\n", query.recordCount());
        std::printf("peak resident MiB: %.1f\n", peakBytes() / 1048576.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
