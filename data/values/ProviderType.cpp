/*
 * Maps column descriptions in two steps: providerColumnOf turns a Jet table column into a provider
 * column, and dataTypeOf turns a provider column into the result set's data type. The second step
 * also reads the flags, precision and scale that the first fills in, so the two must agree on
 * which types carry them. The data type chosen here later decides how FieldAccess reads the
 * column's values.
 */
#include "data/values/ProviderType.h"

namespace data::values {

using resultset::DataType;

// Gives no type for a row identifier, whatever its provider type, nor for a provider type without
// a case below; callers must handle the empty result.
std::optional<DataType> dataTypeOf(const ProviderColumn& column) {
    if (column.rowIdentifier) return std::nullopt;
    switch (column.type) {
        case provider::SmallInt:
        case provider::TinyInt:
            return DataType::SmallInt;
        case provider::Integer:
        case provider::Error:
        case provider::UnsignedInt:
            // autoIncrement counts only for the types of this group; on any other type it is
            // ignored.
            return column.autoIncrement ? DataType::AutoInc : DataType::Integer;
        case provider::UnsignedTinyInt:
        case provider::UnsignedSmallInt:
            return DataType::Word;
        case provider::Binary:
            return DataType::Bytes;
        case provider::Numeric:
            // Nine digits reach at most 999999999, which fits a 32-bit integer, while ten may not.
            // So precision 9 with scale 0 gives Integer, but precision 10, or any scale other than
            // 0, gives Bcd.
            if (column.scale == 0 && column.precision < 10) return DataType::Integer;
            return DataType::Bcd;
        case provider::Single:
        case provider::Double:
            return DataType::Float;
        case provider::Currency:
        case provider::Decimal:
        case provider::VarNumeric:
            // Unlike Numeric, these become Bcd whatever their precision and scale, so
            // fieldAsDouble rounds their Decimal values to four places.
            return DataType::Bcd;
        case provider::Boolean:
            return DataType::Boolean;
        case provider::Date:
        case provider::FileTime:
        case provider::DBTimeStamp:
        case provider::DBFileTime:
            // provider::Date lands here and not with DBDate, so a Jet DateTime column keeps its
            // time of day.
            return DataType::DateTime;
        case provider::DBDate:
            return DataType::Date;
        case provider::DBTime:
            return DataType::Time;
        case provider::Char:
            return DataType::FixedChar;
        case provider::VarChar:
            return DataType::String;
        case provider::BSTR:
        case provider::WChar:
        case provider::VarWChar:
            return DataType::WideString;
        case provider::LongVarChar:
        case provider::LongVarWChar:
            return DataType::Memo;
        case provider::VarBinary:
            return DataType::VarBytes;
        case provider::LongVarBinary:
            return DataType::Blob;
        case provider::BigInt:
        case provider::UnsignedBigInt:
            return DataType::LargeInt;
        case provider::GUID:
            return DataType::Guid;
        case provider::Variant:
        case provider::PropVariant:
            return DataType::Variant;
        case provider::IDispatch:
        case provider::IUnknown:
            return DataType::Interface;
        case provider::Chapter:
            return DataType::DataSet;
        default:
            return std::nullopt;
    }
}

// Fields that a case does not set keep the defaults of ProviderColumn. The switch has no default
// branch, so a new JetType needs its own case or its type stays at that default.
ProviderColumn providerColumnOf(const TableColumn& c) {
    ProviderColumn p;
    p.name = c.name;
    switch (c.type) {
        case JetType::Boolean:
            p.type = provider::Boolean;
            break;
        case JetType::Byte:
            p.type = provider::UnsignedTinyInt;
            break;
        case JetType::Int:
            p.type = provider::SmallInt;
            break;
        case JetType::Long:
            p.type = provider::Integer;
            // Only Long columns pass the auto-number flag on, which makes dataTypeOf answer
            // AutoInc instead of Integer.
            p.autoIncrement = c.autoNumber;
            break;
        case JetType::Money:
            p.type = provider::Currency;
            break;
        case JetType::Float:
            p.type = provider::Single;
            break;
        case JetType::Double:
            p.type = provider::Double;
            break;
        case JetType::DateTime:
            p.type = provider::Date;
            break;
        case JetType::Binary:
            // The fixed-length flag decides the final type here: Bytes when set, VarBytes when
            // not. For Text below, both choices end as WideString.
            p.type = c.fixedLength ? provider::Binary : provider::VarBinary;
            break;
        case JetType::Text:
            p.type = c.fixedLength ? provider::WChar : provider::VarWChar;
            break;
        case JetType::Ole:
            p.type = provider::LongVarBinary;
            break;
        case JetType::Memo:
            p.type = provider::LongVarWChar;
            break;
        case JetType::Guid:
            p.type = provider::GUID;
            break;
        case JetType::Numeric:
            p.type = provider::Numeric;
            // dataTypeOf needs both numbers to choose between Integer and Bcd, and reads them for
            // this type alone.
            p.precision = c.precision;
            p.scale = c.scale;
            break;
    }
    return p;
}

}  // namespace data::values
