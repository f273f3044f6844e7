/*
 * Turns a parsed SELECT into a plan that says which columns of each table are needed, what the
 * result and sort columns are, and where each condition is tested. Tables are bound first, then
 * select items, ORDER BY names and WHERE conditions are resolved against them; joins and filter
 * places are chosen last from the resolved conditions. Column references all go through one
 * per-table list of needed columns, which grows as names are resolved, so a column used in several
 * clauses is listed once. Name and type errors are thrown while planning.
 */
#include "data/sql/SqlPlan.h"

#include "data/errors/ErrorCatalogue.h"
#include "data/values/CaseFold.h"

namespace data::sql {

using values::equalsIgnoringCase;
using values::ProviderColumn;
using values::providerColumnOf;
using values::TableColumn;
using values::TableDef;
using values::TableSource;
namespace {

// The highest table index is therefore 63, the largest shift that is defined for a 64-bit mask.
constexpr std::size_t maxTables = 64;  // one bit each in ResolvedCondition::tables

// The index of the table's column of that name (without regard to case), or -1.
long columnIndexOf(const TableDef& table, std::string_view name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (equalsIgnoringCase(table.columns[i].name, name)) return static_cast<long>(i);
    return -1;
}

// Counts the shifts until the mask is empty: 0b101 takes three, giving bit 2. An empty mask gives
// -1, so callers must rule it out before using the result as an index.
int highestBit(std::uint64_t mask) {
    int bit = -1;
    while (mask != 0) {
        ++bit;
        mask >>= 1;
    }
    return bit;
}

// Subtracting one and masking clears the lowest set bit: 0b1000 leaves 0, while 0b1010 leaves
// 0b1000. Zero would pass that test too, hence the separate check.
bool singleBit(std::uint64_t mask) { return mask != 0 && (mask & (mask - 1)) == 0; }

// The AND-ed parts of a condition, in the order written.
void collectConjuncts(const Condition& c, std::vector<const Condition*>& out) {
    // Only AND is split, since its parts can be tested separately and at different tables. An OR
    // or NOT stays whole: a AND (b OR c) gives two parts.
    if (c.kind == Condition::Kind::And) {
        collectConjuncts(*c.first, out);
        collectConjuncts(*c.second, out);
    } else {
        out.push_back(&c);
    }
}

class Planner {
  public:
    Planner(const SelectStatement& statement, std::string_view sql, TableSource& source)
        : statement_(statement), sql_(sql), source_(source) {}

    // The order matters: names need the tables, ORDER BY aliases need the outputs, and the last
    // two steps read the resolved conjuncts. The plan is moved out, so a planner can run only
    // once.
    QueryPlan run() {
        addTables();
        addOutputs();
        addOrder();
        addConditions();
        chooseJoins();
        placeConditions();
        return std::move(plan_);
    }

  private:
    void addTables() {
        if (statement_.tables.size() > maxTables) throw errors::tooManyTables();
        for (const TableName& name : statement_.tables) {
            const TableDef* def = source_.findTable(name.name);
            if (def == nullptr) throw errors::unknownTable(name.name);
            // Qualifiers are matched to the first FROM entry of that name, so the same table
            // listed twice could not be told apart.
            for (const TablePlan& earlier : plan_.tables)
                if (earlier.def == def || equalsIgnoringCase(earlier.def->name, def->name))
                    throw errors::duplicateTable(name.name);
            TablePlan t;
            t.def = def;
            plan_.tables.push_back(std::move(t));
            // One slot for each column of the table, all -1 because nothing has been asked for
            // yet.
            neededIndexOf_.emplace_back(def->columns.size(), -1);
        }
    }

    // The position in FROM of the table named by a qualifier, or -1.
    long tableIndexOf(std::string_view name) const {
        for (std::size_t i = 0; i < statement_.tables.size(); ++i)
            if (equalsIgnoringCase(statement_.tables[i].name, name)) return static_cast<long>(i);
        return -1;
    }

    // Column `column` of FROM table `table`, added to the table's needed columns if not there.
    NeededColumn neededColumn(std::size_t table, std::size_t column) {
        // The reference lets the new position be recorded in place. Asking for columns 5, 2 and 5
        // of one table gives indexes 0, 1 and 0, with 5 and 2 listed.
        long& index = neededIndexOf_[table][column];
        if (index < 0) {
            index = static_cast<long>(plan_.tables[table].columns.size());
            plan_.tables[table].columns.push_back(column);
        }
        return NeededColumn{table, static_cast<std::size_t>(index)};
    }

    // The FROM tables holding an unqualified column of that name, with its index in each.
    std::vector<std::pair<std::size_t, std::size_t>> holdersOf(std::string_view name) const {
        std::vector<std::pair<std::size_t, std::size_t>> found;
        for (std::size_t t = 0; t < plan_.tables.size(); ++t) {
            const long c = columnIndexOf(*plan_.tables[t].def, name);
            if (c >= 0) found.emplace_back(t, static_cast<std::size_t>(c));
        }
        return found;
    }

    // A qualified name is looked up in its own table only, and an unknown qualifier is reported as
    // an unknown column. An unqualified name must be found in exactly one table.
    NeededColumn resolve(const ColumnName& name) {
        if (!name.table.empty()) {
            const long t = tableIndexOf(name.table);
            if (t < 0) throw errors::unknownColumn(name.written);
            const long c =
                columnIndexOf(*plan_.tables[static_cast<std::size_t>(t)].def, name.column);
            if (c < 0) throw errors::unknownColumn(name.written);
            return neededColumn(static_cast<std::size_t>(t), static_cast<std::size_t>(c));
        }
        const auto found = holdersOf(name.column);
        if (found.empty()) throw errors::unknownColumn(name.written);
        if (found.size() > 1) throw errors::ambiguousColumn(name.written);
        return neededColumn(found[0].first, found[0].second);
    }

    // The index in a NeededColumn is a position in the needed list, not in the table, so two
    // lookups are required to reach the definition.
    const TableColumn& columnOf(NeededColumn s) const {
        const TablePlan& t = plan_.tables[s.table];
        return t.def->columns[t.columns[s.index]];
    }

    // An alias changes only the reported name. Columns and outputs grow together, so position i in
    // one describes position i in the other; alias lookup in ORDER BY depends on that.
    void addOutput(NeededColumn s, const std::string& alias) {
        ProviderColumn p = providerColumnOf(columnOf(s));
        if (!alias.empty()) p.name = alias;
        plan_.columns.push_back(std::move(p));
        plan_.outputs.push_back(s);
    }

    void addOutputs() {
        for (const SelectItem& item : statement_.items) {
            if (!item.star) {
                addOutput(resolve(item.column), item.alias);
                continue;
            }
            // Stays -1 for a plain star, which then takes every table in FROM order.
            long only = -1;
            if (!item.starTable.empty()) {
                only = tableIndexOf(item.starTable);
                if (only < 0) throw errors::unknownTable(item.starTable);
            }
            for (std::size_t t = 0; t < plan_.tables.size(); ++t) {
                if (only >= 0 && t != static_cast<std::size_t>(only)) continue;
                for (std::size_t c = 0; c < plan_.tables[t].def->columns.size(); ++c)
                    addOutput(neededColumn(t, c), {});
            }
        }
    }

    // An ORDER BY name: a column of one FROM table, else a select-list alias.
    NeededColumn resolveOrderName(const ColumnName& name) {
        // A qualified name cannot be an alias. A column found in exactly one table wins over an
        // alias; with two or more holders, an alias can still settle it, as in SELECT A.id AS id
        // FROM A, B ORDER BY id. The first matching alias is taken.
        if (!name.table.empty()) return resolve(name);
        const auto found = holdersOf(name.column);
        if (found.size() == 1) return neededColumn(found[0].first, found[0].second);
        for (std::size_t i = 0; i < plan_.columns.size(); ++i) {
            const SelectItem* item = itemOfOutput(i);
            if (item != nullptr && !item->alias.empty() &&
                equalsIgnoringCase(item->alias, name.column))
                return plan_.outputs[i];
        }
        if (found.empty()) throw errors::unknownColumn(name.written);
        throw errors::ambiguousColumn(name.written);
    }

    // The select item that made result column i, when it was a single column.
    const SelectItem* itemOfOutput(std::size_t i) const {
        // Repeats the star expansion of addOutputs by width, and must stay in step with it. For
        // SELECT *, x AS y over one table of three columns, results 0 to 2 give null and result 3
        // gives the item x.
        std::size_t at = 0;
        for (const SelectItem& item : statement_.items) {
            if (item.star) {
                std::size_t width = 0;
                for (std::size_t t = 0; t < plan_.tables.size(); ++t)
                    if (item.starTable.empty() ||
                        equalsIgnoringCase(statement_.tables[t].name, item.starTable))
                        width += plan_.tables[t].def->columns.size();
                if (i < at + width) return nullptr;
                at += width;
            } else {
                if (i == at) return &item;
                ++at;
            }
        }
        return nullptr;
    }

    void addOrder() {
        for (const OrderItem& item : statement_.orderBy)
            plan_.orderBy.push_back(OrderKey{resolveOrderName(item.name), item.descending});
    }

    // Table bits are added to the mask rather than assigned, so both sides of a comparison collect
    // into one set. A literal adds none.
    ResolvedOperand resolveOperand(const Operand& o, ValueClass& cls, std::uint64_t& tables) {
        ResolvedOperand r;
        if (o.kind == Operand::Kind::Column) {
            r.isColumn = true;
            r.column = resolve(o.column);
            cls = classOf(columnOf(r.column).type);
            tables |= std::uint64_t{1} << r.column.table;
        } else {
            r.literal = o.literal;
            cls = classOf(o.literal);
        }
        return r;
    }

    std::unique_ptr<ResolvedCondition> resolveCondition(const Condition& c) {
        auto r = std::make_unique<ResolvedCondition>();
        r->kind = c.kind;
        r->op = c.op;
        // The offsets come from the parser, so the SQL text must be the very one that was parsed.
        r->text = std::string(sql_.substr(c.begin, c.end - c.begin));
        ValueClass left = ValueClass::Null, right = ValueClass::Null;
        switch (c.kind) {
            case Condition::Kind::And:
            case Condition::Kind::Or:
                r->first = resolveCondition(*c.first);
                r->second = resolveCondition(*c.second);
                r->tables = r->first->tables | r->second->tables;
                break;
            case Condition::Kind::Not:
                r->first = resolveCondition(*c.first);
                r->tables = r->first->tables;
                break;
            case Condition::Kind::Compare:
                r->left = resolveOperand(c.left, left, r->tables);
                r->right = resolveOperand(c.right, right, r->tables);
                // An operand of class Null is accepted against any class, so only two known and
                // different classes are a mismatch.
                if (left != ValueClass::Null && right != ValueClass::Null && left != right)
                    throw errors::typeMismatch(r->text);
                break;
            case Condition::Kind::Truth:
                r->left = resolveOperand(c.left, left, r->tables);
                if (left != ValueClass::Null && left != ValueClass::Number)
                    throw errors::typeMismatch(r->text);
                break;
            case Condition::Kind::IsNull:
            case Condition::Kind::IsNotNull:
                r->left = resolveOperand(c.left, left, r->tables);
                break;
        }
        return r;
    }

    void addConditions() {
        if (!statement_.where) return;
        std::vector<const Condition*> parts;
        collectConjuncts(*statement_.where, parts);
        for (const Condition* part : parts) plan_.conjuncts.push_back(resolveCondition(*part));
    }

    // For each table after the first, the first equality between one of its columns and a
    // column of an earlier table becomes its hash key.
    void chooseJoins() {
        // Only top-level conjuncts are candidates; an equality inside an OR need not hold for
        // every result row. With FROM A, B, C, the condition A.y = C.x is passed over for B and
        // chosen for C, with C.x as key and A.y as probe.
        for (std::size_t k = 1; k < plan_.tables.size(); ++k) {
            for (const auto& c : plan_.conjuncts) {
                if (c->kind != Condition::Kind::Compare || c->op != CompareOp::Equal ||
                    !c->left.isColumn || !c->right.isColumn)
                    continue;
                NeededColumn mine = c->left.column, other = c->right.column;
                // The equality may be written either way round. When both columns belong to table
                // k, the swap changes nothing useful and the next test rejects it.
                if (other.table == k) std::swap(mine, other);
                if (mine.table != k || other.table >= k) continue;
                TablePlan& t = plan_.tables[k];
                t.hashed = true;
                t.keyIndex = mine.index;
                t.probe = other;
                break;
            }
        }
    }

    // A condition is tested at the last table it mentions, when all its columns are available:
    // mask 0b100 is a scan filter of table 2, 0b101 a join filter there. An equality picked as
    // hash key is still placed as a filter.
    void placeConditions() {
        for (const auto& c : plan_.conjuncts) {
            // A condition on constants alone has no highest bit, so it goes to the first table.
            // The filters are plain pointers to conditions owned by the plan's conjuncts.
            if (c->tables == 0)
                plan_.tables[0].scanFilters.push_back(c.get());
            else if (singleBit(c->tables))
                plan_.tables[static_cast<std::size_t>(highestBit(c->tables))].scanFilters.push_back(
                    c.get());
            else
                plan_.tables[static_cast<std::size_t>(highestBit(c->tables))].joinFilters.push_back(
                    c.get());
        }
    }

    const SelectStatement& statement_;
    std::string_view sql_;
    TableSource& source_;
    QueryPlan plan_;
    // Per table: a column's index in the table -> its index among the needed columns, or -1.
    std::vector<std::vector<long>> neededIndexOf_;
};

}  // namespace

// The plan keeps pointers to the table definitions found in the source, so these must outlive it.
QueryPlan planQuery(const SelectStatement& statement, std::string_view sql, TableSource& source) {
    return Planner(statement, sql, source).run();
}

}  // namespace data::sql
