#pragma once
// The definition page of a Jet 4.0 table: where its fields lie, and the checks of its column
// entries that tell a damaged definition from a good one before any row is read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/jet/JetRowLayout.h"
#include "data/jet/MdbLibrary.h"
#include "data/values/TableSource.h"

namespace data::jet {

// The definition page's layout: the columns a row may hold (a field libmdb does not keep),
// and where the column entries and their names start.
constexpr unsigned char kDefinitionPageType = 0x02;
constexpr std::size_t kDefinitionLengthOffset = 8;
constexpr std::size_t kMaxColumnsOffset = 41;
constexpr std::size_t kIndexCountOffset = 47;
constexpr std::size_t kRealIndexCountOffset = 51;
constexpr std::size_t kColumnsStart = 63;
constexpr std::size_t kRealIndexEntrySize = 12;
constexpr std::size_t kColumnEntrySize = 25;
// After the column names: a section per real index, then one per index, then index names.
constexpr std::size_t kRealIndexSectionSize = 52;
constexpr std::size_t kIndexSectionSize = 28;
constexpr std::size_t kShortestIndexName = 4;
constexpr std::size_t kEntryExtraFlags = 16;
constexpr unsigned char kCompressedText = 0x01;

// Our type for a libmdb column type, or none for a type this reader does not know.
std::optional<values::JetType> jetTypeOf(int mdbType);

// Where a column of a known type lies in a row; none when its definition cannot be right
// (a size other than its type's, a fixed place outside a page, NUMERIC digits Jet cannot hold).
std::optional<ColumnPlace> placeOf(const MdbColumn& c, values::JetType type);

// True when a column name read from a definition can be one: Jet allows no control
// characters and none of . ! ` [ ] in a name.
bool plausibleName(const char* name);

// True when the column names that follow the column entries on the definition's first page
// have lengths a name can have: whole UTF-16 code units, 1 to 64 characters (libmdb drops
// half a unit silently and reads on from there), and when they and the index sections after
// them fit in the definition's length.
bool nameLengthsPlausible(const unsigned char* definition, unsigned columns);

// The root pages of the real indexes whose sections lie on the definition's first page.
std::vector<std::uint32_t> indexRoots(const unsigned char* definition, unsigned columns);

// True when the column entries on the definition's first page agree with their types where
// libmdb does not look: only TEXT and MEMO carry the flag for compressed text (a changed type
// byte would read text as bytes).
bool entriesAgreeWithTypes(const unsigned char* definition, unsigned columns);

// True when no two fixed columns share a byte of the fixed area.
bool fixedColumnsApart(const std::vector<ColumnPlace>& places);

}  // namespace data::jet
