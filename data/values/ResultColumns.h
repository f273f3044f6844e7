#pragma once
// The columns of a result set made from the provider's columns: typed, uniquely named.
#include <vector>

#include "data/values/ProviderType.h"
#include "data/values/FieldAccess.h"

namespace data::values {

struct ResultColumn {
    std::size_t providerIndex;  // which provider column the values come from
    Column column;
};

// Drops columns without a data type, then names each one: its provider name, "%s_%d" when an
// earlier column has that name already (compared without regard to case), "COLUMN%d" when the
// provider gives none; the counter runs from 1 and the first free name is taken.
std::vector<ResultColumn> resultColumnsOf(const std::vector<ProviderColumn>& providerColumns);

}  // namespace data::values
