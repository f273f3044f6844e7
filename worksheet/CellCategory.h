#pragma once
// Which kind of cell a column's values become, by the column's declared data type alone.
#include "resultset/DataType.h"

namespace worksheet {

enum class CellCategory {
    Integer,  // RK cell of the value read as a 32-bit integer
    Float,    // NUMBER cell of the value read as a double
    Text,     // LABEL cell of the value's text form
};

// The cell category of a column of data type `type`.
CellCategory cellCategoryOf(resultset::DataType type);

}  // namespace worksheet
