// Damaged rows: the column count, the variable-offset table and the fixed area of a row, its
// slot in the page, and the pointers of rows that were moved to another page (in an
// Access-written file under ../shared). Each gives the table's damage message.
#include <QTemporaryDir>
#include <QtTest>

#include "support/DamageCases.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/JetBytes.h"
#include "support/JetStructures.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

namespace {

// Damages to the rows of the club database.
const std::vector<DamageCase>& clubCases() {
    // The list is static, so the index that clubRows_data hands out finds the same case again in
    // clubRows. A lambda edits the bytes it is given and returns false, before changing any, when
    // the file has no row it can use.
    static const std::vector<DamageCase> cases = {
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
                 // Equal entries mark an empty field, and swapping them would change nothing.
                 // Otherwise entries 10 and 14 become 14 and 10, so the field between them would
                 // end before it starts.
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
             // The entry after the last column's marks where the variable data ends; in a row of
             // 60 bytes it becomes 70.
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
                 // The mask ends the row with one bit per column, rounded up to bytes: 16 columns
                 // take (16 + 7) / 8 = 2.
                 const int maskAt = r.at + r.length - (columns + 7) / 8;
                 // Column 16 is the top bit of the second mask byte. A row with that bit clear is
                 // passed over, because dropping a false value would leave no trace.
                 if (columns != 16 || (u8(b, maskAt + 1) & 0x80) == 0) continue;
                 // 15 columns still need 2 mask bytes, so the mask keeps its place and the bit
                 // left set beyond the count is the sole sign of damage.
                 put16(b, r.at, 15);
                 return true;
             }
             return false;
         },
         "数据库文件已损坏（表 pigeon）"},
        {"fixed columns beyond the row's fixed area",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 36, 22)));
             if (rows.empty()) return false;
             // The first entry is where variable data begins and so where the fixed area ends. At
             // 3 it leaves one byte after the 2-byte column count, too few for the fixed columns.
             put16(b, varTable(b, rows[0]).entryAt(0), 3);
             return true;
         },
         kHandpDamaged},
        {"row slot outside the page",
         [](QByteArray& b) {
             const auto rows = liveRowsOf(b, quint32(definitionPage(b, 13, 7)));
             if (rows.size() < 2) return false;
             // 0x1ff0 is 8176, past the end of a 4096-byte page, yet it fits the 13 offset bits,
             // so no flag is set along with it.
             put16(b, rows[1].slotAt, 0x1ff0);
             return true;
         },
         kHostDamaged},
    };
    return cases;
}

// Damages to the moved rows of the Access file with overflow rows.
const std::vector<DamageCase>& overflowCases() {
    static const char kTable1[] = "数据库文件已损坏（表 Table1）";
    // The pointer rows of Table1 (slots with the pointer flag alone).
    static const auto pointers = [](const QByteArray& b) {
        std::vector<Row> found;
        const int def = definitionPage(b, 7, 9);
        for (const Row& r : rowsOf(b, quint32(def)))
            if (r.flags == 0x4000) found.push_back(r);
        return found;
    };
    // pointers is static, so these lambdas can call it without a capture. A pointer is 32 bits:
    // the page in the upper 24, the slot in the low 8.
    static const std::vector<DamageCase> cases = {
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
             // The search starts after the header page and takes the first data page (type byte 1)
             // whose owner, the definition page at byte 4, is not Table1's.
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
             // The target is itself a pointer, where a moved row's data should be.
             put32(b, p[0].at, quint32(p[1].page) << 8 | quint32(p[1].slot));
             return true;
         },
         kTable1},
        {"pointer to itself",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             // A reader that followed pointers without a check would go round here without end.
             put32(b, p[0].at, quint32(p[0].page) << 8 | quint32(p[0].slot));
             return true;
         },
         kTable1},
        {"two pointers to one moved row",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.size() < 2) return false;
             // The second pointer now gives the first one's row again, and its own moved row is
             // left without this pointer to it.
             put32(b, p[1].at, u32(b, p[0].at));
             return true;
         },
         kTable1},
        {"pointer to a missing slot",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             // The page stays right and the slot becomes 200, so the slot number alone is wrong.
             put32(b, p[0].at, (u32(b, p[0].at) & 0xffffff00u) | 0xc8u);
             return true;
         },
         kTable1},
        {"moved row not marked as moved",
         [](QByteArray& b) {
             const auto p = pointers(b);
             if (p.empty()) return false;
             const quint32 link = u32(b, p[0].at);
             // The slot table starts at byte 14 of a page with 2 bytes per slot: link 0x2503 is
             // page 37, slot 3, at 37 * 4096 + 14 + 6 = 151572.
             const int slotAt = int(link >> 8) * kJetPageSize + 14 + 2 * int(link & 0xff);
             // The mask keeps the 13-bit row offset and clears the three flag bits; the row's
             // bytes stay as they were.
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
             // Rows are laid down from the page's end, so a row ends where the one before it
             // starts. With that at 4000 the pointer row starts at 3998 and has 2 bytes, not the 4
             // of a pointer.
             put16(b, p[0].slotAt, 0x4000 | (before - 2));
             return true;
         },
         kTable1},
    };
    return cases;
}

}  // namespace

// Two groups of cases start from bytes in memory: club_, read once for the class, and the Access
// file, read again for each of its cases.
class TestJetDamageRows : public QObject {
    Q_OBJECT

    UnchangedFixtures fixtures_;
    QTemporaryDir dir_;
    QByteArray club_;

  private slots:
    void cleanup() { fixtures_.check(); }

    void initTestCase() {
        QVERIFY(dir_.isValid());
        club_ = readWholeFile(fixtures_.path("club.mdb"));
        QVERIFY(club_.size() > 3 * kJetPageSize);
        // The undamaged file reads whole, so each failure below is the damage's.
        std::size_t rows = 0;
        QCOMPARE(openAndReadAll(fixtures_.path("club.mdb"), kClubPassword, &rows), QString());
        // Without this, a reader that found no rows would pass as reading the file whole.
        QVERIFY(rows > 0);
    }

    void clubRows_data() { addDamageRows(clubCases()); }
    void clubRows() {
        QFETCH(int, index);
        expectDamage(club_, clubCases()[std::size_t(index)], kClubPassword,
                     dir_.filePath("damaged.mdb"));
    }

    void movedRows_data() { addDamageRows(overflowCases()); }
    void movedRows() {
        QFETCH(int, index);
        const QString path = fixtures_.sharedPath("fixtures/real/overflowTestV2000.mdb");
        if (path.isEmpty())
            QSKIP("../shared/fixtures/real is absent: damaged moved rows not checked");
        const QByteArray original = readWholeFile(path);
        // Checked here and not in initTestCase, because the file may be absent and the club cases
        // must still run.
        QCOMPARE(openAndReadAll(path, "", nullptr), QString());
        expectDamage(original, overflowCases()[std::size_t(index)], "",
                     dir_.filePath("damaged.mdb"));
    }
};

QTEST_GUILESS_MAIN(TestJetDamageRows)
#include "tst_jetdamagerows.moc"
