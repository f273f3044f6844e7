/*
 * Maps a column's declared type to its kind of cell; the export run chooses by it how values are
 * read and written.
 */
#include "worksheet/CellCategory.h"

namespace worksheet {

CellCategory cellCategoryOf(resultset::DataType type) {
    using resultset::DataType;
    switch (type) {
        case DataType::SmallInt:
        case DataType::Integer:
        case DataType::Word:
        case DataType::Bytes:
        case DataType::AutoInc:
            return CellCategory::Integer;
        case DataType::Float:
        case DataType::Bcd:
            return CellCategory::Float;
        // LargeInt, Boolean and DateTime, among others, land here and are written as text.
        default:
            return CellCategory::Text;
    }
}

}  // namespace worksheet
