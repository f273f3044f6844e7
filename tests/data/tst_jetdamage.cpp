// Damaged copies of the fixtures, one structure at a time: each gives the damage message,
// never a success with wrong rows, and never the message for a wrong password or a missing
// column.
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

#include "data/errors/DataError.h"
#include "data/jet/JetDatabase.h"
#include "data/sql/ExecuteSelect.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/JetBytes.h"
#include "support/TableRows.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

namespace {

// --- The file's structures, found the way the format lays them out --------------------------

// The definition page of the table with that row count and column count.
int definitionPage(const QByteArray& b, quint32 rows, int columns) {
    for (int p = 3; p < pageCount(b); ++p) {
        const int at = p * kJetPageSize;
        if (u8(b, at) == 2 && u32(b, at + 16) == rows && u16(b, at + 45) == columns) return p;
    }
    return -1;
}

// The file offset of the 25-byte entry of column `i` in the definition on `page`.
int columnEntry(const QByteArray& b, int page, int i) {
    const int at = page * kJetPageSize;
    return at + 63 + 12 * int(u32(b, at + 51)) + 25 * i;
}

// The file offset of the length of the last column name in the definition on `page`.
int lastNameLength(const QByteArray& b, int page) {
    const int columns = u16(b, page * kJetPageSize + 45);
    int at = columnEntry(b, page, columns);
    for (int i = 0; i + 1 < columns; ++i) at += 2 + u16(b, at);
    return at;
}

// Swaps pages `p` and `q` of the file; false when either is missing.
bool swapPages(QByteArray& b, int p, int q) {
    if (p < 0 || q < 0 || p == q) return false;
    const QByteArray first = b.mid(p * kJetPageSize, kJetPageSize);
    b.replace(p * kJetPageSize, kJetPageSize, b.mid(q * kJetPageSize, kJetPageSize));
    b.replace(q * kJetPageSize, kJetPageSize, first);
    return true;
}

// A row as its page's slot table marks it: where the slot word and the row bytes lie.
struct Row {
    int page = 0;
    int slot = 0;
    int slotAt = 0;  // file offset of the slot word
    int at = 0;      // file offset of the row
    int length = 0;
    int flags = 0;
};

// Every row slot of the data pages of the table defined on `owner`, in page order.
std::vector<Row> rowsOf(const QByteArray& b, quint32 owner) {
    std::vector<Row> rows;
    for (int p = 1; p < pageCount(b); ++p) {
        const int at = p * kJetPageSize;
        if (u8(b, at) != 1 || u32(b, at + 4) != owner) continue;
        const int count = u16(b, at + 12);
        for (int s = 0; s < count; ++s) {
            Row r;
            r.page = p;
            r.slot = s;
            r.slotAt = at + 14 + 2 * s;
            const int word = u16(b, r.slotAt);
            r.flags = word & 0xc000;
            const int end = s == 0 ? kJetPageSize : (u16(b, r.slotAt - 2) & 0x1fff);
            r.at = at + (word & 0x1fff);
            r.length = end - (word & 0x1fff);
            rows.push_back(r);
        }
    }
    return rows;
}

// The rows of the table that are stored where their slot is (not moved, not deleted).
std::vector<Row> liveRowsOf(const QByteArray& b, quint32 owner) {
    std::vector<Row> live;
    for (const Row& r : rowsOf(b, owner))
        if (r.flags == 0) live.push_back(r);
    return live;
}

// Where the row's variable-offset table and its parts lie.
struct VarTable {
    int maskSize = 0;
    int countAt = 0;  // file offset of the count of variable columns
    int count = 0;
    int entryAt(int i) const { return countAt - 2 - 2 * i; }  // entry i; entry count ends data
};
VarTable varTable(const QByteArray& b, const Row& r) {
    VarTable t;
    t.maskSize = (u16(b, r.at) + 7) / 8;
    t.countAt = r.at + r.length - t.maskSize - 2;
    t.count = u16(b, t.countAt);
    return t;
}

// The file offset and length of variable column `v` of a row.
QPair<int, int> varField(const QByteArray& b, const Row& r, int v) {
    const VarTable t = varTable(b, r);
    const int from = u16(b, t.entryAt(v));
    const int to = u16(b, t.entryAt(v + 1));
    return {r.at + from, to - from};
}

// --- The club database's host table and its remarks ---------------------------------------

constexpr int kRemark = 5;  // host.remark is the sixth variable column

// The file offset of the remark header of the first host row whose remark is of `kind`
// (0x80 inline, 0x40 on one long-value row, 0x00 a chain); -1 when there is none.
int remarkHeader(const QByteArray& b, int kind) {
    const int host = definitionPage(b, 13, 7);
    for (const Row& r : liveRowsOf(b, quint32(host))) {
        const auto [at, length] = varField(b, r, kRemark);
        if (length >= 12 && u8(b, at + 3) == kind) return at;
    }
    return -1;
}

// The file offset of the long-value row a pointer leads to.
int longValueRow(const QByteArray& b, quint32 pointer) {
    const int page = int(pointer >> 8);
    const int slot = int(pointer & 0xff);
    return page * kJetPageSize + (u16(b, page * kJetPageSize + 14 + 2 * slot) & 0x1fff);
}

// A change to a copy of a fixture; false when the structure to change was not found.
using Damage = std::function<bool(QByteArray&)>;

struct Case {
    const char* name;
    Damage damage;
    const char* message;
};

// What opening the file and reading every column of every row of every table gave.
QString readAll(const QString& path, const std::string& password, std::size_t* rows);

// What a query of every column of every table gave, as the export runs it: each value goes
// into the result through the query's own path.
QString queryAll(const QString& path, const std::string& password) {
    try {
        auto db = data::jet::openJetDatabase(path.toStdString(), password);
        for (const std::string& name : db->tableNames())
            data::sql::executeSelect(*db, "select * from [" + name + "]");
    } catch (const data::errors::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// What opening the file and reading every column of every row of every table gave; the file
// is left as it was. A query of every table must give the same.
QString openAndReadAll(const QString& path, const std::string& password, std::size_t* rows) {
    UnchangedFixtures files;
    files.watch(path);
    const QString queried = queryAll(path, password);
    const QString read = readAll(path, password, rows);
    if (queried != read) return QStringLiteral("query: %1; rows: %2").arg(queried, read);
    return read;
}

QString readAll(const QString& path, const std::string& password, std::size_t* rows) {
    try {
        auto db = data::jet::openJetDatabase(path.toStdString(), password);
        for (const std::string& name : db->tableNames()) {
            const data::values::TableDef* def = db->findTable(name);
            if (def == nullptr)
                return QString::fromUtf8("找不到表 ") + QString::fromStdString(name);
            const std::size_t n = readAllRows(*db, *def).size();
            if (rows != nullptr) *rows += n;
        }
    } catch (const data::errors::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

const char kHostDamaged[] = "数据库文件已损坏（表 host）";
const char kHandpDamaged[] = "数据库文件已损坏（表 handp）";

// Damages to the club database: definitions, rows, long values.
const std::vector<Case>& clubCases() {
    static const std::vector<Case> cases = {
        // Table definitions: the open fails, before any column is looked up.
        {"column number beyond the row width",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             put16(b, columnEntry(b, host, 1) + 5, 200);
             return true;
         },
         kHostDamaged},
        {"column number just past the row width",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             put16(b, columnEntry(b, host, 6) + 5, 7);
             return true;
         },
         kHostDamaged},
        {"two columns with one number",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             put16(b, columnEntry(b, host, 2) + 5, u16(b, columnEntry(b, host, 1) + 5));
             return true;
         },
         kHostDamaged},
        {"variable-column count 0",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             put16(b, host * kJetPageSize + 43, 0);
             return true;
         },
         kHostDamaged},
        {"variable-column number beyond the count",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             put16(b, columnEntry(b, host, 3) + 7, 40);
             return true;
         },
         kHostDamaged},
        {"fixed column beyond the page",
         [](QByteArray& b) {
             const int handp = definitionPage(b, 36, 22);
             if (handp < 0) return false;
             put16(b, columnEntry(b, handp, 2) + 21, 5000);
             return true;
         },
         kHandpDamaged},
        {"fixed column of the wrong size",
         [](QByteArray& b) {
             const int handp = definitionPage(b, 36, 22);
             if (handp < 0) return false;
             put16(b, columnEntry(b, handp, 2) + 23, 2);  // mc, a LONG
             return true;
         },
         kHandpDamaged},
        {"usage map beyond the file",
         [](QByteArray& b) {
             // Either map form starts with a page number at byte 1: the first page of an
             // inline map, the first map page of a map of pages.
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             const int map = longValueRow(b, u32(b, host * kJetPageSize + 55));
             put32(b, map + 1, 0x00ffff00u);
             return true;
         },
         kHostDamaged},
        {"usage map of an unknown kind",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             b[longValueRow(b, u32(b, host * kJetPageSize + 55))] = char(7);
             return true;
         },
         kHostDamaged},
        {"fixed columns overlapping",
         [](QByteArray& b) {
             const int handp = definitionPage(b, 36, 22);
             if (handp < 0) return false;
             const int at = columnEntry(b, handp, 2) + 21;  // mc, after id and rid
             put16(b, at, u16(b, at) - 1);
             return true;
         },
         kHandpDamaged},
        {"column name with a control character",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             const QByteArray remark("r\0e\0m\0a\0r\0k\0", 12);
             const qsizetype at = b.indexOf(remark, host * kJetPageSize);
             if (at < 0 || at >= (host + 1) * kJetPageSize) return false;
             b[at + 2] = char(0x01);
             return true;
         },
         kHostDamaged},
        {"column of a type Jet 4.0 does not have",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             b[columnEntry(b, host, 4)] = char(13);
             return true;
         },
         kHostDamaged},
        {"compressed text column turned into bytes",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             const int at = columnEntry(b, host, 2);  // name, TEXT with compression
             if (u8(b, at) != 10 || (u8(b, at + 16) & 1) == 0) return false;
             b[at] = char(9);
             return true;
         },
         kHostDamaged},
        {"column name of half a code unit more",
         [](QByteArray& b) {
             // The names follow the entries, each a 16-bit byte length and UTF-16LE.
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             const int at = columnEntry(b, host, 7);
             put16(b, at, u16(b, at) + 1);
             return true;
         },
         kHostDamaged},
        {"two catalog rows naming one definition",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             const int pigeon = definitionPage(b, 30, 16);
             if (host < 0 || pigeon < 0) return false;
             for (const Row& r : liveRowsOf(b, 2)) {
                 if ((u32(b, r.at + 2) & 0xffffff) != quint32(host)) continue;
                 put32(b, r.at + 2, (u32(b, r.at + 2) & 0xff000000u) | quint32(pigeon));
                 return true;
             }
             return false;
         },
         "数据库文件已损坏"},
        {"LONG column made BOOLEAN, keeping its bytes",
         [](QByteArray& b) {
             // A BOOLEAN lives in the null mask: one with fixed bytes was another type.
             const int handp = definitionPage(b, 36, 22);
             if (handp < 0 || u8(b, columnEntry(b, handp, 2)) != 4) return false;
             b[columnEntry(b, handp, 2)] = char(1);  // mc
             return true;
         },
         kHandpDamaged},
        {"last column name running past the definition",
         [](QByteArray& b) {
             // pigeon has no index: the name lengths end where the definition does.
             const int pigeon = definitionPage(b, 30, 16);
             if (pigeon < 0) return false;
             const int at = lastNameLength(b, pigeon);
             put16(b, at, u16(b, at) + 16);
             return true;
         },
         "数据库文件已损坏（表 pigeon）"},
        {"definitions of two tables with rows swapped",
         [](QByteArray& b) {
             // Each map then marks pages whose rows belong to the other definition.
             return swapPages(b, definitionPage(b, 13, 7), definitionPage(b, 36, 22));
         },
         kHostDamaged},
        {"definitions of two empty tables swapped",
         [](QByteArray& b) {
             // No rows to tell them apart, but the system table's index names its own page.
             return swapPages(b, definitionPage(b, 0, 8), definitionPage(b, 0, 16));
         },
         "数据库文件已损坏（表 pigeon3）"},
        // Rows: their own structure.
        {"row column count beyond the definition",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.empty()) return false;
             put16(b, rows[0].at, 200);
             return true;
         },
         kHostDamaged},
        {"row column count 0",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.empty()) return false;
             put16(b, rows[0].at, 0);
             return true;
         },
         kHostDamaged},
        {"variable offsets out of order",
         [](QByteArray& b) {
             for (const Row& r : liveRowsOf(b, quint32(definitionPage(b, 13, 7)))) {
                 const VarTable t = varTable(b, r);
                 const int a = u16(b, t.entryAt(1));
                 const int c = u16(b, t.entryAt(2));
                 if (a == c) continue;
                 put16(b, t.entryAt(1), c);
                 put16(b, t.entryAt(2), a);
                 return true;
             }
             return false;
         },
         kHostDamaged},
        {"variable data beyond the row",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.empty()) return false;
             const VarTable t = varTable(b, rows[0]);
             put16(b, t.entryAt(t.count), rows[0].length + 10);
             return true;
         },
         kHostDamaged},
        {"variable count beyond the row's columns",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.empty()) return false;
             put16(b, varTable(b, rows[0]).countAt, 300);
             return true;
         },
         kHostDamaged},
        {"variable count 0 in a row",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.empty()) return false;
             put16(b, varTable(b, rows[0]).countAt, 0);
             return true;
         },
         kHostDamaged},
        {"row column count one short",
         [](QByteArray& b) {
             // The last column's variable entry is still there: the count is wrong, not old.
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.empty()) return false;
             put16(b, rows[0].at, u16(b, rows[0].at) - 1);
             return true;
         },
         kHostDamaged},
        {"row column count one short of a set BOOLEAN",
         [](QByteArray& b) {
             // pigeon's last column c8 is a BOOLEAN: only the mask holds it.
             for (const Row& r : liveRowsOf(b, quint32(definitionPage(b, 30, 16)))) {
                 const int columns = u16(b, r.at);
                 const int maskAt = r.at + r.length - (columns + 7) / 8;
                 if (columns != 16 || (u8(b, maskAt + 1) & 0x80) == 0) continue;
                 put16(b, r.at, 15);
                 return true;
             }
             return false;
         },
         "数据库文件已损坏（表 pigeon）"},
        {"text of an odd length",
         [](QByteArray& b) {
             // host.area holds Chinese, stored as plain UTF-16: one byte more is half a unit.
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             for (const Row& r : rows) {
                 const auto [at, length] = varField(b, r, 0);
                 if (length < 4 || u8(b, at) == 0xff) continue;
                 const VarTable t = varTable(b, r);
                 put16(b, t.entryAt(1), u16(b, t.entryAt(1)) + 1);
                 return true;
             }
             return false;
         },
         kHostDamaged},
        {"fixed columns beyond the row's fixed area",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 36, 22)));
             if (rows.empty()) return false;
             put16(b, varTable(b, rows[0]).entryAt(0), 3);
             return true;
         },
         kHandpDamaged},
        {"row slot outside the page",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.size() < 2) return false;
             put16(b, rows[1].slotAt, 0x1ff0);
             return true;
         },
         kHostDamaged},
        // MEMO headers and their long-value rows.
        {"inline memo length other than its field",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x80);
             if (at < 0) return false;
             put16(b, at, u16(b, at) + 1);
             return true;
         },
         kHostDamaged},
        {"zeroed memo header",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x40);
             if (at < 0) return false;
             b.replace(at, 12, QByteArray(12, '\0'));
             return true;
         },
         kHostDamaged},
        {"memo declared shorter than its stored row",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x40);
             if (at < 0) return false;
             put16(b, at, u16(b, at) - 1);
             return true;
         },
         kHostDamaged},
        {"memo declared longer than its chain",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x00);
             if (at < 0) return false;
             put16(b, at, u16(b, at) + 1);
             return true;
         },
         kHostDamaged},
        {"memo pointer into its own data row",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             for (const Row& r : liveRowsOf(b, quint32(host))) {
                 const auto [at, length] = varField(b, r, kRemark);
                 if (length != 12 || u8(b, at + 3) != 0x40) continue;
                 put32(b, at + 4, quint32(r.page) << 8 | quint32(r.slot));
                 return true;
             }
             return false;
         },
         kHostDamaged},
        {"memo pointer beyond the file",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x40);
             if (at < 0) return false;
             put32(b, at + 4, 0xfffff000u);
             return true;
         },
         kHostDamaged},
        {"memo pointer to a missing row",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x40);
             if (at < 0) return false;
             put32(b, at + 4, (u32(b, at + 4) & 0xffffff00u) | 0xf0u);
             return true;
         },
         kHostDamaged},
        {"memo chain that loops",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x00);
             if (at < 0) return false;
             const quint32 first = u32(b, at + 4);
             put32(b, longValueRow(b, first), first);
             return true;
         },
         kHostDamaged},
        {"memo chain that ends early",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x00);
             if (at < 0) return false;
             put32(b, longValueRow(b, u32(b, at + 4)), 0);
             return true;
         },
         kHostDamaged},
        {"memo header of an unknown kind",
         [](QByteArray& b) {
             const int at = remarkHeader(b, 0x40);
             if (at < 0) return false;
             b[at + 3] = char(0x20);
             return true;
         },
         kHostDamaged},
        {"memo header cut short",
         [](QByteArray& b) {
             // The remark's start moves up to 4 bytes before its end.
             const int host = definitionPage(b, 13, 7);
             for (const Row& r : liveRowsOf(b, quint32(host))) {
                 const VarTable t = varTable(b, r);
                 const int from = u16(b, t.entryAt(kRemark));
                 const int to = u16(b, t.entryAt(kRemark + 1));
                 if (to - from != 12) continue;
                 put16(b, t.entryAt(kRemark), to - 4);
                 return true;
             }
             return false;
         },
         kHostDamaged},
    };
    return cases;
}

// Damages to the table with one column of each type.
const std::vector<Case>& typesCases() {
    static const char kAllTypes[] = "数据库文件已损坏（表 alltypes）";
    static const auto entry = [](const QByteArray& b, int column) {
        const int def = definitionPage(b, 7, 18);
        return def < 0 ? -1 : columnEntry(b, def, column);
    };
    static const std::vector<Case> cases = {
        {"NUMERIC with more decimals than digits",
         [](QByteArray& b) {
             const int at = entry(b, 17);  // n18, NUMERIC(18,4): precision at 11, scale at 12
             if (at < 0 || u8(b, at) != 16 || u8(b, at + 11) != 18) return false;
             b[at + 12] = char(19);
             return true;
         },
         kAllTypes},
        {"NUMERIC of more than 28 digits",
         [](QByteArray& b) {
             const int at = entry(b, 16);  // n9
             if (at < 0 || u8(b, at) != 16) return false;
             b[at + 11] = char(29);
             return true;
         },
         kAllTypes},
        {"NUMERIC turned into the engine's type 17",
         [](QByteArray& b) {
             const int at = entry(b, 16);
             if (at < 0 || u8(b, at) != 16) return false;
             b[at] = char(17);
             return true;
         },
         kAllTypes},
    };
    return cases;
}

// Damages to the moved rows of the Access file with overflow rows.
const std::vector<Case>& overflowCases() {
    static const char kTable1[] = "数据库文件已损坏（表 Table1）";
    // The pointer rows of Table1 (slots with the pointer flag alone).
    static const auto pointers = [](const QByteArray& b) {
        std::vector<Row> found;
        const int def = definitionPage(b, 7, 9);
        for (const Row& r : rowsOf(b, quint32(def)))
            if (r.flags == 0x4000) found.push_back(r);
        return found;
    };
    static const std::vector<Case> cases = {
        {"pointer beyond the file",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             put32(b, p[0].at, 0xffffff00u);
             return true;
         },
         kTable1},
        {"pointer to a page of another table",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             const int def = definitionPage(b, 7, 9);
             for (int page = 1; page < pageCount(b); ++page) {
                 const int at = page * kJetPageSize;
                 if (u8(b, at) != 1 || u32(b, at + 4) == quint32(def)) continue;
                 put32(b, p[0].at, quint32(page) << 8);
                 return true;
             }
             return false;
         },
         kTable1},
        {"pointer to a slot that is a pointer",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.size() < 2) return false;
             put32(b, p[0].at, quint32(p[1].page) << 8 | quint32(p[1].slot));
             return true;
         },
         kTable1},
        {"pointer to itself",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             put32(b, p[0].at, quint32(p[0].page) << 8 | quint32(p[0].slot));
             return true;
         },
         kTable1},
        {"two pointers to one moved row",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.size() < 2) return false;
             put32(b, p[1].at, u32(b, p[0].at));
             return true;
         },
         kTable1},
        {"pointer to a missing slot",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             put32(b, p[0].at, (u32(b, p[0].at) & 0xffffff00u) | 0xc8u);
             return true;
         },
         kTable1},
        {"moved row not marked as moved",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             const quint32 link = u32(b, p[0].at);
             const int slotAt = int(link >> 8) * kJetPageSize + 14 + 2 * int(link & 0xff);
             put16(b, slotAt, u16(b, slotAt) & 0x1fff);
             return true;
         },
         kTable1},
        {"pointer row shorter than a pointer",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty() || p[0].slot == 0) return false;
             // The pointer row starts 2 bytes before the start of the row before it.
             const int before = u16(b, p[0].slotAt - 2) & 0x1fff;
             put16(b, p[0].slotAt, 0x4000 | (before - 2));
             return true;
         },
         kTable1},
    };
    return cases;
}

}  // namespace

class TestJetDamage : public QObject {
    Q_OBJECT

  private:
    UnchangedFixtures fixtures_;
    QTemporaryDir dir_;
    QByteArray club_;
    QByteArray clubNoPass_;
    QByteArray types_;

    // Writes the damaged copy and checks that reading it gives `message`.
    void expectDamage(const QByteArray& original, const Case& c, const std::string& password) {
        QByteArray bytes = original;
        QVERIFY2(c.damage(bytes), "the structure to damage was not found");
        QVERIFY(bytes != original);
        const QString path = dir_.filePath("damaged.mdb");
        QVERIFY(writeWholeFile(path, bytes));
        QCOMPARE(openAndReadAll(path, password, nullptr), QString::fromUtf8(c.message));
    }

  private slots:
    void cleanup() { fixtures_.check(); }

    void initTestCase() {
        QVERIFY(dir_.isValid());
        club_ = readWholeFile(fixtures_.path("club.mdb"));
        clubNoPass_ = readWholeFile(fixtures_.path("club-nopass.mdb"));
        types_ = readWholeFile(fixtures_.path("types.mdb"));
        QVERIFY(club_.size() > 3 * kJetPageSize);
        QVERIFY(clubNoPass_.size() > 3 * kJetPageSize);
        // The undamaged files read whole, so each failure below is the damage's.
        std::size_t rows = 0;
        QCOMPARE(openAndReadAll(fixtures_.path("club.mdb"), kClubPassword, &rows), QString());
        QVERIFY(rows > 0);
    }

    void clubStructures_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < clubCases().size(); ++i)
            QTest::newRow(clubCases()[i].name) << int(i);
    }
    void clubStructures() {
        QFETCH(int, index);
        expectDamage(club_, clubCases()[std::size_t(index)], kClubPassword);
    }

    void typeStructures_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < typesCases().size(); ++i)
            QTest::newRow(typesCases()[i].name) << int(i);
    }
    void typeStructures() {
        QFETCH(int, index);
        expectDamage(types_, typesCases()[std::size_t(index)], "");
    }

    void movedRows_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < overflowCases().size(); ++i)
            QTest::newRow(overflowCases()[i].name) << int(i);
    }
    void movedRows() {
        QFETCH(int, index);
        const QString path = fixtures_.sharedPath("fixtures/real/overflowTestV2000.mdb");
        if (path.isEmpty())
            QSKIP("../shared/fixtures/real is absent: damaged moved rows not checked");
        const QByteArray original = readWholeFile(path);
        QCOMPARE(openAndReadAll(path, "", nullptr), QString());
        expectDamage(original, overflowCases()[std::size_t(index)], "");
    }

    // A file cut short at a page boundary: a table whose definition lies beyond the end is
    // damage at the open, never a missing column or table later.
    void cutShort_data() {
        QTest::addColumn<int>("pages");
        for (int pages : {6, 20, 25, 30, 44, 50})
            QTest::newRow(qPrintable(QString::number(pages))) << pages;
    }
    void cutShort() {
        QFETCH(int, pages);
        QVERIFY(pages * kJetPageSize < club_.size());
        const QString path = dir_.filePath("short.mdb");
        QVERIFY(writeWholeFile(path, club_.left(pages * kJetPageSize)));
        UnchangedFixtures files;
        files.watch(path);
        QString message;
        bool damaged = false;
        try {
            data::jet::openJetDatabase(path.toStdString(), kClubPassword);
        } catch (const data::errors::DataError& e) {
            message = QString::fromUtf8(e.what());
            damaged = e.code() == data::errors::ErrorCode::Damaged;
        }
        QVERIFY2(damaged, qPrintable(message));
    }

    // One bit of the header's creation date flipped: the password's mask changes with it, so
    // the stored bytes decode to something no password can be. That is damage, never a wrong
    // password, for a file with and without a password, with its right password or another.
    void creationDateBitFlipped_data() {
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<int>("bit");
        // Bits 37..63 of the date: those that change its whole days (its fraction is below).
        for (int bit = 37; bit < 64; ++bit) {
            QTest::newRow(qPrintable(QString("club bit %1").arg(bit))) << true << bit;
            QTest::newRow(qPrintable(QString("club-nopass bit %1").arg(bit))) << false << bit;
        }
    }
    void creationDateBitFlipped() {
        QFETCH(bool, withPassword);
        QFETCH(int, bit);
        QByteArray bytes = withPassword ? club_ : clubNoPass_;
        // The header's key stream is a plain XOR: a stored bit flips the same decoded bit.
        bytes[0x72 + bit / 8] = char(bytes[0x72 + bit / 8] ^ (1 << (bit % 8)));
        const QString path = dir_.filePath("header.mdb");
        QVERIFY(writeWholeFile(path, bytes));
        for (const std::string& password :
             {std::string(kClubPassword), std::string(), std::string("x")})
            QCOMPARE(openAndReadAll(path, password, nullptr),
                     QString::fromUtf8("数据库文件已损坏"));
    }

    // The date's fraction does not take part in the mask: such a flip still opens.
    void creationDateFractionFlipped() {
        QByteArray bytes = club_;
        bytes[0x72 + 2] = char(bytes[0x72 + 2] ^ 0x10);
        const QString path = dir_.filePath("fraction.mdb");
        QVERIFY(writeWholeFile(path, bytes));
        QCOMPARE(openAndReadAll(path, kClubPassword, nullptr), QString());
        QCOMPARE(openAndReadAll(path, "wrong", nullptr), QString::fromUtf8("数据库密码错误"));
    }

    // Password bytes no password can have: anything after the end mark, a control
    // character, half a surrogate pair.
    void passwordBytesDamaged_data() {
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<int>("offset");  // within the 40 password bytes
        QTest::addColumn<int>("xorValue");
        QTest::newRow("byte after the end mark") << true << 30 << 0x41;
        QTest::newRow("last byte of a file without password") << false << 39 << 0x41;
        QTest::newRow("control character") << false << 0 << 0x07;
        QTest::newRow("high surrogate alone") << true << 3 << 0xd8;
        QTest::newRow("low surrogate alone") << false << 1 << 0xdc;
    }
    void passwordBytesDamaged() {
        QFETCH(bool, withPassword);
        QFETCH(int, offset);
        QFETCH(int, xorValue);
        QByteArray bytes = withPassword ? club_ : clubNoPass_;
        bytes[0x42 + offset] = char(bytes[0x42 + offset] ^ xorValue);
        const QString path = dir_.filePath("password.mdb");
        QVERIFY(writeWholeFile(path, bytes));
        QCOMPARE(openAndReadAll(path, kClubPassword, nullptr),
                 QString::fromUtf8("数据库文件已损坏"));
    }

    // The right password opens every good file; another is refused as wrong.
    void goodFilesStillOpen_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("club") << "club.mdb" << kClubPassword;
        QTest::newRow("club-nopass") << "club-nopass.mdb"
                                     << "";
        QTest::newRow("types") << "types.mdb"
                               << "";
    }
    void goodFilesStillOpen() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        std::size_t rows = 0;
        QCOMPARE(openAndReadAll(fixtures_.path(file), password.toStdString(), &rows), QString());
        if (!password.isEmpty())
            QCOMPARE(openAndReadAll(fixtures_.path(file), kWrongClubPassword, nullptr),
                     QString::fromUtf8("数据库密码错误"));
    }
};

QTEST_GUILESS_MAIN(TestJetDamage)
#include "tst_jetdamage.moc"
