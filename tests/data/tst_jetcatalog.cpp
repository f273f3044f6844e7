// The catalog checked as a set at open: a name twice (without regard to case), a usage map or a
// definition page of two tables, a row no engine could have written are damage, with the table
// where one can be named; flags decide nothing, and a table flagged system or hidden is found by
// its name but left out of the list.
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

#include "data/errors/DataError.h"
#include "data/jet/JetDatabase.h"
#include "support/CatalogDamage.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/FixturePasswords.h"
#include "support/TableRows.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

namespace {

struct DamageCase {
    const char* name;
    Damage damage;
    const char* message;  // the open's
};

const std::vector<DamageCase>& damageCases() {
    static const std::vector<DamageCase> cases = {
        // The second row of a name is the one named.
        {"pigeon2 renamed pigeon3", renamed("pigeon2", "pigeon3", false),
         "数据库文件已损坏（表 pigeon3）"},
        {"pigeon2 renamed PIGEON3", renamed("pigeon2", "pigeon3", true),
         "数据库文件已损坏（表 pigeon3）"},
        {"pigeon3 renamed PIGEON2", renamed("pigeon3", "pigeon2", true),
         "数据库文件已损坏（表 PIGEON2）"},
        {"xldj renamed HOST", renamed("xldj", "host", true), "数据库文件已损坏（表 HOST）"},
        // A page or a map shared may be either table's.
        {"pigeon given pigeon3's usage map", usageMapOf("pigeon", "pigeon3"), "数据库文件已损坏"},
        {"host given gsresult's usage map", usageMapOf("host", "gsresult"), "数据库文件已损坏"},
        {"pigeon's definition a copy of pigeon3's", definitionCopied("pigeon", "pigeon3"),
         "数据库文件已损坏"},
        // Rows no engine could have written: there is no table to name.
        {"host's name empty", emptyName("host"), "数据库文件已损坏"},
        {"host's name with a control character", controlCharacter("host"), "数据库文件已损坏"},
        {"host of an object type Jet has not", objectType("host", 99), "数据库文件已损坏"},
        {"a container of an object type Jet has not", objectType("Forms", 0x7fff),
         "数据库文件已损坏"},
        {"a container's name empty", emptyName("Reports"), "数据库文件已损坏"},
    };
    return cases;
}

// What opening `path` gave: empty when it opened.
QString openError(const QString& path, const std::string& password) {
    try {
        data::jet::openJetDatabase(path.toStdString(), password);
    } catch (const data::errors::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

bool listed(const data::values::TableSource& db, const char* table) {
    const std::vector<std::string> names = db.tableNames();
    return std::find(names.begin(), names.end(), table) != names.end();
}

}  // namespace

class TestJetCatalog : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;  // outlives the watch on the copies in it
    UnchangedFixtures fixtures_;
    int copies_ = 0;

    // A damaged copy of club.mdb; empty when the structure to damage was not found.
    QString damagedCopy(const Damage& damage) {
        QByteArray bytes = readWholeFile(fixturePath(QStringLiteral("club.mdb")));
        if (!damage(bytes)) return QString();
        // A file of its own each: every copy is watched until the suite ends.
        const QString path = dir_.filePath(QStringLiteral("damaged-%1.mdb").arg(++copies_));
        if (!writeWholeFile(path, bytes)) return QString();
        return fixtures_.watch(path);
    }

  private slots:
    void cleanup() { fixtures_.check(); }

    void damage_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < damageCases().size(); ++i)
            QTest::newRow(damageCases()[i].name) << int(i);
    }

    void damage() {
        QFETCH(int, index);
        const DamageCase& c = damageCases()[std::size_t(index)];
        const QString path = damagedCopy(c.damage);
        QVERIFY2(!path.isEmpty(), "the structure to damage was not found");
        QCOMPARE(openError(path, kClubPassword), QString::fromUtf8(c.message));
    }

    // Flags alone: the file opens, the table is found by its name and reads whole; one flagged
    // system or hidden is not listed.
    void flags_data() {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("isListed");
        QTest::newRow("system") << 0x80000000u << false;
        QTest::newRow("hidden") << 0x2u << false;
        QTest::newRow("system and hidden") << 0x80000002u << false;
        QTest::newRow("other bits") << 0x00010000u << true;
    }

    void flags() {
        QFETCH(quint32, flags);
        QFETCH(bool, isListed);
        const QString path = damagedCopy(flagged(QStringLiteral("host"), flags));
        QVERIFY(!path.isEmpty());
        auto db = data::jet::openJetDatabase(path.toStdString(), kClubPassword);
        QCOMPARE(listed(*db, "host"), isListed);
        QVERIFY(listed(*db, "pigeon"));
        const data::values::TableDef* host = db->findTable("HOST");
        QVERIFY(host != nullptr);
        QCOMPARE(readAllRows(*db, *host).size(), std::size_t(13));
    }

    // A table Access keeps hidden (an attachment's data, flagged system) is not listed, and is
    // found and read by its name.
    void accessHiddenTable() {
        const QString path = fixtures_.sharedPath("fixtures/real/testUnicodeCompV2003.mdb");
        if (path.isEmpty())
            QSKIP("../shared/fixtures/real is absent: files written by Access not checked");
        auto db = data::jet::openJetDatabase(path.toStdString(), "");
        const char hidden[] = "f_B2444F72C17C49C3B2E92EED7C2E6EF3_Data";
        QCOMPARE(db->tableNames(), std::vector<std::string>{"Table"});
        const data::values::TableDef* table = db->findTable(hidden);
        QVERIFY(table != nullptr);
        QCOMPARE(readAllRows(*db, *table).size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestJetCatalog)
#include "tst_jetcatalog.moc"
