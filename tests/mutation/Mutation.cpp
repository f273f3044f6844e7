#include "mutation/Mutation.h"

#include <algorithm>
#include <map>
#include <vector>

namespace mutation {
namespace {

// splitmix64: small, fast, and the same on every machine.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A number in [0, bound); 0 when bound is 0.
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
    std::uint64_t between(std::uint64_t low, std::uint64_t high) {
        return low + below(high - low + 1);
    }

  private:
    std::uint64_t state_;
};

std::uint64_t hashText(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h;
}

std::uint64_t readValue(const std::string& b, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

void writeValue(std::string& b, std::size_t at, std::size_t width, std::uint64_t v) {
    for (std::size_t i = 0; i < width; ++i, v >>= 8) b[at + i] = char(v & 0xff);
}

bool isPagePointer(const std::string& label) {
    for (const char* end : {"_page", ".owner", ".usage_map", ".free_map"})
        if (label.size() >= std::char_traits<char>::length(end) &&
            label.compare(label.size() - std::char_traits<char>::length(end), std::string::npos,
                          end) == 0)
            return true;
    return false;
}

// The row of the data page holding `offset` whose bytes hold it, or -1.
int rowHolding(const std::string& b, std::size_t offset, std::size_t pageSize) {
    const std::size_t page = offset / pageSize * pageSize;
    const std::size_t count = readValue(b, page + 0x0c, 2);
    std::size_t end = pageSize;
    for (std::size_t r = 0; r < count && r < 1000; ++r) {
        const std::size_t start = readValue(b, page + 0x0e + 2 * r, 2) & 0x1fff;
        if (page + start <= offset && offset < page + end) return int(r);
        end = start;
    }
    return -1;
}

class Mutator {
  public:
    Mutator(const std::string& original, const Layout& layout, Random& random)
        : original_(original), layout_(layout), random_(random), bytes_(original) {
        for (const Field& f : layout.fields) byLabel_[f.label].push_back(&f);
    }

    Variant run() {
        const std::uint64_t pick = random_.below(100);
        if (pick < 55)
            fieldMutation();
        else if (pick < 62)
            memoMutation();
        else if (pick < 65)
            classMutation(ByteClass::Name, "name.chars");
        else if (pick < 75)
            classMutation(ByteClass::Data, "data.bytes");
        else if (pick < 84)
            randomBytes();
        else if (pick < 92)
            truncation();
        else
            pageMutation();
        Variant v;
        v.label = label_;
        v.dataOnly = changedOnly(ByteClass::Data);
        v.renamed = changedOnly(ByteClass::Name);
        v.nameChanged = changedAny(ByteClass::Name);
        v.orderKept = orderKept_ && bytes_ != original_;
        v.bytes = std::move(bytes_);
        return v;
    }

  private:
    // True when a byte of class `c` changed (the file's length aside).
    bool changedAny(ByteClass c) const {
        const std::size_t n = std::min(bytes_.size(), original_.size());
        for (std::size_t i = 0; i < n; ++i)
            if (bytes_[i] != original_[i] && layout_.classes[i] == c) return true;
        return false;
    }

    // True when bytes of class `c` changed and nothing else did but free space.
    bool changedOnly(ByteClass c) const {
        if (bytes_.size() != original_.size()) return false;
        bool changed = false;
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            if (bytes_[i] == original_[i]) continue;
            if (layout_.classes[i] == c)
                changed = true;
            else if (layout_.classes[i] != ByteClass::Free)
                return false;
        }
        return changed;
    }

    const Field& anyField(const std::string& label) {
        const auto& list = byLabel_.at(label);
        return *list[random_.below(list.size())];
    }

    void fieldMutation() {
        if (byLabel_.empty()) return randomBytes();
        auto it = byLabel_.begin();
        std::advance(it, random_.below(byLabel_.size()));
        const Field& f = anyField(it->first);
        const std::uint64_t old = readValue(bytes_, f.offset, f.width);
        const std::uint64_t mask = f.width >= 8 ? ~0ull : (1ull << (8 * f.width)) - 1;
        std::uint64_t value = old;
        std::string op;
        const std::uint64_t kind = random_.below(isPagePointer(f.label) ? 11 : 9);
        switch (kind) {
            case 0:
                value = 0, op = "zero";
                break;
            case 1:
                value = mask, op = "ones";
                break;
            case 2:
                value = old + 1, op = "+1";
                break;
            case 3:
                value = old - 1, op = "-1";
                break;
            case 4:
                value = old + random_.between(2, 64), op = "+small";
                break;
            case 5:
                value = old - random_.between(2, 64), op = "-small";
                break;
            case 6:
                value = random_.next(), op = "random";
                break;
            case 7:
                value = old ^ (1ull << random_.below(8 * f.width)), op = "bitflip";
                break;
            case 8: {
                const Field& other = anyField(f.label);
                value = readValue(bytes_, other.offset, other.width), op = "copy";
                break;
            }
            case 9:
                value = random_.below(layout_.pageCount), op = "anypage";
                break;
            default:
                value = layout_.pageCount + random_.below(16), op = "pastend";
                break;
        }
        writeValue(bytes_, f.offset, f.width, value & mask);
        label_ = f.label + "=" + op;
        // The entries of a row's variable-length table run downwards: the previous entry (a
        // lower offset) is stored 2 bytes above, the next one 2 bytes below.
        value &= mask;
        if (f.label == "row.var_offset")
            orderKept_ = readValue(bytes_, f.offset + 2, 2) <= value &&
                         value <= readValue(bytes_, f.offset - 2, 2);
        else if (f.label == "row.end_of_data")
            orderKept_ = readValue(bytes_, f.offset + 2, 2) <= value && value <= old;
    }

    // Memo headers as a whole: zeroed, pointing into its own row, or inline with a wrong length.
    void memoMutation() {
        if (byLabel_.count("memo.length") == 0) return fieldMutation();
        const Field& f = anyField("memo.length");
        const std::uint64_t kind = random_.below(4);
        if (kind == 0) {
            std::fill_n(bytes_.data() + f.offset, 12, '\0');
            label_ = "memo.header=zero";
        } else if (kind == 1) {
            const int row = rowHolding(bytes_, f.offset, layout_.pageSize);
            bytes_[f.offset + 3] = char(0x40);
            bytes_[f.offset + 4] = char(row < 0 ? 0 : row);
            writeValue(bytes_, f.offset + 5, 3, f.offset / layout_.pageSize);
            label_ = "memo.pointer=own_row";
        } else if (kind == 2) {
            const std::uint64_t length = readValue(bytes_, f.offset, 3);
            writeValue(bytes_, f.offset, 3, length + random_.between(1, 3000));
            label_ = "memo.length=longer";
        } else {
            bytes_[f.offset + 3] = char(std::uint8_t(bytes_[f.offset + 3]) ^ 0x80);
            label_ = "memo.flags=inline_toggled";
        }
    }

    // One to four bytes of class `c` (row data, or the characters of column names).
    void classMutation(ByteClass c, const char* label) {
        const std::vector<std::size_t>& pool =
            c == ByteClass::Data ? layout_.dataBytes : layout_.nameBytes;
        if (pool.empty()) return randomBytes();
        const std::uint64_t count = random_.between(1, 4);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t at = pool[random_.below(pool.size())];
            bytes_[at] = char(std::uint8_t(bytes_[at]) ^ std::uint8_t(random_.between(1, 255)));
        }
        label_ = label;
    }

    // Random bytes anywhere but in row data, whose changes the data mutations make: a mix of
    // both would leave a wrong success without a cause.
    void randomBytes() {
        const std::uint64_t count = random_.between(1, 8);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::size_t at = random_.below(bytes_.size());
            for (int tries = 0; tries < 64 && layout_.classes[at] == ByteClass::Data; ++tries)
                at = random_.below(bytes_.size());
            if (layout_.classes[at] == ByteClass::Data) continue;
            bytes_[at] = char(std::uint8_t(bytes_[at]) ^ std::uint8_t(random_.between(1, 255)));
        }
        label_ = "random.bytes";
    }

    void truncation() {
        const std::uint64_t kind = random_.below(3);
        std::size_t size = bytes_.size();
        if (kind == 0 && layout_.pageCount > 1) {
            size = random_.between(1, layout_.pageCount - 1) * layout_.pageSize;
            label_ = "truncate=page";
        } else if (kind == 1) {
            size = random_.between(1, bytes_.size() - 1);
            label_ = "truncate=anywhere";
        } else {
            size -= random_.between(1, 64);
            label_ = "truncate=tail";
        }
        bytes_.resize(size);
    }

    void pageMutation() {
        if (layout_.pageCount < 3) return randomBytes();
        const std::size_t ps = layout_.pageSize;
        const std::size_t a = random_.between(1, layout_.pageCount - 1);
        const std::size_t b = random_.between(1, layout_.pageCount - 1);
        const std::uint64_t kind = random_.below(3);
        if (kind == 0) {
            std::fill_n(bytes_.data() + a * ps, ps, '\0');
            label_ = "page=zero";
        } else if (kind == 1) {
            std::copy_n(original_.data() + b * ps, ps, bytes_.data() + a * ps);
            label_ = "page=copy";
        } else {
            std::swap_ranges(bytes_.data() + a * ps, bytes_.data() + (a + 1) * ps,
                             bytes_.data() + b * ps);
            label_ = "page=swap";
        }
    }

    const std::string& original_;
    const Layout& layout_;
    Random& random_;
    std::string bytes_;
    std::string label_ = "none";
    bool orderKept_ = false;
    std::map<std::string, std::vector<const Field*>> byLabel_;
};

}  // namespace

Variant makeVariant(const std::string& original, const Layout& layout, std::uint64_t seed,
                    const std::string& fileName, std::uint64_t id) {
    Random random(seed ^ hashText(fileName) ^ (id * 0xd1342543de82ef95ull));
    return Mutator(original, layout, random).run();
}

}  // namespace mutation
