// Damaged table definitions: column entries, their numbers, offsets, sizes and types, and the
// lengths of their names. The open fails with the table's damage message before any column is
// looked up.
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

// Damages to the definitions of the club database's tables.
const std::vector<DamageCase>& clubCases() {
    // Built once, on the first call, so the row list and the test body index the same vector. Each
    // lambda edits the file bytes in place and returns false, before changing anything, when the
    // structure it wants to damage is not there.
    static const std::vector<DamageCase> cases = {
        {"column number beyond the row width",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             // The column number is the 16-bit value 5 bytes into a column's entry.
             put16(b, columnEntry(b, host, 1) + 5, 200);
             return true;
         },
         kHostDamaged},
        {"column number just past the row width",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             // 7 is the first number past the row width, so a bound that is off by one lets this
             // case through while still catching the 200 above.
             put16(b, columnEntry(b, host, 6) + 5, 7);
             return true;
         },
         kHostDamaged},
        {"two columns with one number",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             // Both numbers stay in range; only the duplicate is wrong.
             put16(b, columnEntry(b, host, 2) + 5, u16(b, columnEntry(b, host, 1) + 5));
             return true;
         },
         kHostDamaged},
        {"variable-column count 0",
         [](QByteArray& b) {
             const int host = definitionPage(b, 13, 7);
             if (host < 0) return false;
             // The definition is found as a page number, so it is multiplied by the page size to
             // get a file offset. The column entries keep their variable columns, which a count of
             // 0 contradicts.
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
             // The fixed offset sits at 21 in the entry; 5000 is past the end of a 4096-byte page.
             put16(b, columnEntry(b, handp, 2) + 21, 5000);
             return true;
         },
         kHandpDamaged},
        {"fixed column of the wrong size",
         [](QByteArray& b) {
             const int handp = definitionPage(b, 36, 22);
             if (handp < 0) return false;
             // The size sits at 23; a LONG takes 4 bytes, so 2 cannot be right.
             put16(b, columnEntry(b, handp, 2) + 23, 2);  // mc, a LONG
             return true;
         },
         kHandpDamaged},
        {"fixed columns overlapping",
         [](QByteArray& b) {
             const int handp = definitionPage(b, 36, 22);
             if (handp < 0) return false;
             const int at = columnEntry(b, handp, 2) + 21;  // mc, after id and rid
             // Starting one byte lower, mc shares its first byte with the last byte of the column
             // before it.
             put16(b, at, u16(b, at) - 1);
             return true;
         },
         kHandpDamaged},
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
             // The type is the entry's first byte, 10 for TEXT, and bit 0 of byte 16 marks
             // compression. Both must hold beforehand, or the change of type would leave no
             // contradiction to find.
             if (u8(b, at) != 10 || (u8(b, at + 16) & 1) == 0) return false;
             // The compression flag stays set, and a column of bytes cannot have it.
             b[at] = char(9);
             return true;
         },
         kHostDamaged},
        {"LONG column made BOOLEAN, keeping its bytes",
         [](QByteArray& b) {
             // A BOOLEAN lives in the null mask: one with fixed bytes was another type.
             const int handp = definitionPage(b, 36, 22);
             // The page is tested first, because the entry can only be located from a definition
             // that was found.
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
             // 16 more bytes are eight UTF-16 characters. With index data behind the names, the
             // longer name could still end inside the definition.
             put16(b, at, u16(b, at) + 16);
             return true;
         },
         "数据库文件已损坏（表 pigeon）"},
    };
    return cases;
}

// Damages to the definition of the table with one column of each type.
const std::vector<DamageCase>& typesCases() {
    static const char kAllTypes[] = "数据库文件已损坏（表 alltypes）";
    // Static, so the lambdas below can call it without a capture. It gives -1 when the definition
    // is not found, which callers must test before reading a byte.
    static const auto entry = [](const QByteArray& b, int column) {
        const int def = definitionPage(b, 7, 18);
        return def < 0 ? -1 : columnEntry(b, def, column);
    };
    static const std::vector<DamageCase> cases = {
        {"NUMERIC with more decimals than digits",
         [](QByteArray& b) {
             const int at = entry(b, 17);  // n18, NUMERIC(18,4): precision at 11, scale at 12
             if (at < 0 || u8(b, at) != 16 || u8(b, at + 11) != 18) return false;
             // The check above made sure the precision is 18, so a scale of 19 is too large by
             // just one.
             b[at + 12] = char(19);
             return true;
         },
         kAllTypes},
        {"NUMERIC of more than 28 digits",
         [](QByteArray& b) {
             const int at = entry(b, 16);  // n9
             if (at < 0 || u8(b, at) != 16) return false;
             // 29 is the smallest precision above the limit of 28.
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

}  // namespace

// Each data row carries only an index into a case vector, and the test body looks the case up
// again by that index.
class TestJetDamageDefinitions : public QObject {
    Q_OBJECT

    UnchangedFixtures fixtures_;
    QTemporaryDir dir_;
    // Every club row starts from these bytes, read once in initTestCase; a change left in them
    // would carry over into later rows.
    QByteArray club_;
    QByteArray types_;

  private slots:
    // Qt Test runs this after each data row, so a changed fixture shows up at the row that changed
    // it.
    void cleanup() { fixtures_.check(); }

    void initTestCase() {
        QVERIFY(dir_.isValid());
        club_ = readWholeFile(fixtures_.path("club.mdb"));
        types_ = readWholeFile(fixtures_.path("types.mdb"));
        // Guards against a missing or cut-off fixture before any case computes offsets into it.
        QVERIFY(club_.size() > 3 * kJetPageSize);
        // The undamaged files read whole, so each failure below is the damage's.
        QCOMPARE(openAndReadAll(fixtures_.path("club.mdb"), kClubPassword, nullptr), QString());
        QCOMPARE(openAndReadAll(fixtures_.path("types.mdb"), "", nullptr), QString());
    }

    void clubDefinitions_data() { addDamageRows(clubCases()); }
    void clubDefinitions() {
        QFETCH(int, index);
        expectDamage(club_, clubCases()[std::size_t(index)], kClubPassword,
                     dir_.filePath("damaged.mdb"));
    }

    void typeDefinitions_data() { addDamageRows(typesCases()); }
    void typeDefinitions() {
        QFETCH(int, index);
        expectDamage(types_, typesCases()[std::size_t(index)], "", dir_.filePath("damaged.mdb"));
    }
};

// The tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestJetDamageDefinitions)
#include "tst_jetdamagedefinitions.moc"
