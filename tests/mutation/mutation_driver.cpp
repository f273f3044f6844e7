// Opens the database the program opens (the built-in connection string under $WINEPREFIX), then
// either runs every export kind to a worksheet in OUTDIR ("exports") or reads every table whole
// ("scan"), and prints one line: "RESULT", then tab-separated `key:outcome` items, where the
// outcome is "ok:HASH" (of the worksheet or of the values read), "empty" (no rows) or
// "error:CODE:TEXT" (the error's code, as OutcomeCode.h writes it, and the message the user
// would see). When the open fails, the item "cause:CODE" is the cause the connection reported
// for it, from which the diagnostics line is made. The password is read from standard input.
//
//   mutation_driver exports|scan OUTDIR < password
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "command/ExportCommand.h"
#include "data/errors/DataError.h"
#include "data/errors/ErrorCatalogue.h"
#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/ExportKinds.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"
#include "mutation/OutcomeCode.h"
#include "worksheet/WorksheetError.h"

namespace {

using data::connection::TADOConnection;
using data::connection::TADOQuery;
using data::values::Value;

struct Hash {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 0x100000001b3ull;
    }
    void add(const std::string& s) {
        const std::uint64_t n = s.size();
        add(&n, sizeof n);
        add(s.data(), s.size());
    }
    std::string text() const {
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        return buf;
    }
};

// A message on one line, without the separators of the verdict.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// A table name as an item key: no separator of the verdict, no ':'.
std::string keyOf(std::string name) {
    for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r' || c == ':') c = '_';
    return name;
}

std::string failure(const std::exception& e) {
    if (const auto* d = dynamic_cast<const data::errors::DataError*>(&e))
        return "error:" + mutation::outcomeCode(d->code()) + ":" + oneLine(e.what());
    if (const auto* w = dynamic_cast<const worksheet::WorksheetError*>(&e))
        return "error:" + mutation::worksheetOutcomeCode(static_cast<int>(w->code())) + ":" +
               oneLine(e.what());
    return "exception:" + oneLine(e.what());
}

std::string fileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Hash h;
    h.add(bytes);
    return h.text();
}

struct Export {
    std::string key;
    command::ExportChoice choice;
};

// Every export kind of the table, race 1 where it takes a race number and each batch where it
// takes the batch ("k3b0" ...); the first kind that takes a race number runs race 2 as well
// ("k1r2"), for a second race's rows through the same query.
std::vector<Export> exportsToRun() {
    using data::connection::KindInput;
    std::vector<Export> exports;
    bool secondRace = false;
    for (const data::connection::ExportKind& kind : data::connection::exportKinds()) {
        const std::string key = "k" + std::to_string(kind.index);
        if (kind.input == KindInput::Batch) {
            for (int batch = 0; batch < data::connection::kBatchCount; ++batch)
                exports.push_back({key + "b" + std::to_string(batch), {kind.index, 1, batch}});
            continue;
        }
        exports.push_back({key, {kind.index, 1, 0}});
        if (kind.input == KindInput::RaceNumber && !secondRace) {
            exports.push_back({key + "r2", {kind.index, 2, 0}});
            secondRace = true;
        }
    }
    return exports;
}

std::string runExport(TADOConnection& connection, const Export& e, const std::string& outDir) {
    try {
        TADOQuery query(connection);
        const std::string path = outDir + "/" + e.key + ".xls";
        if (command::runExport(query, e.choice, path, worksheet::ExportOptions{}) ==
            command::ExportOutcome::NoRows)
            return "empty";
        const std::string hash = fileHash(path);
        std::remove(path.c_str());
        return "ok:" + hash;
    } catch (const std::exception& ex) {
        return failure(ex);
    }
}

void addValue(Hash& h, const Value& v) {
    const auto kind = static_cast<std::uint8_t>(v.kind());
    h.add(&kind, 1);
    switch (v.kind()) {
        case Value::Kind::Null:
            break;
        case Value::Kind::Boolean:
        case Value::Kind::Integer:
        case Value::Kind::Currency: {
            const std::int64_t n = v.number();
            h.add(&n, sizeof n);
            break;
        }
        case Value::Kind::Double:
        case Value::Kind::Date: {
            const double d = v.real();
            h.add(&d, sizeof d);
            break;
        }
        default:
            h.add(v.bytes());
    }
}

std::string scanTable(data::values::TableSource& tables, const std::string& name) {
    try {
        const data::values::TableDef* def = tables.findTable(name);
        if (def == nullptr) return failure(data::errors::unknownTable(name));
        Hash h;
        std::uint64_t rows = 0;
        for (const auto& c : def->columns) h.add(c.name);
        tables.scan(*def, [&](data::values::RowView& row) {
            ++rows;
            for (std::size_t i = 0; i < def->columns.size(); ++i) addValue(h, row.value(i));
        });
        if (rows == 0) return "empty";
        return "ok:" + h.text();
    } catch (const std::exception& ex) {
        return failure(ex);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mutation_driver exports|scan OUTDIR < password\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string outDir = argv[2];
    std::string password;
    std::getline(std::cin, password);

    std::vector<std::string> items;
    TADOConnection connection;
    connection.setOpenFailureHandler([&items](const data::connection::OpenFailure& failure) {
        items.push_back("cause:" + mutation::outcomeCode(failure.code));
    });
    try {
        connection.setConnectionString(data::connection::buildConnectionString(password));
        connection.open();
        items.push_back("open:ok");
    } catch (const std::exception& ex) {
        items.push_back("open:" + failure(ex));
    }
    if (connection.connected()) {
        if (mode == "exports") {
            for (const Export& e : exportsToRun())
                items.push_back(e.key + ":" + runExport(connection, e, outDir));
        } else {
            try {
                data::values::TableSource& tables = connection.tables();
                for (const std::string& name : tables.tableNames())
                    items.push_back("t." + keyOf(name) + ":" + scanTable(tables, name));
            } catch (const std::exception& ex) {
                items.push_back("tables:" + failure(ex));
            }
        }
    }
    std::string line = "RESULT";
    for (const std::string& item : items) line += "\t" + item;
    std::cout << line << std::endl;
    return 0;
}
