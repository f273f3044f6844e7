#pragma once
// Every error the data layer raises, each worded here once: the text of each code, and one
// function for each error that makes it with its arguments. Names, values and SQL passed in
// are UTF-8, like the texts made of them.
#include <string>
#include <string_view>
#include <vector>

#include "data/errors/DataError.h"
#include "data/errors/ErrorCode.h"

namespace data::errors {

// The text of `code` with its arguments (as ErrorCode lists them; missing ones are empty).
std::string errorText(ErrorCode code, const std::vector<std::string>& arguments = {});

// --- The database file ---

// No file at the path.
DataError databaseFileMissing();
// The file is there but cannot be read.
DataError databaseFileUnreadable();
// A file that is not a Jet 4.0 database; `what` is one of the NotJet4 codes, which says what
// it is instead.
DataError notJet4Database(ErrorCode what);

// A file whose contents do not hold together; names the table when one is given.
DataError databaseDamaged(std::string_view table = {});
// The password given is not the one the file stores.
DataError wrongPassword();
// The file stores a password and none was given; worded as a wrong one.
DataError passwordMissing();
// A table scan started while another is running on the same file.
DataError nestedScan();

// --- Connection strings, the connection and the query ---

DataError malformedConnectionString();
DataError unsupportedProvider();
DataError unsupportedEngineType();
DataError invalidAccessMode();
DataError noDataSource();
// The two plain texts of a failed open; they share no character, so one of them never holds
// the password.
DataError cannotOpenDatabase();
DataError connectionFailed();
// The tables of a connection that is not open.
DataError connectionClosed();
// A read from a query whose result is not open.
DataError queryNotOpen();

// --- Result sets and field values ---

// A value read past the last row.
DataError noCurrentRecord();
// A column number outside the result.
DataError columnOutOfRange();
// A move to a bookmark the result set no longer holds.
DataError invalidBookmark();
// A field read as a type its column's type does not allow ("Integer", "Float").
DataError cannotAccessField(std::string_view field, std::string_view asType);
// A field whose value does not fit a 32-bit integer.
DataError outOfIntegerRange(std::string_view field);
// A text read as a number that is not one.
DataError notANumber(std::string_view text);

// --- The SQL evaluator ---

// A syntax error near `culprit` (the token as written; empty at the end of the text).
DataError syntaxError(std::string_view culprit);
// A "[" without its "]"; `rest` is the text from the bracket on.
DataError unclosedBracket(std::string_view rest);
// A text constant without its closing quote; `rest` is the text from the quote on.
DataError unclosedQuote(std::string_view rest);
// More FROM tables than a query can join.
DataError tooManyTables();
// A table that the database does not hold.
DataError unknownTable(std::string_view name);
// A table named twice in FROM.
DataError duplicateTable(std::string_view name);
// A column (as written, perhaps qualified) that no FROM table holds.
DataError unknownColumn(std::string_view name);
// An unqualified column present in more than one FROM table.
DataError ambiguousColumn(std::string_view name);
// A comparison (or condition) whose operands cannot be compared; `expression` as written.
DataError typeMismatch(std::string_view expression);

}  // namespace data::errors
