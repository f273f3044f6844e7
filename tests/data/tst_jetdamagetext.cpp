// Damaged text: the UTF-16 of a column name in a table definition, and of a text value in a
// row. A name with a control character or half a code unit, and a value of an odd byte length,
// are damage, never a name or a text made up of what is there.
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

// Damages to the text of the club database: names in definitions, values in rows.
const std::vector<DamageCase>& clubCases() {
    static const std::vector<DamageCase> cases = {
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
    };
    return cases;
}

}  // namespace

class TestJetDamageText : public QObject {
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

    void clubText_data() { addDamageRows(clubCases()); }
    void clubText() {
        QFETCH(int, index);
        expectDamage(club_, clubCases()[std::size_t(index)], kClubPassword,
                     dir_.filePath("damaged.mdb"));
    }
};

QTEST_GUILESS_MAIN(TestJetDamageText)
#include "tst_jetdamagetext.moc"
