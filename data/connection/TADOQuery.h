#pragma once
// A query bound to a connection: its SQL text, and the result held whole on the client side.
#include <string>

#include "data/connection/TADOConnection.h"
#include "data/values/MemoryResultSet.h"

namespace data::connection {

class TADOQuery : public resultset::ResultSet {
  public:
    explicit TADOQuery(TADOConnection& connection);

    // Closes the current result, if any; the connection stays open.
    void close();
    bool active() const { return active_; }
    // Replaces the whole SQL text (UTF-8).
    void setCommandText(std::string sql);
    const std::string& commandText() const { return commandText_; }
    // Runs the SQL (opening the connection first when it is closed); the result stands on its
    // first row. Throws DataError.
    void open();
    // The number of rows of the open result (0 when closed).
    int recordCount() const;

    int columnCount() const override;
    std::string columnName(int column) const override;
    resultset::DataType columnType(int column) const override;
    std::int32_t valueAsInteger(int column) const override;
    double valueAsDouble(int column) const override;
    std::string valueAsText(int column) const override;
    bool valueIsNull(int column) const override;
    bool valueAsBoolean(int column) const override;
    std::string valueAsUnicodeText(int column) const override;
    bool readsWholeRows() const override;
    void readRow(const std::vector<resultset::ReadAs>& readAs,
                 resultset::CellSink& sink) const override;
    bool readRowAhead(std::size_t ahead, const std::vector<resultset::ReadAs>& readAs,
                      resultset::CellSink& sink) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    void disableControls() override;
    void enableControls() override;
    bool controlsDisabled() const override;
    resultset::Bookmark bookmark() const override;
    bool bookmarkValid(const resultset::Bookmark& mark) const override;
    void gotoBookmark(const resultset::Bookmark& mark) override;
    // The connection's database file.
    std::vector<resultset::FileIdentity> sourceFiles() const override;

  private:
    TADOConnection& connection_;
    std::string commandText_;
    bool active_ = false;
    values::MemoryResultSet result_;
    // Suspensions of notifications outstanding; they outlast the results the query holds.
    int disableCount_ = 0;
};

}  // namespace data::connection
