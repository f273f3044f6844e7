// Damaged long values: the MEMO header in a row (inline, on one long-value row, or a chain of
// them) and the long-value rows it leads to. A wrong length, a pointer that leads nowhere or
// back, a chain that loops or ends early: each is damage, never a shorter or longer text.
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

// Damages to the remarks of the club database's host table.
const std::vector<DamageCase>& clubCases() {
    static const std::vector<DamageCase> cases = {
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

}  // namespace

class TestJetDamageLongValues : public QObject {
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
        QCOMPARE(openAndReadAll(fixtures_.path("club.mdb"), kClubPassword, nullptr), QString());
    }

    void clubLongValues_data() { addDamageRows(clubCases()); }
    void clubLongValues() {
        QFETCH(int, index);
        expectDamage(club_, clubCases()[std::size_t(index)], kClubPassword,
                     dir_.filePath("damaged.mdb"));
    }
};

QTEST_GUILESS_MAIN(TestJetDamageLongValues)
#include "tst_jetdamagelongvalues.moc"
