/*
 * Runs damaged database copies through the reader and turns the outcome into one text, empty for
 * success. openAndReadAll reads the file twice, by query and by row, and merges the two outcomes;
 * expectDamage makes the damaged copy, writes it and compares that text with the case's message.
 */
#include "support/DamageCases.h"

#include <QtTest>

#include "data/errors/DataError.h"
#include "data/jet/JetDatabase.h"
#include "data/sql/ExecuteSelect.h"
#include "support/Files.h"
#include "support/TableRows.h"
#include "support/UnchangedFixtures.h"

namespace testsupport {
namespace {

// What a query of every column of every table gave, as the export runs it: each value goes
// into the result through the query's own path.
QString queryAll(const QString& path, const std::string& password) {
    try {
        // Opening is inside the try, so damage found at opening is reported like damage found in a
        // row.
        auto db = data::jet::openJetDatabase(path.toStdString(), password);
        for (const std::string& name : db->tableNames())
            data::sql::executeSelect(*db, "select * from [" + name + "]");
    } catch (const data::errors::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// What opening the file and reading every column of every row of every table gave.
QString readAll(const QString& path, const std::string& password, std::size_t* rows) {
    try {
        auto db = data::jet::openJetDatabase(path.toStdString(), password);
        for (const std::string& name : db->tableNames()) {
            const data::values::TableDef* def = db->findTable(name);
            // A listed table that cannot be found gives a text of its own, so it cannot pass for a
            // clean read.
            if (def == nullptr)
                return QString::fromUtf8("找不到表 ") + QString::fromStdString(name);
            const std::size_t n = readAllRows(*db, *def).size();
            // Added table by table: when a later table throws, the rows of the earlier ones stay
            // counted.
            if (rows != nullptr) *rows += n;
        }
    } catch (const data::errors::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}  // namespace

QString openAndReadAll(const QString& path, const std::string& password, std::size_t* rows) {
    UnchangedFixtures files;
    files.watch(path);
    const QString queried = queryAll(path, password);
    const QString read = readAll(path, password, rows);
    // The joined text equals neither outcome alone, so a disagreement fails a comparison with the
    // expected message.
    if (queried != read) return QStringLiteral("query: %1; rows: %2").arg(queried, read);
    return read;
}

void addDamageRows(const std::vector<DamageCase>& cases) {
    QTest::addColumn<int>("index");
    // Only the index is stored as test data; the test must look its case up in the same list, in
    // the same order.
    for (std::size_t i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << int(i);
}

void expectDamage(const QByteArray& original, const DamageCase& c, const std::string& password,
                  const QString& path) {
    // The copy shares its data until the first write, which detaches it, so `original` stays whole
    // for the comparison below.
    QByteArray bytes = original;
    QVERIFY2(c.damage(bytes), "the structure to damage was not found");
    // A damage that reports success but alters no byte would test an intact file.
    QVERIFY(bytes != original);
    QVERIFY(writeWholeFile(path, bytes));
    QCOMPARE(openAndReadAll(path, password, nullptr), QString::fromUtf8(c.message));
}

}  // namespace testsupport
