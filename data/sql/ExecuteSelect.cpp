#include "data/sql/ExecuteSelect.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "data/errors/ErrorCatalogue.h"
#include "data/sql/SqlParser.h"
#include "data/sql/SqlPlan.h"

namespace data::sql {

using values::RowView;
using values::TableSource;
using values::Value;
namespace {

// The current row of one FROM table: either a live RowView whose fields are decoded once, on
// first use, or a stored row of a table read beforehand.
struct Binding {
    const TablePlan* plan = nullptr;
    RowView* view = nullptr;
    std::vector<Value> cache;
    std::vector<std::uint32_t> decodedIn;  // the row number each cache entry belongs to
    // Numbers of integer columns read by integer(), for the row numberIn says.
    std::vector<std::int64_t> numbers;
    std::vector<std::uint8_t> numberNull;
    std::vector<std::uint32_t> numberIn;
    std::uint32_t rowNumber = 0;
    const Value* stored = nullptr;

    void bindView(RowView& row) {
        view = &row;
        stored = nullptr;
        if (++rowNumber == 0) {  // wrapped: forget every entry
            std::fill(decodedIn.begin(), decodedIn.end(), 0);
            std::fill(numberIn.begin(), numberIn.end(), 0);
            rowNumber = 1;
        }
    }
    void bindStored(const Value* values) { stored = values; }

    // The value of needed column `index` (of plan->columns).
    const Value& get(std::size_t index) {
        if (stored != nullptr) return stored[index];
        if (decodedIn[index] != rowNumber) {
            if (numberIn[index] == rowNumber)
                cache[index] = numberNull[index] ? Value() : Value::integer(numbers[index]);
            else
                cache[index] = view->value(plan->columns[index]);
            decodedIn[index] = rowNumber;
        }
        return cache[index];
    }
    // The number of needed column `index` of the live row, an integer column (BYTE, INTEGER,
    // LONG) as a rule. Decoded once per row, as get() decodes; a value that is not an integer
    // is left to get().
    RowView::IntegerRead integer(std::size_t index, std::int64_t& n) {
        using Read = RowView::IntegerRead;
        if (decodedIn[index] == rowNumber) {
            const Value& v = cache[index];
            n = v.number();
            if (v.kind() == Value::Kind::Integer) return Read::Number;
            return v.isNull() ? Read::Null : Read::Other;
        }
        if (numberIn[index] != rowNumber) {
            std::int64_t number = 0;
            const Read read = view->integerValue(plan->columns[index], number);
            if (read == Read::Other) {
                // Kept as the value itself, which get() gives from now on.
                cache[index] = view->value(plan->columns[index]);
                decodedIn[index] = rowNumber;
                return read;
            }
            numbers[index] = number;
            numberNull[index] = read == Read::Null;
            numberIn[index] = rowNumber;
        }
        n = numbers[index];
        return numberNull[index] ? Read::Null : Read::Number;
    }
    // Adds the field's value to the row being made: from the cache when decoded already, else
    // straight from the row, which leaves the cache as it was.
    void appendTo(std::size_t index, values::RowStore& out) {
        if (stored != nullptr)
            out.append(stored[index]);
        else if (decodedIn[index] == rowNumber)
            out.append(cache[index]);
        else
            view->appendValue(plan->columns[index], out);
    }
    // The value of a field, moved out of the cache: the field must not be read again in this row.
    Value take(std::size_t index) {
        const Value& v = get(index);
        if (stored != nullptr) return v;
        return std::move(cache[index]);
    }
};

// A table after the first, read whole (its needed columns only) before the join.
struct StoredTable {
    std::vector<Value> values;  // rows x needed columns
    std::size_t rows = 0;
    // The hash on the key column: the first and last row of each key, and each row's next.
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> index;
    std::vector<std::size_t> next;
};

constexpr std::size_t noRow = static_cast<std::size_t>(-1);

// A condition of the scanned table comparing one of its integer columns (BYTE, INTEGER, LONG)
// with an integer constant, tested on the number without a value of its own.
struct IntegerFilter {
    std::size_t column = 0;  // of the table's needed columns
    CompareOp op = CompareOp::Equal;
    std::int64_t constant = 0;
    bool constantFirst = false;                    // written as `constant op column`
    const ResolvedCondition* condition = nullptr;  // for a value that is not an integer

    bool holds(std::int64_t n) const {
        const std::int64_t a = constantFirst ? constant : n;
        const std::int64_t b = constantFirst ? n : constant;
        switch (op) {
            case CompareOp::Equal:
                return a == b;
            case CompareOp::NotEqual:
                return a != b;
            case CompareOp::Less:
                return a < b;
            case CompareOp::Greater:
                return a > b;
            case CompareOp::LessEqual:
                return a <= b;
            case CompareOp::GreaterEqual:
                return a >= b;
        }
        return false;
    }
};

// The condition as an IntegerFilter, when it is one.
bool asIntegerFilter(const ResolvedCondition& c, const TablePlan& table, IntegerFilter& f) {
    if (c.kind != Condition::Kind::Compare || c.left.isColumn == c.right.isColumn) return false;
    const ResolvedOperand& column = c.left.isColumn ? c.left : c.right;
    const ResolvedOperand& constant = c.left.isColumn ? c.right : c.left;
    if (column.column.table != 0 || constant.literal.kind() != Value::Kind::Integer) return false;
    const values::JetType type = table.def->columns[table.columns[column.column.index]].type;
    if (type != values::JetType::Byte && type != values::JetType::Int &&
        type != values::JetType::Long)
        return false;
    f.column = column.column.index;
    f.op = c.op;
    f.constant = constant.literal.number();
    f.constantFirst = !c.left.isColumn;
    f.condition = &c;
    return true;
}

class Executor {
  public:
    Executor(QueryPlan& plan, TableSource& source) : plan_(plan), source_(source) {
        bindings_.resize(plan.tables.size());
        for (std::size_t t = 0; t < plan.tables.size(); ++t) {
            Binding& b = bindings_[t];
            b.plan = &plan.tables[t];
            b.cache.resize(b.plan->columns.size());
            b.decodedIn.assign(b.plan->columns.size(), 0);
            b.numbers.assign(b.plan->columns.size(), 0);
            b.numberNull.assign(b.plan->columns.size(), 0);
            b.numberIn.assign(b.plan->columns.size(), 0);
        }
        stored_.resize(plan.tables.size());
        orderKeys_ = values::RowStore(plan.orderBy.size());
        // A one-table query makes each row once: a field no other output reads is wanted once.
        onlyUse_.assign(plan.outputs.size(), plan.tables.size() == 1);
        for (std::size_t i = 0; i < plan.outputs.size(); ++i)
            for (std::size_t j = 0; j < plan.outputs.size(); ++j)
                if (i != j && plan.outputs[i].table == plan.outputs[j].table &&
                    plan.outputs[i].index == plan.outputs[j].index)
                    onlyUse_[i] = false;
        // A one-table query takes its outputs from the scanned row in one call per row.
        if (plan.tables.size() == 1)
            for (const NeededColumn& c : plan.outputs)
                rowColumns_.push_back(plan.tables[0].columns[c.index]);
    }

    QueryResult run() {
        QueryResult result;
        result.columns = plan_.columns;
        result.rows = values::RowStore(plan_.outputs.size());
        for (std::size_t t = 1; t < plan_.tables.size(); ++t) {
            readWhole(t);
            if (stored_[t].rows == 0) return result;
        }
        const TablePlan& first = plan_.tables[0];
        // The scan's conditions on an integer column against a constant are tested first, on
        // the row's number; the others after them, in their order, once those hold.
        std::vector<IntegerFilter> integerFilters;
        std::vector<const ResolvedCondition*> otherFilters;
        bool inOrder = true;  // the integer ones all come first: the order of tests is kept
        for (const ResolvedCondition* c : first.scanFilters) {
            IntegerFilter f;
            if (inOrder && asIntegerFilter(*c, first, f)) {
                integerFilters.push_back(f);
            } else {
                inOrder = false;
                otherFilters.push_back(c);
            }
        }
        rows_ = &result.rows;
        Binding& scanned = bindings_[0];
        source_.scan(*first.def, [&](RowView& row) {
            scanned.bindView(row);
            for (const IntegerFilter& f : integerFilters) {
                std::int64_t n = 0;
                const RowView::IntegerRead read = scanned.integer(f.column, n);
                if (read == RowView::IntegerRead::Null) return;
                if (read == RowView::IntegerRead::Other) {
                    if (evaluate(*f.condition) != Truth::True) return;
                } else if (!f.holds(n)) {
                    return;
                }
            }
            if (passes(otherFilters)) join(1);
        });
        rows_ = nullptr;
        sortRows(result.rows);
        result.rows.shrinkToFit();
        return result;
    }

  private:
    const Value& valueOf(const ResolvedOperand& o) {
        return o.isColumn ? bindings_[o.column.table].get(o.column.index) : o.literal;
    }

    Truth evaluate(const ResolvedCondition& c) {
        switch (c.kind) {
            case Condition::Kind::Compare: {
                const Value& a = valueOf(c.left);
                if (a.isNull()) return Truth::Unknown;
                const Value& b = valueOf(c.right);
                if (b.isNull()) return Truth::Unknown;
                if (classOf(a) != classOf(b)) throw errors::typeMismatch(c.text);
                return compareWith(a, c.op, b);
            }
            case Condition::Kind::And: {
                const Truth x = evaluate(*c.first);
                if (x == Truth::False) return Truth::False;
                const Truth y = evaluate(*c.second);
                if (y == Truth::False) return Truth::False;
                return x == Truth::True && y == Truth::True ? Truth::True : Truth::Unknown;
            }
            case Condition::Kind::Or: {
                const Truth x = evaluate(*c.first);
                if (x == Truth::True) return Truth::True;
                const Truth y = evaluate(*c.second);
                if (y == Truth::True) return Truth::True;
                return x == Truth::False && y == Truth::False ? Truth::False : Truth::Unknown;
            }
            case Condition::Kind::Not: {
                const Truth x = evaluate(*c.first);
                if (x == Truth::Unknown) return x;
                return x == Truth::True ? Truth::False : Truth::True;
            }
            case Condition::Kind::IsNull:
                return valueOf(c.left).isNull() ? Truth::True : Truth::False;
            case Condition::Kind::IsNotNull:
                return valueOf(c.left).isNull() ? Truth::False : Truth::True;
            case Condition::Kind::Truth: {
                const Value& v = valueOf(c.left);
                if (v.isNull()) return Truth::Unknown;
                if (classOf(v) != ValueClass::Number) throw errors::typeMismatch(c.text);
                return numericValue(v) != 0 ? Truth::True : Truth::False;
            }
        }
        return Truth::Unknown;
    }

    // True when every condition is true; stops at the first that is not.
    bool passes(const std::vector<const ResolvedCondition*>& conditions) {
        for (const ResolvedCondition* c : conditions)
            if (evaluate(*c) != Truth::True) return false;
        return true;
    }

    void readWhole(std::size_t t) {
        const TablePlan& plan = plan_.tables[t];
        StoredTable& s = stored_[t];
        Binding& b = bindings_[t];
        const std::size_t width = plan.columns.size();
        source_.scan(*plan.def, [&](RowView& row) {
            b.bindView(row);
            if (!passes(plan.scanFilters)) return;
            for (std::size_t i = 0; i < width; ++i) s.values.push_back(b.take(i));
            ++s.rows;
        });
        b.view = nullptr;
        if (!plan.hashed) return;
        s.next.assign(s.rows, noRow);
        for (std::size_t r = 0; r < s.rows; ++r) {
            const Value& key = s.values[r * width + plan.keyIndex];
            if (key.isNull()) continue;
            auto [it, fresh] = s.index.try_emplace(joinKey(key), r, r);
            if (!fresh) {
                s.next[it->second.second] = r;
                it->second.second = r;
            }
        }
    }

    // Binds table `level` to each of its rows that can join the rows bound so far, and goes on.
    void join(std::size_t level) {
        if (level == plan_.tables.size()) {
            emit();
            return;
        }
        const TablePlan& plan = plan_.tables[level];
        StoredTable& s = stored_[level];
        Binding& b = bindings_[level];
        const std::size_t width = plan.columns.size();
        if (plan.hashed) {
            const Value& probe = bindings_[plan.probe.table].get(plan.probe.index);
            if (probe.isNull()) return;
            const auto it = s.index.find(joinKey(probe));
            if (it == s.index.end()) return;
            for (std::size_t r = it->second.first; r != noRow; r = s.next[r]) {
                b.bindStored(s.values.data() + r * width);
                if (passes(plan.joinFilters)) join(level + 1);
            }
            return;
        }
        for (std::size_t r = 0; r < s.rows; ++r) {
            b.bindStored(s.values.data() + r * width);
            if (passes(plan.joinFilters)) join(level + 1);
        }
    }

    void emit() {
        for (const OrderKey& k : plan_.orderBy)
            orderKeys_.append(orderForm(bindings_[k.column.table].get(k.column.index)));
        if (!plan_.orderBy.empty()) orderKeys_.finishRow();
        if (plan_.tables.size() == 1) {
            bindings_[0].view->appendValues(rowColumns_.data(), rowColumns_.size(), *rows_);
            rows_->finishRow();
            return;
        }
        for (std::size_t i = 0; i < plan_.outputs.size(); ++i) {
            const NeededColumn& c = plan_.outputs[i];
            if (onlyUse_[i])
                bindings_[c.table].appendTo(c.index, *rows_);
            else
                rows_->append(bindings_[c.table].get(c.index));
        }
        rows_->finishRow();
    }

    // Orders the rows by the ORDER BY keys; rows that tie keep the order they were found in.
    void sortRows(values::RowStore& rows) {
        const std::size_t keys = plan_.orderBy.size();
        if (keys == 0 || rows.size() < 2) return;
        std::vector<std::uint32_t> order(rows.size());
        std::iota(order.begin(), order.end(), 0u);
        if (!sortByIntegers(order)) {
            std::vector<Value> orderKeys;
            orderKeys.reserve(orderKeys_.size() * keys);
            for (std::size_t r = 0; r < orderKeys_.size(); ++r)
                for (std::size_t k = 0; k < keys; ++k) orderKeys.push_back(orderKeys_.value(r, k));
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                for (std::size_t k = 0; k < keys; ++k) {
                    int c = orderCompare(orderKeys[a * keys + k], orderKeys[b * keys + k]);
                    if (plan_.orderBy[k].descending) c = -c;
                    if (c != 0) return c < 0;
                }
                return false;
            });
        }
        if (!order.empty()) rows.reorder(std::move(order));
    }

    // The common case of one key holding only integers and NULLs, sorted without the general
    // comparison; false when the keys are of another kind, and `order` left empty when the rows
    // are in order as they are.
    bool sortByIntegers(std::vector<std::uint32_t>& order) {
        if (plan_.orderBy.size() != 1) return false;
        const std::size_t n = orderKeys_.size();
        std::int64_t low = 0, high = 0;
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            const Value::Kind kind = orderKeys_.kind(i, 0);
            if (kind == Value::Kind::Null) continue;
            if (kind != Value::Kind::Integer) return false;
            const std::int64_t key = orderKeys_.number(i, 0);
            if (!any || key < low) low = key;
            if (!any || key > high) high = key;
            any = true;
        }
        const bool descending = plan_.orderBy[0].descending;
        const auto width = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
        if (width >= 0xFFFFFFFFu) return sortByWideIntegers(order, descending);
        // Each row as one word: its place among the keys above (NULL first, last when
        // descending), then its row number, which breaks ties so that a plain sort keeps them
        // stable.
        std::vector<std::uint64_t> k(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t place = descending ? width + 1 : 0;
            if (orderKeys_.kind(i, 0) != Value::Kind::Null) {
                const auto key = static_cast<std::uint64_t>(orderKeys_.number(i, 0));
                place = descending ? static_cast<std::uint64_t>(high) - key
                                   : key - static_cast<std::uint64_t>(low) + 1;
            }
            k[i] = place << 32 | i;
        }
        // Rows are often stored in the order asked for already: then no order is kept at all.
        if (std::is_sorted(k.begin(), k.end())) {
            order.clear();
            return true;
        }
        if (width <= 4 * static_cast<std::uint64_t>(n) + 1024) {
            // Places in a range not much wider than their number (ranks) sorted by counting,
            // ties in the order found.
            std::vector<std::uint32_t> start(static_cast<std::size_t>(width) + 3, 0);
            for (const std::uint64_t key : k) ++start[(key >> 32) + 1];
            for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
            for (const std::uint64_t key : k)
                order[start[key >> 32]++] = static_cast<std::uint32_t>(key);
            return true;
        }
        std::sort(k.begin(), k.end());
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(k[i]);
        return true;
    }

    // sortByIntegers for keys whose range does not fit in 32 bits.
    bool sortByWideIntegers(std::vector<std::uint32_t>& order, bool descending) {
        // NULL sorts first; the row number breaks ties, so that a plain sort keeps them stable.
        struct Key {
            bool present;
            std::int64_t n;
            std::uint32_t row;
        };
        std::vector<Key> k(orderKeys_.size());
        for (std::size_t i = 0; i < orderKeys_.size(); ++i) {
            const auto row = static_cast<std::uint32_t>(i);
            if (orderKeys_.kind(i, 0) == Value::Kind::Integer)
                k[i] = Key{true, orderKeys_.number(i, 0), row};
            else
                k[i] = Key{false, 0, row};
        }
        const auto before = [descending](const Key& a, const Key& b) {
            if (a.present != b.present) return descending ? a.present : b.present;
            if (a.n != b.n) return descending ? a.n > b.n : a.n < b.n;
            return a.row < b.row;
        };
        if (std::is_sorted(k.begin(), k.end(), before)) {
            order.clear();
            return true;
        }
        std::sort(k.begin(), k.end(), before);
        for (std::size_t i = 0; i < k.size(); ++i) order[i] = k[i].row;
        return true;
    }

    QueryPlan& plan_;
    TableSource& source_;
    std::vector<Binding> bindings_;
    std::vector<StoredTable> stored_;
    values::RowStore* rows_ = nullptr;     // the result's rows, as they are found
    values::RowStore orderKeys_;           // per row its ORDER BY keys, in order form
    std::vector<bool> onlyUse_;            // per output: no other output reads its field
    std::vector<std::size_t> rowColumns_;  // one-table query: per output, its column of the table
};

}  // namespace

QueryResult executeSelect(TableSource& tables, std::string_view sqlUtf8) {
    const SelectStatement statement = parseSelect(sqlUtf8);
    QueryPlan plan = planQuery(statement, sqlUtf8, tables);
    return Executor(plan, tables).run();
}

}  // namespace data::sql
