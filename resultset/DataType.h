#pragma once
// Column data types of a result set.

namespace resultset {

enum class DataType {
    SmallInt,    // 16-bit signed integer
    Integer,     // 32-bit signed integer
    AutoInc,     // auto-increment integer
    Word,        // 16-bit unsigned integer
    Bytes,       // fixed-length binary
    Float,       // floating point
    Bcd,         // binary-coded decimal (currency, decimal, numeric)
    Boolean,     // boolean
    DateTime,    // date-time
    Date,        // date
    Time,        // time
    FixedChar,   // fixed-length text
    String,      // text
    WideString,  // wide text
    Memo,        // memo
    VarBytes,    // variable-length binary
    Blob,        // binary large object
    LargeInt,    // 64-bit integer
    Guid,        // GUID text
    Variant,     // variant
    Interface,   // interface
    DataSet,     // nested result
};

}  // namespace resultset
