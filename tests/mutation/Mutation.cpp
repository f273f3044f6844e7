/*
 * Makes one damaged copy of an undamaged Jet 4.0 file, the same copy for the same inputs.
 * makeVariant mixes seed, file name and id into the starting state of a Random, and a Mutator
 * draws from it first the kind of damage, then its place and value. The damage goes into a private
 * copy while the original stays for comparison; run then compares the two byte by byte, using the
 * layout's byte classes, to fill the variant's flags. As each draw moves the generator on, adding,
 * removing or reordering draws changes which variant an id stands for.
 */
#include "mutation/Mutation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "data/jet/JetFormat.h"
#include "data/jet/JetHeader.h"

namespace mutation {
namespace {

// splitmix64: small, fast, and the same on every machine.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed step and the mixing works on a copy of it, so the sequence
    // depends on the seed alone. Unsigned arithmetic wraps at 64 bits, which the algorithm relies
    // on.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A number in [0, bound); 0 when bound is 0.
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
    // Both ends are included: between(2, 64) is 2 + below(63). `low` must not exceed `high`, as
    // the subtraction is unsigned.
    std::uint64_t between(std::uint64_t low, std::uint64_t high) {
        return low + below(high - low + 1);
    }

  private:
    std::uint64_t state_;
};

// FNV-1a over the bytes. Unlike std::hash it gives the same number with every standard library,
// and the cast keeps bytes from 0x80 up from being sign-extended where char is signed.
std::uint64_t hashText(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h;
}

// Little-endian: the loop starts at the highest byte, so the bytes 34 12 give 0x1234. Nothing
// checks the range: `at + width` must lie within `b`, and a width over 8 would lose the upper
// bytes.
std::uint64_t readValue(const std::string& b, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

// The counterpart of readValue. Only the low `width` bytes of `v` are stored: 0x1ff written with
// width 1 leaves 0xff.
void writeValue(std::string& b, std::size_t at, std::size_t width, std::uint64_t v) {
    for (std::size_t i = 0; i < width; ++i, v >>= 8) b[at + i] = char(v & 0xff);
}

// Goes by the end of the label. The size check comes first because the unsigned subtraction would
// otherwise wrap and compare would throw for a label shorter than the ending.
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
    // Rows fill a page from its end downwards, so each row ends where the one before it starts.
    // With starts 4000 and 3900 on a 4096-byte page, position 3950 is below row 0 but within 3900
    // to 4000, hence row 1. The limit of 1000 keeps the offset table's reads within the first 2014
    // bytes of the page, whatever the count says.
    for (std::size_t r = 0; r < count && r < 1000; ++r) {
        // The low 13 bits are the position; the bits above them are not part of it and would push
        // the start past the page.
        const std::size_t start = readValue(b, page + 0x0e + 2 * r, 2) & 0x1fff;
        if (page + start <= offset && offset < page + end) return int(r);
        end = start;
    }
    return -1;
}

// Good for one call of run, which moves the damaged bytes out. The original, the layout and the
// generator are held by reference and must outlive it.
class Mutator {
  public:
    Mutator(const std::string& original, const Layout& layout, Random& random)
        : original_(original), layout_(layout), random_(random), bytes_(original) {
        // The pointers lead into layout.fields, which must not grow or move while the Mutator
        // lives.
        for (const Field& f : layout.fields) byLabel_[f.label].push_back(&f);
    }

    Variant run() {
        // The draw is out of 112: 55 parts go to single fields, 7 to memo headers, 3 to names, 10
        // to data, 9 to random bytes, 8 to truncation, 8 to pages and the last 12, passed on as 0
        // to 11, to whole structures. A mutation that finds nothing to work on falls back to
        // another kind, so the label, not this number, tells what was done.
        const std::uint64_t pick = random_.below(112);
        if (pick >= 100)
            wholeStructureMutation(pick - 100);
        else if (pick < 55)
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
        // The flags come from the bytes themselves, not from the kind of mutation drawn, and have
        // to be computed before bytes_ is moved away.
        v.dataOnly = changedOnly(ByteClass::Data);
        v.renamed = changedOnly(ByteClass::Name);
        v.nameChanged = changedAny(ByteClass::Name);
        // A "copy" may write the value that was there already; a file left as it was does not
        // count as a moved boundary.
        v.orderKept = orderKept_ && bytes_ != original_;
        v.bytes = std::move(bytes_);
        return v;
    }

  private:
    // True when a byte of class `c` changed (the file's length aside).
    bool changedAny(ByteClass c) const {
        // A truncated copy is shorter than the original, so only the part both have is compared.
        // Bytes that were cut off do not count as changed.
        const std::size_t n = std::min(bytes_.size(), original_.size());
        for (std::size_t i = 0; i < n; ++i)
            if (bytes_[i] != original_[i] && layout_.classes[i] == c) return true;
        return false;
    }

    // True when bytes of class `c` changed and nothing else did but free space.
    bool changedOnly(ByteClass c) const {
        // The length check also keeps the index within `classes`, which has one entry for each
        // byte of the original.
        if (bytes_.size() != original_.size()) return false;
        bool changed = false;
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            if (bytes_[i] == original_[i]) continue;
            if (layout_.classes[i] == c)
                changed = true;
            else if (layout_.classes[i] != ByteClass::Free)
                return false;
        }
        // Still false when nothing changed, or when only free space did.
        return changed;
    }

    // The label must be in the map: `at` throws for an unknown one. No list is empty, as a label
    // enters the map together with its first field.
    const Field& anyField(const std::string& label) {
        const auto& list = byLabel_.at(label);
        return *list[random_.below(list.size())];
    }

    void fieldMutation() {
        if (byLabel_.empty()) return randomBytes();
        // The label is drawn first and the field second, so a label with one field is hit as often
        // as one with thousands. std::map keeps the labels sorted, which makes the choice
        // repeatable.
        auto it = byLabel_.begin();
        std::advance(it, random_.below(byLabel_.size()));
        const Field& f = anyField(it->first);
        const std::uint64_t old = readValue(bytes_, f.offset, f.width);
        // Shifting a 64-bit value by 64 is undefined, hence the separate case for 8 bytes. A
        // 2-byte field gets 0xffff.
        const std::uint64_t mask = f.width >= 8 ? ~0ull : (1ull << (8 * f.width)) - 1;
        std::uint64_t value = old;
        std::string op;
        // Kinds 9 and 10 make sense only for page numbers, so other fields draw from the first
        // nine.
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
                // Wraps within the field: a 2-byte 0 becomes 0xffff once masked. The additions
                // wrap the same way at the top.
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
                // A value that is plausible for this kind of field but belongs elsewhere. The draw
                // may return the same field or an equal value, and then nothing changes.
                const Field& other = anyField(f.label);
                value = readValue(bytes_, other.offset, other.width), op = "copy";
                break;
            }
            case 9:
                value = random_.below(layout_.pageCount), op = "anypage";
                break;
            default:
                // Page numbers start at 0, so with 20 pages this gives 20 to 35, none of which
                // exists.
                value = layout_.pageCount + random_.below(16), op = "pastend";
                break;
        }
        writeValue(bytes_, f.offset, f.width, value & mask);
        // The field's label comes first because the verdict matches labels by their beginning,
        // such as "column.type" or "header.password".
        label_ = f.label + "=" + op;
        // The entries of a row's variable-length table run downwards: the previous entry (a
        // lower offset) is stored 2 bytes above, the next one 2 bytes below.
        value &= mask;
        // With neighbours at 10 and 20, a value of 15 keeps the order and 23 does not; equal to a
        // neighbour is allowed and makes a field empty. The end of the data may only move down,
        // since beyond its old place lie bytes that are not field data. For other fields
        // orderKept_ stays false.
        if (f.label == "row.var_offset")
            orderKept_ = readValue(bytes_, f.offset + 2, 2) <= value &&
                         value <= readValue(bytes_, f.offset - 2, 2);
        else if (f.label == "row.end_of_data")
            orderKept_ = readValue(bytes_, f.offset + 2, 2) <= value && value <= old;
    }

    // Memo headers as a whole: zeroed, pointing into its own row, or inline with a wrong length.
    void memoMutation() {
        if (byLabel_.count("memo.length") == 0) return fieldMutation();
        // The length field marks the start of the 12-byte header: 3 bytes of length, a flag byte,
        // then a row number and a 3-byte page number.
        const Field& f = anyField("memo.length");
        const std::uint64_t kind = random_.below(4);
        if (kind == 0) {
            std::fill_n(bytes_.data() + f.offset, 12, '\0');
            label_ = "memo.header=zero";
        } else if (kind == 1) {
            // The bytes are still undamaged here, so the page's row table can be relied on to find
            // the row. The page number is the file offset divided by the page size: offset 20580
            // lies on page 5.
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
            // XOR flips the one bit either way, so an inline memo becomes a pointer and the other
            // way round, while length and pointer stay as they were.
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
            // XOR with a value from 1 to 255 changes the byte on each hit. An offset drawn twice
            // may still get its old value back, which is why run compares the bytes afterwards.
            bytes_[at] = char(std::uint8_t(bytes_[at]) ^ std::uint8_t(random_.between(1, 255)));
        }
        label_ = label;
    }

    // Random bytes anywhere but in row data and column names, whose changes the data and name
    // mutations make: a mix would leave a wrong success without a cause (a scan's output holds
    // the column names).
    void randomBytes() {
        const auto undetectable = [this](std::size_t at) {
            return layout_.classes[at] == ByteClass::Data || layout_.classes[at] == ByteClass::Name;
        };
        const std::uint64_t count = random_.between(1, 8);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::size_t at = random_.below(bytes_.size());
            // After 64 further draws the byte is given up, so a file that is nearly all data
            // cannot hold up the loop. Fewer bytes than `count` may then change, or none.
            for (int tries = 0; tries < 64 && undetectable(at); ++tries)
                at = random_.below(bytes_.size());
            if (undetectable(at)) continue;
            bytes_[at] = char(std::uint8_t(bytes_[at]) ^ std::uint8_t(random_.between(1, 255)));
        }
        label_ = "random.bytes";
    }

    void truncation() {
        const std::uint64_t kind = random_.below(3);
        std::size_t size = bytes_.size();
        // Cuts at a page boundary and keeps at least page 0: of 20 pages, 1 to 19 remain. A file
        // of a single page takes the last branch instead.
        if (kind == 0 && layout_.pageCount > 1) {
            size = random_.between(1, layout_.pageCount - 1) * layout_.pageSize;
            label_ = "truncate=page";
        } else if (kind == 1) {
            // Leaves at least one byte and removes at least one.
            size = random_.between(1, bytes_.size() - 1);
            label_ = "truncate=anywhere";
        } else {
            size -= random_.between(1, 64);
            label_ = "truncate=tail";
        }
        bytes_.resize(size);
    }

    void pageMutation() {
        // Page 0 is left out of the draws, so three pages are the least that offer two to choose
        // from.
        if (layout_.pageCount < 3) return randomBytes();
        const std::size_t ps = layout_.pageSize;
        const std::size_t a = random_.between(1, layout_.pageCount - 1);
        const std::size_t b = random_.between(1, layout_.pageCount - 1);
        const std::uint64_t kind = random_.below(3);
        if (kind == 0) {
            std::fill_n(bytes_.data() + a * ps, ps, '\0');
            label_ = "page=zero";
        } else if (kind == 1) {
            // Taken from the original, so the source page is intact. When both draws name the same
            // page the copy changes nothing.
            std::copy_n(original_.data() + b * ps, ps, bytes_.data() + a * ps);
            label_ = "page=copy";
        } else {
            std::swap_ranges(bytes_.data() + a * ps, bytes_.data() + (a + 1) * ps,
                             bytes_.data() + b * ps);
            label_ = "page=swap";
        }
    }

    // The damages that an engine's catalog and page 0 must never survive unnoticed, or must
    // survive unchanged: 0-5 the catalog's rows, 6-7 whole definition pages, 8-9 the creation
    // date, 10-11 the version byte.
    void wholeStructureMutation(std::uint64_t which) {
        if (which < 6)
            catalogMutation();
        else if (which < 8)
            definitionPageMutation();
        else if (which < 10)
            creationDateMutation();
        else
            versionMutation();
    }

    // Two rows of the catalog that are tables, their names of one length; false when there are
    // none.
    bool namesOfOneLength(const CatalogRow*& a, const CatalogRow*& b) {
        // Equal length lets one name overwrite the other in place without moving an offset. Names
        // with the same bytes are left out, as copying them would change nothing. Each pair is
        // listed in both orders, so either table may be the one renamed.
        std::vector<std::pair<const CatalogRow*, const CatalogRow*>> pairs;
        for (const CatalogRow& x : layout_.catalogRows)
            for (const CatalogRow& y : layout_.catalogRows)
                if (&x != &y && x.type == 1 && y.type == 1 && x.nameLength == y.nameLength &&
                    x.nameLength > 0 &&
                    original_.compare(x.nameAt, x.nameLength, original_, y.nameAt, y.nameLength) !=
                        0)
                    pairs.emplace_back(&x, &y);
        if (pairs.empty()) return false;
        std::tie(a, b) = pairs[random_.below(pairs.size())];
        return true;
    }

    // A row of the catalog: any, or (`tables`) one that is a table.
    const CatalogRow* anyCatalogRow(bool tables) {
        std::vector<const CatalogRow*> rows;
        for (const CatalogRow& r : layout_.catalogRows)
            if (!tables || r.type == 1) rows.push_back(&r);
        return rows.empty() ? nullptr : rows[random_.below(rows.size())];
    }

    // A table renamed to another's name (in its case or in another), a name made empty, NULL
    // or given a control character; an object type Jet has not or another one; flags set.
    void catalogMutation() {
        const std::uint64_t kind = random_.below(10);
        const CatalogRow* a = nullptr;
        const CatalogRow* b = nullptr;
        // The renamed row keeps its own type and flags; only the name now occurs twice. Flipping
        // bit 0x20 turns 'A' (0x41) into 'a' (0x61), so the second kind collides only for a reader
        // that ignores case.
        if (kind < 2) {
            if (!namesOfOneLength(a, b)) return fieldMutation();
            std::copy_n(original_.data() + b->nameAt, b->nameLength, bytes_.data() + a->nameAt);
            label_ = "catalogue.rename=collide";
            if (kind == 1) {
                // Stored text is compressed (a byte a character) or UTF-16: either way the
                // ASCII letters are bytes of their own.
                for (std::size_t i = a->nameAt; i < a->nameAt + a->nameLength; ++i)
                    if (std::isalpha(static_cast<unsigned char>(bytes_[i])) != 0)
                        bytes_[i] = char(bytes_[i] ^ 0x20);
                label_ = "catalogue.rename=collide_case";
            }
            return;
        }
        // Kinds 2 to 6 and 8 take tables only; 7 and 9 take any row of the catalog.
        const CatalogRow* row = anyCatalogRow(kind < 7 || kind == 8);
        if (row == nullptr) return fieldMutation();
        // Moving the end back to the start empties the name: if it ran from 30 to 46, its end
        // entry becomes 30. The name's bytes stay in the row.
        if (kind == 2) {
            // The entries run downwards: the one where Name starts lies 2 bytes above.
            writeValue(bytes_, row->nameEndEntry, 2, readValue(bytes_, row->nameEndEntry + 2, 2));
            label_ = "catalogue.name=empty";
        } else if (kind == 3) {
            // Clears only Name's bit, so the other columns keep their null state: for bit 2 the
            // mask is 0xfb. The stored characters are left in place.
            const auto bit = static_cast<std::uint8_t>(1u << row->nullMaskBit);
            bytes_[row->nullMaskByte] =
                char(std::uint8_t(bytes_[row->nullMaskByte]) & std::uint8_t(~bit));
            label_ = "catalogue.name=null";
        } else if (kind == 4) {
            // Four bytes guarantee something to hit in both encodings: two characters after the
            // marker, or two UTF-16 units. With 12 bytes the compressed form offers positions 2 to
            // 11, the other one units 0 to 5.
            if (row->nameLength < 4) return fieldMutation();
            const char control = char(random_.between(1, 0x1f));
            if (std::uint8_t(bytes_[row->nameAt]) == 0xff &&
                std::uint8_t(bytes_[row->nameAt + 1]) == 0xfe) {
                // Compressed text: past its two marker bytes, a byte a character.
                bytes_[row->nameAt + 2 + random_.below(row->nameLength - 2)] = control;
            } else {
                // UTF-16: a whole code unit.
                const std::size_t at = row->nameAt + 2 * random_.below(row->nameLength / 2);
                bytes_[at] = control;
                // The high byte is cleared too, or the unit would be some other character instead
                // of a control character.
                bytes_[at + 1] = '\0';
            }
            label_ = "catalogue.name=control";
        } else if (kind == 5) {
            // The draw covers the signed 16-bit range and repeats while it hits one of these. The
            // row is a table, whose type 1 is in the list, so the type written differs from the
            // old one.
            static const int jetTypes[] = {1,      2,      3,      4,      5,      6,      7,     8,
                                           -32768, -32766, -32764, -32761, -32758, -32757, -32756};
            int type = 0;
            do {
                type = int(random_.between(0, 0xffff)) - 0x8000;
            } while (std::find(std::begin(jetTypes), std::end(jetTypes), type) !=
                     std::end(jetTypes));
            writeValue(bytes_, row->typeAt, 2, std::uint64_t(std::uint16_t(type)));
            label_ = "catalogue.type=unknown";
        } else if (kind == 6) {
            static const int otherTypes[] = {2, 3, 4, 5, 6, 8, -32768, -32757};
            const int type = otherTypes[random_.below(std::size(otherTypes))];
            // The cast to 16 bits comes first so that a negative type keeps its two's-complement
            // form: -32757 is stored as 0x800b.
            writeValue(bytes_, row->typeAt, 2, std::uint64_t(std::uint16_t(type)));
            label_ = "catalogue.type=other";
        } else {
            const std::uint64_t flags = readValue(bytes_, row->flagsAt, 4);
            static const char* const ops[] = {"system", "hidden", "random"};
            // Kinds 7, 8 and 9 become 0, 1 and 2, the index into `ops`. The first two only set a
            // bit and keep the other flags. The verdict accepts no error message for any label
            // that starts with "catalogue.flags".
            const std::uint64_t op = kind - 7;
            writeValue(bytes_, row->flagsAt, 4,
                       op == 0   ? flags | 0x80000000u
                       : op == 1 ? flags | 0x2u
                                 : random_.next() & 0xffffffffu);
            label_ = std::string("catalogue.flags=") + ops[op];
        }
    }

    // One table's definition page copied over another's, or two of them swapped.
    void definitionPageMutation() {
        const std::vector<std::uint32_t>& pages = layout_.tdefPages;
        if (pages.size() < 2) return pageMutation();
        const std::uint32_t a = pages[random_.below(pages.size())];
        // Starting with b equal to a makes the loop draw at least once. It ends only if the list
        // holds two different page numbers.
        std::uint32_t b = a;
        while (b == a) b = pages[random_.below(pages.size())];
        const std::size_t ps = layout_.pageSize;
        if (random_.below(2) == 0) {
            std::copy_n(original_.data() + b * ps, ps, bytes_.data() + a * ps);
            label_ = "tdef.page=copy";
        } else {
            std::swap_ranges(bytes_.data() + a * ps, bytes_.data() + (a + 1) * ps,
                             bytes_.data() + b * ps);
            label_ = "tdef.page=swap";
        }
    }

    // A creation date no file can have, written under the header's key stream.
    void creationDateMutation() {
        const data::jet::JetFormat& format = data::jet::kJet4Format;
        if (bytes_.size() < format.pageSize) return randomBytes();
        // Dates count days from 1899-12-30: 2958465 is 9999-12-31, so one more is the first day of
        // year 10000. The year 100 begins at -657434, which puts -700000 before it.
        static const std::pair<double, const char*> dates[] = {
            {std::numeric_limits<double>::infinity(), "inf"},
            {-std::numeric_limits<double>::infinity(), "-inf"},
            {std::numeric_limits<double>::quiet_NaN(), "nan"},
            {1e9, "1e9"},
            {2958466.0, "year_10000"},  // 10000-01-01
            {-700000.0, "before_year_100"},
        };
        const auto& [date, name] = dates[random_.below(std::size(dates))];
        auto* page = reinterpret_cast<unsigned char*>(bytes_.data());
        // The date is stored masked, so the header is unmasked, changed and masked again. Both
        // calls are needed: without the second one the whole masked part of the header would be
        // damaged, not the date alone.
        data::jet::unmaskHeader(format, page);
        std::memcpy(page + format.header.creationDateOffset, &date, sizeof date);
        data::jet::unmaskHeader(format, page);  // the key stream masks as it unmasks
        label_ = std::string("header.created=") + name;
    }

    // Any other version byte on a file still signed as a Jet database.
    void versionMutation() {
        const std::size_t at = 0x14;
        if (bytes_.size() <= at) return randomBytes();
        const auto old = std::uint8_t(bytes_[at]);
        // The sum wraps at 256, and adding 1 to 255 can never lead back to the old value: 1 + 255
        // gives 0.
        bytes_[at] = char(std::uint8_t(old + random_.between(1, 255)));
        label_ = "header.version=any";
    }

    const std::string& original_;
    const Layout& layout_;
    Random& random_;
    std::string bytes_;
    // Each mutation sets it. The verdict chooses the errors it accepts by how this text begins, so
    // a changed label needs the matching change in Verdict.cpp.
    std::string label_ = "none";
    // Set only by fieldMutation, for a row's variable-length offsets.
    bool orderKept_ = false;
    std::map<std::string, std::vector<const Field*>> byLabel_;
};

}  // namespace

// The file name only feeds the hash; no file is opened. The multiplier is odd, so for one seed and
// file name different ids give different starting states.
Variant makeVariant(const std::string& original, const Layout& layout, std::uint64_t seed,
                    const std::string& fileName, std::uint64_t id) {
    Random random(seed ^ hashText(fileName) ^ (id * 0xd1342543de82ef95ull));
    return Mutator(original, layout, random).run();
}

}  // namespace mutation
