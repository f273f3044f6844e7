#include "data/values/ProviderType.h"

namespace data::values {

using resultset::DataType;

std::optional<DataType> dataTypeOf(const ProviderColumn& column) {
    if (column.rowIdentifier) return std::nullopt;
    switch (column.type) {
        case provider::SmallInt:
        case provider::TinyInt:
            return DataType::SmallInt;
        case provider::Integer:
        case provider::Error:
        case provider::UnsignedInt:
            return column.autoIncrement ? DataType::AutoInc : DataType::Integer;
        case provider::UnsignedTinyInt:
        case provider::UnsignedSmallInt:
            return DataType::Word;
        case provider::Binary:
            return DataType::Bytes;
        case provider::Numeric:
            if (column.scale == 0 && column.precision < 10) return DataType::Integer;
            return DataType::Bcd;
        case provider::Single:
        case provider::Double:
            return DataType::Float;
        case provider::Currency:
        case provider::Decimal:
        case provider::VarNumeric:
            return DataType::Bcd;
        case provider::Boolean:
            return DataType::Boolean;
        case provider::Date:
        case provider::FileTime:
        case provider::DBTimeStamp:
        case provider::DBFileTime:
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

}  // namespace data::values
