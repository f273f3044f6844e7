#include "support/CatalogDamage.h"

#include <map>

#include "support/HeaderCases.h"
#include "support/JetBytes.h"
#include "support/JetStructures.h"

namespace testsupport {
namespace {

constexpr int kCatalogPage = 2;

// A column of the catalog's definition: its place in a row.
struct CatalogColumn {
    bool fixed = false;
    int varIndex = 0;
    int fixedOffset = 0;
};

std::map<QString, CatalogColumn> catalogColumns(const QByteArray& b) {
    const int at = kCatalogPage * kJetPageSize;
    const int columns = u16(b, at + 45);
    const int entries = at + 63 + 12 * int(u32(b, at + 51));
    int name = entries + 25 * columns;
    std::map<QString, CatalogColumn> found;
    for (int i = 0; i < columns; ++i) {
        const int entry = entries + 25 * i;
        const int length = u16(b, name);
        const QString n = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(b.constData() + name + 2), length / 2);
        found[n] = {(u8(b, entry + 15) & 0x01) != 0, u16(b, entry + 7), u16(b, entry + 21)};
        name += 2 + length;
    }
    return found;
}

// The text of a stored Name: compressed (0xFF 0xFE, then a byte a character) or UTF-16.
QString storedText(const QByteArray& b, int at, int length) {
    if (length >= 2 && u8(b, at) == 0xff && u8(b, at + 1) == 0xfe)
        return QString::fromLatin1(b.mid(at + 2, length - 2));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + at), length / 2);
}

}  // namespace

// The live row of the catalog that names `name`.
std::optional<CatalogRow> catalogRow(const QByteArray& b, const QString& name) {
    const std::map<QString, CatalogColumn> columns = catalogColumns(b);
    if (columns.count("Name") == 0 || columns.count("Id") == 0 || columns.count("Type") == 0 ||
        columns.count("Flags") == 0)
        return std::nullopt;
    for (const Row& r : liveRowsOf(b, kCatalogPage)) {
        const VarTable t = varTable(b, r);
        CatalogRow row;
        row.nameStartEntry = t.entryAt(columns.at("Name").varIndex);
        row.nameEndEntry = t.entryAt(columns.at("Name").varIndex + 1);
        row.nameAt = r.at + u16(b, row.nameStartEntry);
        row.nameLength = r.at + u16(b, row.nameEndEntry) - row.nameAt;
        row.name = storedText(b, row.nameAt, row.nameLength);
        row.idAt = r.at + 2 + columns.at("Id").fixedOffset;
        row.typeAt = r.at + 2 + columns.at("Type").fixedOffset;
        row.flagsAt = r.at + 2 + columns.at("Flags").fixedOffset;
        if (row.name == name) return row;
    }
    return std::nullopt;
}

// The definition page of the table `name`, from its catalog row; -1 when there is none.
int definitionPageOf(const QByteArray& b, const QString& name) {
    const std::optional<CatalogRow> row = catalogRow(b, name);
    return row ? int(u32(b, row->idAt) & 0xffffff) : -1;
}

// `from` renamed to `to` (a name of the same length), with its ASCII letters' case switched
// when `otherCase`.
Damage renamed(const QString& from, const QString& to, bool otherCase) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> a = catalogRow(b, from);
        const std::optional<CatalogRow> other = catalogRow(b, to);
        if (!a || !other || a->nameLength != other->nameLength) return false;
        QByteArray name = b.mid(other->nameAt, other->nameLength);
        for (char& c : name)
            if (otherCase && QChar::fromLatin1(c).isLetter() && uchar(c) < 0x80) c ^= 0x20;
        b.replace(a->nameAt, name.size(), name);
        return true;
    };
}

// The definition of `table` given the usage map of `other`'s (the four bytes of its pointer).
Damage usageMapOf(const QString& table, const QString& other) {
    return [=](QByteArray& b) {
        const int a = definitionPageOf(b, table);
        const int o = definitionPageOf(b, other);
        if (a < 0 || o < 0) return false;
        put32(b, a * kJetPageSize + 55, u32(b, o * kJetPageSize + 55));
        return true;
    };
}

// The definition page of `table` made a copy of `other`'s.
Damage definitionCopied(const QString& table, const QString& other) {
    return [=](QByteArray& b) {
        const int a = definitionPageOf(b, table);
        const int o = definitionPageOf(b, other);
        if (a < 0 || o < 0) return false;
        b.replace(a * kJetPageSize, kJetPageSize, b.mid(o * kJetPageSize, kJetPageSize));
        return true;
    };
}

// The catalog row of `table` with a name of no characters: its end moved to its start.
Damage emptyName(const QString& table) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row) return false;
        put16(b, row->nameEndEntry, u16(b, row->nameStartEntry));
        return true;
    };
}

// The second character of `table`'s name made U+0001.
Damage controlCharacter(const QString& table) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row || row->nameLength < 4) return false;
        if (u8(b, row->nameAt) == 0xff && u8(b, row->nameAt + 1) == 0xfe) {
            b[row->nameAt + 3] = char(0x01);
        } else {
            b[row->nameAt + 2] = char(0x01);
            b[row->nameAt + 3] = char(0x00);
        }
        return true;
    };
}

// The catalog row of `table` given the object type `type`.
Damage objectType(const QString& table, int type) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row) return false;
        put16(b, row->typeAt, type);
        return true;
    };
}

// The catalog row of `table` given the flags `flags`.
Damage flagged(const QString& table, quint32 flags) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row) return false;
        put32(b, row->flagsAt, flags);
        return true;
    };
}

Damage creationDate(double day) {
    return [=](QByteArray& b) {
        setCreationDate(b, day);
        return true;
    };
}

}  // namespace testsupport
