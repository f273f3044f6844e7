#pragma once
// Damaged copies of the fixtures, as the damage suites (tests/data/tst_jetdamage*.cpp) make
// and read them. A case changes one structure of a copy; reading the copy whole, row by row and
// through a query of every table, must then give the damage message: never a success with wrong
// rows, never the message for a wrong password or a missing column.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A change to a copy of a fixture; false when the structure to change was not found.
using Damage = std::function<bool(QByteArray&)>;

struct DamageCase {
    const char* name;
    Damage damage;
    const char* message;
};

// The messages for damage in the club database's tables host and handp.
inline constexpr char kHostDamaged[] = "数据库文件已损坏（表 host）";
inline constexpr char kHandpDamaged[] = "数据库文件已损坏（表 handp）";

// What opening the file and reading every column of every row of every table gave (empty when
// it read whole), the rows read added to `*rows` unless it is null; the file is left as it
// was. A query of every table must give the same, else both are given.
QString openAndReadAll(const QString& path, const std::string& password, std::size_t* rows);

// One row of test data per case, named after it, with its index in the column "index".
void addDamageRows(const std::vector<DamageCase>& cases);

// Damages a copy of `original` as `c` does, writes it to `path` and checks that reading it
// gives the case's message. It checks with QVERIFY and QCOMPARE: call it last in a test.
void expectDamage(const QByteArray& original, const DamageCase& c, const std::string& password,
                  const QString& path);

}  // namespace testsupport
