// Files written by Access itself: every table reads whole, in the engine's scan order, with
// the values of an independent reader's dump and the rows mdb-export finds.
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include "data/errors/DataError.h"
#include "data/jet/JetDatabase.h"
#include "data/values/ProviderType.h"
#include "support/Dump.h"
#include "support/Fixtures.h"
#include "support/TableRows.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

namespace {

// quoted keeps apart two fields whose text is empty: sameRowsAsMdbExport reads a bare one as NULL
// and a quoted one as an empty string.
struct CsvField {
    QString text;
    bool quoted = false;
};
using CsvRecord = QList<CsvField>;

// Records of mdb-export's CSV: "," between fields, '"' quotes (doubled inside), and line
// breaks inside quotes belong to the value.
QList<CsvRecord> parseCsv(const QString& csv) {
    QList<CsvRecord> records;
    CsvRecord record;
    CsvField field;
    bool inQuotes = false;
    // Set once the current record has begun, so that a blank line gives no record while a line of
    // a single quoted empty field does.
    bool any = false;
    for (int i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            // A quote followed by a quote is one quote of the value: "a""b" gives a"b. The extra
            // step keeps the second from closing the field.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field.text += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                // Commas and line breaks land here while the quotes are open, and so stay in the
                // value.
                field.text += c;
            }
            continue;
        }
        if (c == '"') {
            inQuotes = true;
            field.quoted = true;
            any = true;
        } else if (c == ',') {
            // A comma ends a field even when nothing was read: a,,b gives three fields, the middle
            // one empty and not quoted.
            record << field;
            field = CsvField();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line break; a lone CR or LF ends the record too.
            if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
            if (any || !field.text.isEmpty()) {
                record << field;
                records << record;
            }
            record.clear();
            field = CsvField();
            any = false;
        } else {
            field.text += c;
            any = true;
        }
    }
    // The last record may end with the text and not with a line break.
    if (any || !field.text.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

}  // namespace

// Two outside witnesses check the reader here: a stored dump, compared value by value and in
// order, and mdb-export, compared without order. The two remaining tests look at definitions and
// table names alone. Where the shared files are absent, the tests skip.
class TestJetRealFiles : public QObject {
    Q_OBJECT

    UnchangedFixtures fixtures_;

  private slots:
    void cleanup() { fixtures_.check(); }

    // Every table of every file equals the independent reader's dump: the same columns, every
    // value, and the rows in the engine's scan order (a moved row at the slot pointing to it).
    void againstDump_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("basic types") << "testV2000";
        QTest::newRow("overflow rows") << "overflowTestV2000";
        QTest::newRow("deleted rows") << "delTestV2000";
        QTest::newRow("numerics") << "fixedNumericTestV2000";
        QTest::newRow("fixed-length text") << "fixedTextTestV2000";
        QTest::newRow("compressed text") << "testUnicodeCompV2003";
    }
    void againstDump() {
        QFETCH(QString, file);
        const QString path = fixtures_.sharedPath("fixtures/real/" + file + ".mdb");
        const QString dumpPath = sharedPath("fixtures/real/" + file + ".json");
        if (path.isEmpty() || dumpPath.isEmpty())
            QSKIP("../shared/fixtures/real is absent: files written by Access not checked");
        const Dump dump = readDump(dumpPath);
        // With no tables in the dump the loop below would compare nothing and pass.
        QVERIFY(!dump.tables.empty());
        // A DataError from opening or reading becomes a failure that shows its message.
        try {
            auto db = data::jet::openJetDatabase(path.toStdString(), "");
            for (const auto& [name, table] : dump.tables) {
                const data::values::TableDef* def = db->findTable(name.toStdString());
                QVERIFY2(def, qPrintable(name));
                // The counts are compared before the loops, which index the reader's columns by
                // the dump's size; QCOMPARE leaves the function when they differ.
                QCOMPARE(def->columns.size(), table.columns.size());
                for (std::size_t c = 0; c < table.columns.size(); ++c)
                    QCOMPARE(QString::fromStdString(def->columns[c].name), table.columns[c].name);
                const auto rows = readAllRows(*db, *def);
                QCOMPARE(int(rows.size()), table.rowCount);
                QCOMPARE(rows.size(), table.rows.size());
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    for (std::size_t c = 0; c < table.columns.size(); ++c) {
                        // Rows are matched by position, so a moved row given at the wrong place
                        // fails here even with the right values.
                        const data::values::Value& want = table.rows[r][c];
                        const data::values::Value& got = rows[r][c];
                        // The last three texts go into one arg call, so a %1 inside one of them is
                        // not taken for a placeholder.
                        QVERIFY2(got == want,
                                 qPrintable(QString("%1 row %2 column %3: got %4, want %5")
                                                .arg(name)
                                                .arg(r)
                                                .arg(table.columns[c].name, describe(got),
                                                     describe(want))));
                    }
                }
            }
        } catch (const data::errors::DataError& e) {
            QFAIL(e.what());
        }
    }

    // The same rows as mdb-export finds, whatever their order (it reads moved rows where their
    // bytes lie, so its order is no oracle).
    void sameRowsAsMdbExport_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::newRow("testV2000 Table1") << "testV2000.mdb"
                                          << "Table1" << 2;
        // An empty table is still expected to have its heading line in the export, which the test
        // removes before counting.
        QTest::newRow("testV2000 Table2") << "testV2000.mdb"
                                          << "Table2" << 0;
        QTest::newRow("testV2000 Table3") << "testV2000.mdb"
                                          << "Table3" << 0;
        QTest::newRow("testV2000 Table4") << "testV2000.mdb"
                                          << "Table4" << 0;
        QTest::newRow("overflow rows") << "overflowTestV2000.mdb"
                                       << "Table1" << 7;
        QTest::newRow("deleted rows") << "delTestV2000.mdb"
                                      << "Table" << 2;
        QTest::newRow("numerics") << "fixedNumericTestV2000.mdb"
                                  << "test" << 1;
        QTest::newRow("fixed-length text") << "fixedTextTestV2000.mdb"
                                           << "users" << 2;
        QTest::newRow("compressed text") << "testUnicodeCompV2003.mdb"
                                         << "Table" << 8;
    }
    void sameRowsAsMdbExport() {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, rows);
        const QString path = fixtures_.sharedPath("fixtures/real/" + file);
        if (path.isEmpty())
            QSKIP("../shared/fixtures/real is absent: files written by Access not checked");
        // db is declared outside the try because def was obtained from it and is used to the end
        // of the test.
        std::unique_ptr<data::values::TableSource> db;
        std::vector<std::vector<data::values::Value>> got;
        const data::values::TableDef* def = nullptr;
        try {
            // These files need no password: againstDump opens them with an empty one. A password
            // given all the same must not stop the open.
            db = data::jet::openJetDatabase(path.toStdString(), "no password needed");
            def = db->findTable(table.toStdString());
            QVERIFY(def);
            got = readAllRows(*db, *def);
        } catch (const data::errors::DataError& e) {
            QFAIL(e.what());
        }
        // The count is checked before mdb-export is looked for, so it is tested even where the
        // tool is not installed. The loop below relies on it to index got.
        QCOMPARE(int(got.size()), rows);

        const QString exporter = QStandardPaths::findExecutable("mdb-export");
        if (exporter.isEmpty()) QSKIP("mdb-export is not installed: texts not compared");
        QProcess p;
        p.start(exporter, {path, table});
        QVERIFY(p.waitForFinished(60000));
        QList<CsvRecord> csv = parseCsv(QString::fromUtf8(p.readAllStandardOutput()));
        QVERIFY(!csv.isEmpty());
        csv.removeFirst();  // the heading
        QCOMPARE(int(csv.size()), rows);
        // Each row as text in both forms, for the types both show alike; NULL as a mark.
        QStringList ours;
        QStringList theirs;
        for (int r = 0; r < rows; ++r) {
            // Also makes the index into csv[r] valid for each column of the definition.
            QCOMPARE(int(csv[r].size()), int(def->columns.size()));
            QStringList mine;
            QStringList other;
            for (std::size_t c = 0; c < def->columns.size(); ++c) {
                const data::values::Value& v = got[std::size_t(r)][c];
                const CsvField& f = csv[r][int(c)];
                // A type without a case of its own adds to neither list, so the two stay in step
                // and that column is not compared.
                switch (def->columns[c].type) {
                    case data::values::JetType::Text:
                    case data::values::JetType::Memo:
                        mine << (v.isNull() ? "<null>" : QString::fromStdString(v.bytes()));
                        // A quoted empty field is an empty text and a bare one is NULL. Without
                        // the mark both would join as nothing and a mix-up would go unseen.
                        other << (!f.quoted && f.text.isEmpty() ? "<null>" : f.text);
                        break;
                    case data::values::JetType::Numeric:  // scale 0 in these files, where both
                                                          // forms agree
                        mine << (v.isNull() ? "" : QString::fromStdString(v.bytes()));
                        other << f.text;
                        break;
                    case data::values::JetType::Byte:
                    case data::values::JetType::Int:
                    case data::values::JetType::Long:
                        // NULL is empty text on both sides, distinct from 0.
                        mine << (v.isNull() ? "" : QString::number(v.number()));
                        other << f.text;
                        break;
                    default:
                        break;
                }
            }
            // A control character as separator keeps field borders visible: ab, c and a, bc would
            // be equal if joined with nothing between.
            ours << mine.join(QChar(0x1f));
            theirs << other.join(QChar(0x1f));
        }
        // Sorting drops the order but keeps duplicates, so a row read twice still differs from one
        // read once.
        ours.sort();
        theirs.sort();
        QCOMPARE(ours, theirs);
    }

    // Definitions as Access wrote them: a fixed-length text column, NUMERIC precision and scale.
    void accessDefinitions() {
        const QString fixedText = fixtures_.sharedPath("fixtures/real/fixedTextTestV2000.mdb");
        const QString numerics = fixtures_.sharedPath("fixtures/real/fixedNumericTestV2000.mdb");
        if (fixedText.isEmpty() || numerics.isEmpty())
            QSKIP("../shared/fixtures/real is absent: files written by Access not checked");
        try {
            auto db = data::jet::openJetDatabase(fixedText.toStdString(), "");
            const data::values::TableDef* users = db->findTable("users");
            QVERIFY(users);
            for (const data::values::TableColumn& c : users->columns) {
                if (c.type != data::values::JetType::Text) continue;
                // c_flag_ is the fixed-length text column of this table; the other text columns
                // are expected to be of variable length.
                const int expected = c.name == "c_flag_" ? data::values::provider::WChar
                                                         : data::values::provider::VarWChar;
                QCOMPARE(data::values::providerColumnOf(c).type, expected);
            }
            auto num = data::jet::openJetDatabase(numerics.toStdString(), "");
            const data::values::TableDef* test = num->findTable("test");
            QVERIFY(test);
            // Seven columns, a Memo and six NUMERIC ones; the count comes first because the loop
            // indexes up to 6.
            QCOMPARE(test->columns.size(), std::size_t(7));
            QCOMPARE(test->columns[0].type, data::values::JetType::Memo);
            for (std::size_t c = 1; c < 7; ++c) {
                QCOMPARE(test->columns[c].type, data::values::JetType::Numeric);
                QCOMPARE(test->columns[c].precision, 18);
                // Scale 0 is what lets sameRowsAsMdbExport compare NUMERIC texts as they stand.
                QCOMPARE(test->columns[c].scale, 0);
            }
        } catch (const data::errors::DataError& e) {
            QFAIL(e.what());
        }
    }

    // The catalog lists exactly the user tables.
    void tableNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("testV2000")
            << "testV2000.mdb" << QStringList{"Table1", "Table2", "Table3", "Table4"};
        QTest::newRow("overflow") << "overflowTestV2000.mdb" << QStringList{"Table1"};
        QTest::newRow("deleted") << "delTestV2000.mdb" << QStringList{"Table"};
    }
    void tableNames() {
        QFETCH(QString, file);
        QFETCH(QStringList, tables);
        const QString path = fixtures_.sharedPath("fixtures/real/" + file);
        if (path.isEmpty())
            QSKIP("../shared/fixtures/real is absent: files written by Access not checked");
        auto db = data::jet::openJetDatabase(path.toStdString(), "");
        QStringList names;
        for (const std::string& n : db->tableNames()) names << QString::fromStdString(n);
        // The order of tableNames() is not tested, and the expected lists are written in sorted
        // order.
        names.sort();
        // Comparing whole lists means that a system table let through fails as surely as a missing
        // table.
        QCOMPARE(names, tables);
    }
};

QTEST_GUILESS_MAIN(TestJetRealFiles)
#include "tst_jetrealfiles.moc"
