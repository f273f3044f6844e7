#include "data/jet/JetRowReader.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetNumbers.h"
#include "data/jet/JetText.h"

namespace data::jet {

using values::JetType;
using values::RowView;
using values::Value;

namespace {

// Flags of a row's start word: 0x4000 marks a slot without row data (deleted, or a pointer to
// a row moved to another page); 0x8000 alone marks the moved row itself, which the scan reads
// where it meets it.
constexpr int kNoRowData = 0x4000;
constexpr int kOffsetMask = 0x1fff;
constexpr int kMaxRowsPerPage = 1000;
constexpr std::size_t kLongValueHeader = 12;
constexpr std::size_t kChunkSize = 2 * 4096;

}  // namespace

JetRowReader::JetRowReader(MdbHandle* mdb, JetTable& table, std::uint64_t pageCount)
    : mdb_(mdb),
      table_(table),
      pageCount_(pageCount),
      width_(table.def != nullptr ? table.def->num_cols : 0) {}

void JetRowReader::damaged() const { throw errors::databaseDamaged(table_.table.name); }

std::size_t JetRowReader::crackPage() {
    const int pageSize = static_cast<int>(mdb_->fmt->pg_size);
    const int rowCount = mdb_get_int16(mdb_->pg_buf, mdb_->fmt->row_count_offset);
    if (rowCount < 0 || rowCount > kMaxRowsPerPage) damaged();
    if (fields_.size() < static_cast<std::size_t>(rowCount) * width_)
        fields_.resize(static_cast<std::size_t>(rowCount) * width_);
    std::size_t cracked = 0;
    for (int r = 0; r < rowCount; ++r) {
        int start = 0;
        size_t length = 0;
        const bool found = mdb_find_row(mdb_, r, &start, &length) == 0;
        if ((start & kNoRowData) != 0) continue;
        if (!found) damaged();
        if (length == 0) continue;
        MdbField* fields = fields_.data() + cracked * width_;
        if (mdb_crack_row(table_.def, start & kOffsetMask, length, fields) <= 0) damaged();
        for (std::size_t i = 0; i < width_; ++i) {
            const MdbField& f = fields[i];
            if (f.start < 0 || f.siz < 0 || f.start + f.siz > pageSize) damaged();
        }
        ++cracked;
    }
    return cracked;
}

void JetRowReader::run(const std::function<void(RowView&)>& onRow) {
    if (!table_.readable) damaged();
    MdbTableDef* def = table_.def;
    const std::uint64_t expected = def->num_rows;
    std::uint64_t delivered = 0;
    // One silencing for the whole scan: redirecting the output around every page would cost
    // ten system calls a page.
    QuietOutput quiet;
    mdb_rewind_table(def);
    for (;;) {
        if (mdb_read_next_dpg(def) == 0) break;
        const std::size_t rows = crackPage();
        delivered += rows;
        if (delivered > expected) damaged();
        for (std::size_t r = 0; r < rows; ++r) {
            row_ = fields_.data() + r * width_;
            onRow(*this);
        }
        row_ = nullptr;
    }
    if (delivered != expected) damaged();
}

std::string JetRowReader::longValue(const MdbField& field, MdbColumn* column) {
    const auto size = static_cast<std::size_t>(field.siz);
    if (size < kLongValueHeader) return std::string();
    unsigned char header[kLongValueHeader];
    std::copy_n(mdb_->pg_buf + field.start, kLongValueHeader, header);
    const std::uint32_t word = readU32(header);
    const std::size_t declared = word & 0x00ffffffu;
    if (declared == 0) return std::string();
    if (chunk_.size() < kChunkSize) chunk_.resize(kChunkSize);

    std::string bytes;
    column->bind_ptr = chunk_.data();
    column->cur_value_start = field.start;
    column->cur_value_len = field.siz;
    const bool inline_ = (word & 0x80000000u) != 0;
    {
        std::optional<QuietOutput> quiet;
        if (!inline_) quiet.emplace();
        std::size_t n = mdb_ole_read(mdb_, column, header, kChunkSize);
        // A chain that comes back to a row it has read loops: the file is damaged.
        std::unordered_set<std::uint32_t> seen;
        while (n > 0 && n <= kChunkSize) {
            bytes.append(reinterpret_cast<const char*>(chunk_.data()),
                         std::min(n, declared - bytes.size()));
            if (bytes.size() >= declared || inline_) break;
            const std::uint32_t next = column->cur_blob_pg_row;
            if (next == 0 || !seen.insert(next).second || (next >> 8) >= pageCount_) break;
            n = mdb_ole_read_next(mdb_, column, header);
        }
    }
    column->bind_ptr = nullptr;
    if (bytes.size() < declared) damaged();
    return bytes;
}

Value JetRowReader::value(std::size_t column) {
    if (row_ == nullptr) throw errors::noCurrentRecord();
    if (column >= table_.slots.size()) throw errors::columnOutOfRange();
    const ColumnSlot& slot = table_.slots[column];
    const MdbField& f = row_[slot.field];
    if (slot.type == JetType::Boolean) return Value::boolean(!f.is_null);
    if (f.is_null) return Value();
    const unsigned char* p = mdb_->pg_buf + f.start;
    const auto n = static_cast<std::size_t>(f.siz);
    if (f.siz < slot.minimumSize) damaged();
    switch (slot.type) {
        case JetType::Boolean:
            break;
        case JetType::Byte:
            return Value::integer(p[0]);
        case JetType::Int:
            return Value::integer(static_cast<std::int16_t>(readU16(p)));
        case JetType::Long:
            return Value::integer(static_cast<std::int32_t>(readU32(p)));
        case JetType::Money:
            return Value::currency(static_cast<std::int64_t>(readU64(p)));
        case JetType::Float:
            return Value::real(static_cast<double>(readFloat(p)));
        case JetType::Double:
            return Value::real(readDouble(p));
        case JetType::DateTime:
            return Value::date(readDouble(p));
        case JetType::Binary:
            return Value::bytes(std::string(reinterpret_cast<const char*>(p), n));
        case JetType::Text:
            return Value::text(decodeJetText(p, n));
        case JetType::Guid:
            return Value::guid(std::string(reinterpret_cast<const char*>(p), 16));
        case JetType::Numeric:
            return Value::decimal(numericText(p, slot.scale));
        case JetType::Ole:
            return Value::bytes(longValue(f, slot.column));
        case JetType::Memo: {
            const std::string stored = longValue(f, slot.column);
            return Value::text(decodeJetText(reinterpret_cast<const unsigned char*>(stored.data()),
                                             stored.size()));
        }
    }
    return Value();
}

}  // namespace data::jet
