#pragma once
// Damage to the catalog (MSysObjects) of a Jet 4.0 file, found the way the format lays it out:
// the rows that name the objects, and one change each to a copy of a database file, as the
// catalog suites of the data layer and of the program make them.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace testsupport {

// Where the fields of one live catalog row lie (file offsets).
struct CatalogRow {
    QString name;
    int nameAt = 0;  // the Name field as stored
    int nameLength = 0;
    int nameStartEntry = 0;  // the offset-table entries where Name starts and ends
    int nameEndEntry = 0;
    int idAt = 0;     // 32 bits: the definition page in the low 24 for a table
    int typeAt = 0;   // 16 bits
    int flagsAt = 0;  // 32 bits
};

// The live row of the catalog that names `name`.
std::optional<CatalogRow> catalogRow(const QByteArray& b, const QString& name);

// The definition page of the table `name`, from its catalog row; -1 when there is none.
int definitionPageOf(const QByteArray& b, const QString& name);

// A change to a copy of a database file; false when the structure to change was not found.
using Damage = std::function<bool(QByteArray&)>;

// `from` renamed to `to` (a name of the same length), with its ASCII letters' case switched
// when `otherCase`.
Damage renamed(const QString& from, const QString& to, bool otherCase);
// The definition of `table` given the usage map of `other`'s (the four bytes of its pointer).
Damage usageMapOf(const QString& table, const QString& other);
// The definition page of `table` made a copy of `other`'s.
Damage definitionCopied(const QString& table, const QString& other);
// The catalog row of `table` with a name of no characters: its end moved to its start.
Damage emptyName(const QString& table);
// The second character of `table`'s name made U+0001.
Damage controlCharacter(const QString& table);
// The catalog row of `table` given the object type `type`.
Damage objectType(const QString& table, int type);
// The catalog row of `table` given the flags `flags`.
Damage flagged(const QString& table, quint32 flags);
// Page 0's creation date made `day` (days since 1899-12-30).
Damage creationDate(double day);

}  // namespace testsupport
