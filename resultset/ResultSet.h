#pragma once
// What an export needs of an open result set: its columns, typed value reads and a row cursor.
// The interface raises nothing of its own: an implementation reports a failure by throwing its
// own error, derived from std::exception, whose what() is the text for the user.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resultset/Bookmark.h"
#include "resultset/DataType.h"
#include "resultset/FileIdentity.h"
#include "resultset/RowCells.h"

namespace resultset {

class ResultSet {
  public:
    virtual ~ResultSet() = default;

    virtual int columnCount() const = 0;
    // The column's name as code page 936 bytes.
    virtual std::string columnName(int column) const = 0;
    virtual DataType columnType(int column) const = 0;

    // The current row's value read as a 32-bit integer (NULL reads 0); throws when the column
    // cannot be read so or there is no current row.
    virtual std::int32_t valueAsInteger(int column) const = 0;
    // The current row's value read as a double (NULL reads 0); throws as valueAsInteger does.
    virtual double valueAsDouble(int column) const = 0;
    // The current row's value as text: code page 936 bytes, raw bytes for binary, NULL empty;
    // throws when there is no current row.
    virtual std::string valueAsText(int column) const = 0;
    // Whether the current row's value is NULL; throws when there is no current row.
    virtual bool valueIsNull(int column) const = 0;
    // The current row's value of a boolean column (NULL reads false); throws when the column
    // cannot be read so or there is no current row.
    virtual bool valueAsBoolean(int column) const = 0;
    // The current row's value as UTF-8 text for outputs that hold every character: a text as
    // the database holds it, never through code page 936; other values in the forms of
    // valueAsText, binary as hexadecimal digits; NULL empty. Throws when there is no current row.
    virtual std::string valueAsUnicodeText(int column) const = 0;

    // Whether readRow() reads a row faster than the value functions do, with the same values
    // and errors; while it does, the columns and their data types stay as they are.
    virtual bool readsWholeRows() const { return false; }
    // Reads the current row's cells from column 0 on, each as `readAs` says for its column, and
    // hands each to `sink` before the next is read. Values and errors are those of
    // valueAsInteger, valueAsDouble and valueAsText; the default reads through them.
    virtual void readRow(const std::vector<ReadAs>& readAs, CellSink& sink) const {
        for (std::size_t c = 0; c < readAs.size(); ++c) {
            const int column = static_cast<int>(c);
            switch (readAs[c]) {
                case ReadAs::Integer:
                    sink.integerCell(valueAsInteger(column));
                    break;
                case ReadAs::Double:
                    sink.doubleCell(valueAsDouble(column));
                    break;
                case ReadAs::Text:
                    sink.textCell(valueAsText(column));
                    break;
            }
        }
    }

    // Reads the row `ahead` rows after the current one (0: the current row itself) as
    // readRow() reads the current row, with the same values and errors, without moving the
    // cursor; returns false, having read nothing, when it cannot read that row so. The default
    // reads only the current row, through readRow().
    virtual bool readRowAhead(std::size_t ahead, const std::vector<ReadAs>& readAs,
                              CellSink& sink) const {
        if (ahead != 0) return false;
        readRow(readAs, sink);
        return true;
    }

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
    // True while the result set can still move to the bookmark (an empty one never is); an
    // implementation may also refuse it by throwing.
    virtual bool bookmarkValid(const Bookmark& mark) const = 0;
    // Moves to the bookmarked row; throws when it cannot.
    virtual void gotoBookmark(const Bookmark& mark) = 0;

    // The files the rows are read from, which an export never writes over; none by default.
    virtual std::vector<FileIdentity> sourceFiles() const { return {}; }
};

}  // namespace resultset
