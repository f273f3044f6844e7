#pragma once
// The catalog of an open Jet file (MSysObjects, on page 2): the tables it lists, checked as a
// set before any of them is read. A catalog no engine could have written is damage, never a
// table or field that seems to be missing.
#include <cstdint>
#include <string>
#include <vector>

#include "data/jet/JetPages.h"
#include "data/jet/MdbLibrary.h"

namespace data::jet {

struct CatalogTable {
    std::string name;
    std::uint32_t page = 0;  // its definition page
    // One of Jet's own tables (named "MSys..."), never read by a query. Jet finds a table by
    // its name whatever its Flags hold, and so does this reader: the flags decide nothing.
    bool system = false;
    // Flagged as a system or hidden object: a table the file's user did not make (such as the
    // data of an attachment field), read only when a query names it.
    bool hidden = false;
};

// The tables the catalog lists, in catalog order. Throws the damage error when the catalog
// cannot be read, when a row has no object type Jet has, when a table's row has no name, a
// name with a control character or no definition page, when two tables have one name
// (without regard to case, as Jet compares names), and when two tables share a definition
// page or a usage map.
std::vector<CatalogTable> readCatalog(MdbHandle* mdb, const JetPages& pages);

}  // namespace data::jet
