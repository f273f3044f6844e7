/*
 * Runs an SQL text over a connection and serves the rows from memory. open() connects if need be,
 * executes the text, drops the columns that are not kept and stands on the first row; from then on
 * the reads and moves are passed to the stored result. `active_` decides how a call is answered:
 * while the query is closed, reading a value or moving raises an error, whereas the counts, eof()
 * and the bookmark queries answer as for an empty result.
 */
#include "data/connection/TADOQuery.h"

#include "data/errors/ErrorCatalogue.h"
#include "data/sql/ExecuteSelect.h"
#include "data/values/ResultColumns.h"

namespace data::connection {

using resultset::Bookmark;
using resultset::DataType;
using sql::executeSelect;
using sql::QueryResult;
using values::Column;
using values::MemoryResultSet;
using values::ResultColumn;
using values::resultColumnsOf;
namespace {

[[noreturn]] void notOpen() { throw errors::queryNotOpen(); }

// Leaves the result's rows with only the values of the kept columns, in their order.
void keepColumns(values::RowStore& rows, const std::vector<ResultColumn>& kept) {
    // Nothing is rebuilt when the kept columns are exactly the provider's, in the same order:
    // indices 0, 1, 2 of width 3 return here, while 0, 2 of width 3 or 1, 0 of width 2 go on.
    bool all = kept.size() == rows.width();
    for (std::size_t i = 0; all && i < kept.size(); ++i) all = kept[i].providerIndex == i;
    if (all) return;
    std::vector<std::size_t> indices;
    indices.reserve(kept.size());
    for (const ResultColumn& c : kept) indices.push_back(c.providerIndex);
    rows.keepColumns(indices);
}

}  // namespace

// Only a reference is held, so the connection must outlive the query.
TADOQuery::TADOQuery(TADOConnection& connection) : connection_(connection) {}

// Drops the rows but keeps the command text and the count of suspended notifications, so open()
// can run the same text again.
void TADOQuery::close() {
    if (!active_) return;
    active_ = false;
    result_ = MemoryResultSet();
}

void TADOQuery::setCommandText(std::string sql) {
    // Closing first keeps a result from standing beside a text it did not come from.
    close();
    commandText_ = std::move(sql);
}

void TADOQuery::open() {
    // An open query is not run again; close() must come first to see fresh rows.
    if (active_) return;
    // A connection opened before its password already counts as connected. Calling its open() here
    // would close it and start over with the stored string.
    if (!connection_.connected()) connection_.open();
    QueryResult result = executeSelect(connection_.tables(), commandText_);
    const std::vector<ResultColumn> kept = resultColumnsOf(result.columns);
    // The column descriptions follow the order of `kept`, as the row values do after
    // keepColumns(), so column i describes value i.
    std::vector<Column> columns;
    columns.reserve(kept.size());
    for (const ResultColumn& c : kept) columns.push_back(c.column);
    keepColumns(result.rows, kept);
    result_ = MemoryResultSet(std::move(columns), std::move(result.rows));
    result_.first();
    // Set last, so an error thrown above leaves the query closed.
    active_ = true;
}

int TADOQuery::recordCount() const { return active_ ? static_cast<int>(result_.rowCount()) : 0; }

int TADOQuery::columnCount() const { return active_ ? result_.columnCount() : 0; }

std::string TADOQuery::columnName(int column) const {
    if (!active_) notOpen();
    return result_.columnName(column);
}

DataType TADOQuery::columnType(int column) const {
    if (!active_) notOpen();
    return result_.columnType(column);
}

std::int32_t TADOQuery::valueAsInteger(int column) const {
    if (!active_) notOpen();
    return result_.valueAsInteger(column);
}

double TADOQuery::valueAsDouble(int column) const {
    if (!active_) notOpen();
    return result_.valueAsDouble(column);
}

std::string TADOQuery::valueAsText(int column) const {
    if (!active_) notOpen();
    return result_.valueAsText(column);
}

bool TADOQuery::valueIsNull(int column) const {
    if (!active_) notOpen();
    return result_.valueIsNull(column);
}

bool TADOQuery::valueAsBoolean(int column) const {
    if (!active_) notOpen();
    return result_.valueAsBoolean(column);
}

std::string TADOQuery::valueAsUnicodeText(int column) const {
    if (!active_) notOpen();
    return result_.valueAsUnicodeText(column);
}

bool TADOQuery::readsWholeRows() const { return active_ && result_.readsWholeRows(); }

void TADOQuery::readRow(const std::vector<resultset::ReadAs>& readAs,
                        resultset::CellSink& sink) const {
    if (!active_) notOpen();
    result_.readRow(readAs, sink);
}

bool TADOQuery::readRowAhead(std::size_t ahead, const std::vector<resultset::ReadAs>& readAs,
                             resultset::CellSink& sink) const {
    if (!active_) notOpen();
    return result_.readRowAhead(ahead, readAs, sink);
}

void TADOQuery::first() {
    if (!active_) notOpen();
    result_.first();
}

void TADOQuery::next() {
    if (!active_) notOpen();
    result_.next();
}

// A closed query is at its end, so a loop that runs until eof() does nothing on it.
bool TADOQuery::eof() const { return !active_ || result_.eof(); }

void TADOQuery::disableControls() { ++disableCount_; }

// Suspensions nest: after two disableControls() calls it takes two calls here to lift them. A
// surplus call is ignored, so the count stays at 0 or above.
void TADOQuery::enableControls() {
    if (disableCount_ > 0) --disableCount_;
}

bool TADOQuery::controlsDisabled() const { return disableCount_ > 0; }

Bookmark TADOQuery::bookmark() const { return active_ ? result_.bookmark() : std::nullopt; }

bool TADOQuery::bookmarkValid(const Bookmark& mark) const {
    return active_ && result_.bookmarkValid(mark);
}

void TADOQuery::gotoBookmark(const Bookmark& mark) {
    if (!active_) notOpen();
    result_.gotoBookmark(mark);
}

// Asks the connection, whether or not the query is open, so it throws while the connection's
// password is unchecked.
std::vector<resultset::FileIdentity> TADOQuery::sourceFiles() const { return connection_.files(); }

}  // namespace data::connection
