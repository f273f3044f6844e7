#pragma once
// What an export needs of an open result set: its columns, typed value reads and a row cursor.
#include <cstdint>
#include <string>

#include "resultset/Bookmark.h"
#include "resultset/DataType.h"

namespace resultset {

class ResultSet {
  public:
    virtual ~ResultSet() = default;

    virtual int columnCount() const = 0;
    // The column's name as code page 936 bytes.
    virtual std::string columnName(int column) const = 0;
    virtual DataType columnType(int column) const = 0;

    // The current row's value read as a 32-bit integer (NULL reads 0); throws DataError.
    virtual std::int32_t valueAsInteger(int column) const = 0;
    // The current row's value read as a double (NULL reads 0); throws DataError.
    virtual double valueAsDouble(int column) const = 0;
    // The current row's value as text: code page 936 bytes, raw bytes for binary, NULL empty.
    virtual std::string valueAsText(int column) const = 0;

    virtual void first() = 0;
    virtual void next() = 0;
    // True once next() has passed the last row (and for a result without rows).
    virtual bool eof() const = 0;

    // Counted suspension of change notifications to attached views.
    virtual void disableControls() = 0;
    // Ends one suspension; does nothing when none is outstanding.
    virtual void enableControls() = 0;
    virtual bool controlsDisabled() const = 0;

    virtual Bookmark bookmark() const = 0;
    virtual bool bookmarkValid(const Bookmark& mark) const = 0;
    // Moves to the bookmarked row; throws DataError when it cannot.
    virtual void gotoBookmark(const Bookmark& mark) = 0;
};

}  // namespace resultset
