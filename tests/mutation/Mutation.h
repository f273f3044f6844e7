#pragma once
// One damaged copy of a database file, made deterministically from a seed and a variant number.
#include <cstdint>
#include <string>

#include "mutation/JetLayout.h"

namespace mutation {

struct Variant {
    std::string bytes;      // the damaged file
    std::string label;      // what was done, such as "column.number=+1" or "truncate@page"
    bool dataOnly = false;  // every changed byte is a row's data byte, and the length is kept
    // A boundary between two variable-length fields of a row moved without leaving its
    // neighbours' order: bytes pass from one field to the other and every structure still
    // holds, so no reader can tell it from changed data.
    bool orderKept = false;
    // Only characters of column names changed: the definition holds together, its columns are
    // named otherwise, and a query may not find the one it names.
    bool renamed = false;
    // Characters of a column name changed, whatever else did: a query may not find the column
    // it names, as in a file whose column was renamed.
    bool nameChanged = false;
};

// The same (seed, file name, id) always gives the same variant of the same file.
Variant makeVariant(const std::string& original, const Layout& layout, std::uint64_t seed,
                    const std::string& fileName, std::uint64_t id);

}  // namespace mutation
