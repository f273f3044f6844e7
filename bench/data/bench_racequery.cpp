// Opens big.mdb and runs the race-results export query for races 1 and 2, printing the wall
// time of each step and the peak memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "data/connection/ExportQueries.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since `start`.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The peak resident memory of this process in MiB.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs the race-results query for `race`, reading every value as its worksheet cell would.
void runRace(data::connection::TADOQuery& query, int race) {
    const Clock::time_point start = Clock::now();
    query.close();
    data::connection::SelectQuery(query, 1, race, 0);
    query.open();
    const double opened = secondsSince(start);
    std::size_t bytes = 0;
    for (query.first(); !query.eof(); query.next())
        for (int c = 0; c < query.columnCount(); ++c) bytes += query.valueAsText(c).size();
    std::printf("race %d: %d rows, query %.3f s, with reading every value %.3f s (%zu bytes)\n",
                race, query.recordCount(), opened, secondsSince(start), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : BIG_DATABASE;
    try {
        const Clock::time_point start = Clock::now();
        data::connection::TADOConnection connection;
        connection.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path +
                                       ";Mode=Read;Jet OLEDB:Engine Type=5");
        connection.open();
        std::printf("open: %.3f s\n", secondsSince(start));
        data::connection::TADOQuery query(connection);
        runRace(query, 1);
        runRace(query, 2);
        std::printf("total: %.3f s\n", secondsSince(start));
        std::printf("peak memory: %.1f MiB\n", peakMegabytes());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
