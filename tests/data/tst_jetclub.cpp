// The club database, with and without its password, against the fixtures' dumps.
#include <QtTest>

#include <algorithm>
#include <memory>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetDatabase.h"
#include "support/Dump.h"
#include "support/FixturePasswords.h"
#include "support/TableRows.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

namespace {

// The message of the error that opening raises, or empty when it opens.
QString openError(const QString& path, const std::string& password) {
    try {
        data::jet::openJetDatabase(path.toStdString(), password);
    } catch (const data::errors::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}  // namespace

class TestJetClub : public QObject {
    Q_OBJECT

  private:
    UnchangedFixtures fixtures_;

    // Opens the fixture `file`.
    std::unique_ptr<data::values::TableSource> open(const QString& file,
                                                    const std::string& password = kClubPassword) {
        return data::jet::openJetDatabase(fixtures_.path(file).toStdString(), password);
    }

    // Every table of the database equals the dump: names, columns, rows in physical order.
    void compareWithDump(data::values::TableSource& db, const QString& dumpName) {
        const Dump& dump = fixtureDump(dumpName);
        QStringList got;
        for (const std::string& n : db.tableNames()) got << QString::fromStdString(n);
        got.sort();
        QCOMPARE(got, dump.tableNames());
        for (const auto& [name, table] : dump.tables) {
            const data::values::TableDef* def = db.findTable(name.toUpper().toStdString());
            QVERIFY2(def, qPrintable(name));
            QCOMPARE(def->columns.size(), table.columns.size());
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                QCOMPARE(QString::fromStdString(def->columns[c].name), table.columns[c].name);
            const auto rows = readAllRows(db, *def);
            QCOMPARE(rows.size(), table.rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                for (std::size_t c = 0; c < table.columns.size(); ++c) {
                    const data::values::Value& want = table.rows[r][c];
                    const data::values::Value& have = rows[r][c];
                    QVERIFY2(have == want,
                             qPrintable(
                                 QString("%1 row %2 column %3: got %4, want %5")
                                     .arg(name)
                                     .arg(r)
                                     .arg(table.columns[c].name, describe(have), describe(want))));
                }
            }
        }
    }

  private slots:
    void cleanup() { fixtures_.check(); }

    void withPassword() {
        auto db = open("club.mdb");
        compareWithDump(*db, "club.json");
    }

    void withoutPassword() {
        auto db = open("club-nopass.mdb", "");
        compareWithDump(*db, "club-nopass.json");
    }

    // A database without a password opens whatever password is given.
    void anyPasswordOpensUnprotected_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << "";
        QTest::newRow("club's") << kClubPassword;
        QTest::newRow("other") << "whatever";
        QTest::newRow("special") << "p;w\"d=1 x";
        QTest::newRow("chinese") << "鸽子";
    }
    void anyPasswordOpensUnprotected() {
        QFETCH(QString, password);
        auto db = open("club-nopass.mdb", password.toStdString());
        QCOMPARE(db->tableNames().size(), std::size_t(7));
    }

    // Only the exact password opens the protected database; the message never holds it.
    void password_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << kClubPassword << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("upper case") << QString(kClubPassword).toUpper() << false;
        QTest::newRow("prefix") << QString(kClubPassword).chopped(1) << false;
        QTest::newRow("longer") << QString(kClubPassword) + "0" << false;
        QTest::newRow("trailing blank") << QString(kClubPassword) + " " << false;
        QTest::newRow("other") << "secret-77" << false;
    }
    void password() {
        QFETCH(QString, password);
        QFETCH(bool, opens);
        const QString error = openError(fixtures_.path("club.mdb"), password.toStdString());
        if (opens) {
            QCOMPARE(error, QString());
            return;
        }
        QCOMPARE(error, QString::fromUtf8("数据库密码错误"));
        QVERIFY(!error.contains(kClubPassword));
        if (!password.isEmpty()) QVERIFY(!error.contains(password));
    }

    // The user tables in the catalog's order, the order they were made in; no system table.
    void catalogOrder() {
        auto db = open("club.mdb");
        const std::vector<std::string> want = {"host",  "pigeon", "pigeon2", "pigeon3",
                                               "handp", "xldj",   "gsresult"};
        QVERIFY(db->tableNames() == want);
        QVERIFY(!db->findTable("MSysObjects"));
        QVERIFY(!db->findTable("MSysACEs"));
        QCOMPARE(db->findTable("XLDJ"), db->findTable("xldj"));
        QVERIFY(!db->findTable("xldj "));
    }

    // Each scan starts again at the first row; tables read one after the other stay apart.
    void repeatedAndAlternatingScans() {
        auto db = open("club.mdb");
        const data::values::TableDef* host = db->findTable("host");
        const data::values::TableDef* pigeon = db->findTable("pigeon");
        QVERIFY(host && pigeon);
        const auto h1 = readAllRows(*db, *host);
        const auto p1 = readAllRows(*db, *pigeon);
        const auto h2 = readAllRows(*db, *host);
        QCOMPARE(h1.size(), std::size_t(13));
        QCOMPARE(p1.size(), std::size_t(30));
        QVERIFY(h1 == h2);
    }

    // A scan inside another scan of the same file is refused, not answered with wrong rows.
    void nestedScanRefused() {
        auto db = open("club.mdb");
        const data::values::TableDef* host = db->findTable("host");
        QVERIFY(host);
        bool refused = false;
        db->scan(*host, [&](data::values::RowView&) {
            if (refused) return;
            try {
                db->scan(*host, [](data::values::RowView&) {});
            } catch (const data::errors::DataError&) {
                refused = true;
            }
        });
        QVERIFY(refused);
        QCOMPARE(readAllRows(*db, *host).size(), std::size_t(13));
    }

    // An error thrown by the caller's code leaves the reader usable.
    void callerErrorLeavesReaderUsable() {
        auto db = open("club.mdb");
        const data::values::TableDef* handp = db->findTable("handp");
        QVERIFY(handp);
        QVERIFY_THROWS_EXCEPTION(data::errors::DataError,
                                 db->scan(*handp, [](data::values::RowView&) {
                                     throw data::errors::noCurrentRecord();
                                 }));
        QCOMPARE(readAllRows(*db, *handp).size(), std::size_t(36));
    }

    // A column number past the table's last is refused with the text a result set gives.
    void columnPastTheLastRefused() {
        auto db = open("club.mdb");
        const data::values::TableDef* host = db->findTable("host");
        QVERIFY(host);
        QString message;
        db->scan(*host, [&](data::values::RowView& row) {
            try {
                row.value(host->columns.size());
            } catch (const data::errors::DataError& e) {
                message = QString::fromUtf8(e.what());
            }
        });
        QCOMPARE(message, QString::fromUtf8("列序号超出范围"));
    }

    // A definition that is not one of this file's tables is refused with the unknown-table
    // text the SQL evaluator gives, even when a table of that name exists.
    void tableFromElsewhereRefused() {
        auto db = open("club.mdb");
        data::values::TableDef stranger;
        stranger.name = "host";
        QString message;
        try {
            db->scan(stranger, [](data::values::RowView&) {});
        } catch (const data::errors::DataError& e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(message, QString::fromUtf8("找不到表 'host'"));
    }
};

QTEST_GUILESS_MAIN(TestJetClub)
#include "tst_jetclub.moc"
