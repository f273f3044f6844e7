#pragma once
// The code of every failure of the data layer, one for each thing that can go wrong. The text
// a code stands for is worded once, in ErrorCatalogue (errorText).
namespace data::errors {

enum class ErrorCode {
    // --- The database file ---
    FileMissing,            // no file at the path
    FileUnreadable,         // the file is there but cannot be read
    NotJet4Folder,          // not a Jet 4.0 file: a folder
    NotJet4NotRegularFile,  // not a Jet 4.0 file: a device, a socket, ...
    NotJet4EmptyFile,       // not a Jet 4.0 file: nothing in it
    NotJet4UnknownFormat,   // not a Jet 4.0 file: no Jet signature, or a Jet version unknown
    NotJet4Ace,             // not a Jet 4.0 file: signed as an ACE (.accdb) database
    NotJet4Jet3,            // not a Jet 4.0 file: a Jet 3 (Access 97) database
    Damaged,                // contents that do not hold together; argument: the table, if any
    WrongPassword,          // the password given is not the one the file stores
    PasswordMissing,        // the file stores a password and none was given
    NestedScan,             // a table scan started inside another on the same file

    // --- Connection strings, the connection and the query ---
    MalformedConnectionString,
    UnsupportedProvider,
    UnsupportedEngineType,
    InvalidAccessMode,
    NoDataSource,
    CannotOpenDatabase,  // the plain text of a failed open whose own text cannot be shown
    ConnectionFailed,    // the other plain text, for when the first would hold the password
    ConnectionClosed,
    QueryNotOpen,

    // --- Result sets and field values ---
    NoCurrentRecord,
    ColumnOutOfRange,
    InvalidBookmark,
    CannotAccessField,  // arguments: the field, the type asked for ("Integer", "Float")
    OutOfIntegerRange,  // argument: the field
    NotANumber,         // argument: the text

    // --- The SQL evaluator ---
    SyntaxError,      // argument: the token as written; none at the end of the text
    UnclosedBracket,  // argument: the text from the "[" on
    UnclosedQuote,    // argument: the text from the quote on
    TooManyTables,
    UnknownTable,     // argument: the name
    DuplicateTable,   // argument: the name
    UnknownColumn,    // argument: the column as written
    AmbiguousColumn,  // argument: the column
    TypeMismatch,     // argument: the expression as written
};

// The codes that refuse a connection string before any file is looked at.
constexpr bool refusesConnectionString(ErrorCode code) {
    return code == ErrorCode::MalformedConnectionString || code == ErrorCode::UnsupportedProvider ||
           code == ErrorCode::UnsupportedEngineType || code == ErrorCode::InvalidAccessMode ||
           code == ErrorCode::NoDataSource;
}

}  // namespace data::errors
