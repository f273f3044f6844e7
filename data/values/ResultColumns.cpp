/*
 * Turns provider column descriptions into result-set columns in one pass; a name, once settled,
 * limits those after it, so the input order decides which column gets a suffix.
 */
#include "data/values/ResultColumns.h"

#include <set>

#include "data/values/CaseFold.h"
#include "resultset/Cp936.h"

namespace data::values {

using resultset::DataType;
using resultset::toCp936;

std::vector<ResultColumn> resultColumnsOf(const std::vector<ProviderColumn>& providerColumns) {
    std::vector<ResultColumn> out;
    std::set<std::string> taken;  // folded names
    for (std::size_t i = 0; i < providerColumns.size(); ++i) {
        const ProviderColumn& pc = providerColumns[i];
        const std::optional<DataType> type = dataTypeOf(pc);
        if (!type) continue;
        std::string name = pc.name;
        if (name.empty() || taken.count(foldCase(name)) != 0) {
            // Generated names count as taken too: for A, a, A_1 the second becomes a_1, which
            // folds like A_1, so the third ends as A_1_1.
            for (int counter = 1;; ++counter) {
                std::string candidate = pc.name.empty() ? "COLUMN" + std::to_string(counter)
                                                        : pc.name + "_" + std::to_string(counter);
                if (taken.count(foldCase(candidate)) == 0) {
                    name = candidate;
                    break;
                }
            }
        }
        taken.insert(foldCase(name));
        // i also counts the dropped columns, so it stays a valid index into providerColumns.
        out.push_back(ResultColumn{i, Column{toCp936(name), *type}});
    }
    return out;
}

}  // namespace data::values
