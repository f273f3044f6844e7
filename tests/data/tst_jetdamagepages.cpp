// Damaged pages and what points to them: usage maps, catalog rows that name a definition,
// definition pages swapped, a file cut short at a page boundary. Each is damage, never a
// missing table or column, never rows of one table read as another's.
#include <QTemporaryDir>
#include <QtTest>

#include "data/errors/DataError.h"
#include "data/jet/JetDatabase.h"
#include "support/DamageCases.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/JetBytes.h"
#include "support/JetStructures.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

namespace {

// Damages to the pages of the club database and to what points to them.
const std::vector<DamageCase>& clubCases() {
    static const std::vector<DamageCase> cases = {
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
    };
    return cases;
}

}  // namespace

class TestJetDamagePages : public QObject {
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
        QVERIFY(rows > 0);
    }

    void clubPages_data() { addDamageRows(clubCases()); }
    void clubPages() {
        QFETCH(int, index);
        expectDamage(club_, clubCases()[std::size_t(index)], kClubPassword,
                     dir_.filePath("damaged.mdb"));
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
};

QTEST_GUILESS_MAIN(TestJetDamagePages)
#include "tst_jetdamagepages.moc"
