/*
 * Maps a Jet column definition to the provider's description of it, the form that
 * resultColumnsOf() takes, using nothing but the definition itself.
 */
#include "data/values/TableSource.h"

namespace data::values {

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
            // Only a Long column passes on its autoNumber flag; for other types autoIncrement
            // keeps its default of false.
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
            p.type = c.fixedLength ? provider::Binary : provider::VarBinary;
            break;
        case JetType::Text:
            // Fixed length decides between two type numbers: a fixed Text column reports 130, a
            // variable one 202. Binary columns split the same way, into 128 and 204.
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
            // Precision and scale are copied for this type alone and stay 0 elsewhere, whatever
            // the definition holds.
            p.precision = c.precision;
            p.scale = c.scale;
            break;
    }
    return p;
}

}  // namespace data::values
