#pragma once
// The structures of a Jet 4.0 file found the way the format lays them out, for the suites that
// damage one of them: table definitions and their column entries, the rows of data pages and
// their variable-offset tables, and the rows that long-value pointers lead to. Offsets are
// file offsets; a structure that is not there gives -1 or nothing.
#include <QByteArray>
#include <QPair>

#include <vector>

namespace testsupport {

// The definition page of the table with that row count and column count.
int definitionPage(const QByteArray& b, quint32 rows, int columns);

// The file offset of the 25-byte entry of column `i` in the definition on `page`.
int columnEntry(const QByteArray& b, int page, int i);

// The file offset of the length of the last column name in the definition on `page`.
int lastNameLength(const QByteArray& b, int page);

// Swaps pages `p` and `q` of the file; false when either is missing.
bool swapPages(QByteArray& b, int p, int q);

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
std::vector<Row> rowsOf(const QByteArray& b, quint32 owner);

// The rows of the table that are stored where their slot is (not moved, not deleted).
std::vector<Row> liveRowsOf(const QByteArray& b, quint32 owner);

// Where the row's variable-offset table and its parts lie.
struct VarTable {
    int maskSize = 0;
    int countAt = 0;  // file offset of the count of variable columns
    int count = 0;
    int entryAt(int i) const { return countAt - 2 - 2 * i; }  // entry i; entry count ends data
};
VarTable varTable(const QByteArray& b, const Row& r);

// The file offset and length of variable column `v` of a row.
QPair<int, int> varField(const QByteArray& b, const Row& r, int v);

// The file offset of the long-value row a pointer (page << 8 | slot) leads to.
int longValueRow(const QByteArray& b, quint32 pointer);

}  // namespace testsupport
