#pragma once
// The definition page of a Jet table: the checks of its column entries that tell a damaged
// definition from a good one before any row is read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/jet/JetFormat.h"
#include "data/jet/JetRowLayout.h"
#include "data/jet/MdbLibrary.h"
#include "data/values/TableSource.h"

namespace data::jet {

// A definition page's type byte, the same in every version; where its fields lie is the
// format's (JetFormat::Definition).
constexpr unsigned char kDefinitionPageType = 0x02;
// The bit of a column entry's second flags byte that marks compressed text.
constexpr unsigned char kCompressedText = 0x01;

// Our type for a libmdb column type, or none for a type this reader does not know.
std::optional<values::JetType> jetTypeOf(int mdbType);

// Where a column of a known type lies in a row; none when its definition cannot be right
// (a size other than its type's, a fixed place outside a page, NUMERIC digits Jet cannot hold).
std::optional<ColumnPlace> placeOf(const JetFormat& format, const MdbColumn& c,
                                   values::JetType type);

// True when a column name read from a definition can be one: Jet allows no control
// characters and none of . ! ` [ ] in a name.
bool plausibleName(const char* name);

// True when the column names that follow the column entries on the definition's first page
// have lengths a name can have: whole UTF-16 code units, 1 to 64 characters (libmdb drops
// half a unit silently and reads on from there), and when they and the index sections after
// them fit in the definition's length.
bool nameLengthsPlausible(const JetFormat& format, const unsigned char* definition,
                          unsigned columns);

// The root pages of the real indexes whose sections lie on the definition's first page.
std::vector<std::uint32_t> indexRoots(const JetFormat& format, const unsigned char* definition,
                                      unsigned columns);

// True when the column entries on the definition's first page agree with their types where
// libmdb does not look: only TEXT and MEMO carry the flag for compressed text (a changed type
// byte would read text as bytes).
bool entriesAgreeWithTypes(const JetFormat& format, const unsigned char* definition,
                           unsigned columns);

// True when no two fixed columns share a byte of the fixed area.
bool fixedColumnsApart(const std::vector<ColumnPlace>& places);

}  // namespace data::jet
