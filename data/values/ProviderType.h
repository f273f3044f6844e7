#pragma once
// The column types a provider reports: how it describes a Jet column, and the result-set data
// type each one becomes.
#include <optional>
#include <string>

#include "data/values/TableSource.h"
#include "resultset/DataType.h"

namespace data::values {

// ADO data type numbers that a provider reports for a column.
namespace provider {
enum : int {
    Empty = 0,
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    BSTR = 8,
    IDispatch = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    IUnknown = 13,
    Decimal = 14,
    TinyInt = 16,
    UnsignedTinyInt = 17,
    UnsignedSmallInt = 18,
    UnsignedInt = 19,
    BigInt = 20,
    UnsignedBigInt = 21,
    FileTime = 64,
    GUID = 72,
    Binary = 128,
    Char = 129,
    WChar = 130,
    Numeric = 131,
    UserDefined = 132,
    DBDate = 133,
    DBTime = 134,
    DBTimeStamp = 135,
    Chapter = 136,
    DBFileTime = 137,
    PropVariant = 138,
    VarNumeric = 139,
    VarChar = 200,
    LongVarChar = 201,
    VarWChar = 202,
    LongVarWChar = 203,
    VarBinary = 204,
    LongVarBinary = 205,
};
}  // namespace provider

// A column as the provider describes it, before it becomes part of a result set.
struct ProviderColumn {
    std::string name;  // UTF-8; empty when the provider gives no name
    int type = provider::Empty;
    int precision = 0;
    int scale = 0;
    bool autoIncrement = false;
    bool rowIdentifier = false;
};

// The provider's description of a Jet column (its ADO type number, precision and scale).
ProviderColumn providerColumnOf(const TableColumn& column);

// The data type of a provider column, or none when the column is left out of the result set.
std::optional<resultset::DataType> dataTypeOf(const ProviderColumn& column);

}  // namespace data::values
