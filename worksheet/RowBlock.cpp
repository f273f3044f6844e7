#include "worksheet/RowBlock.h"

#include <cstring>
#include <exception>

#include "resultset/Cp936.h"
#include "worksheet/Records.h"

namespace worksheet {
namespace {

// Every record takes at least 6 bytes for each of its writes (a LABEL of one byte: 13 bytes in
// two writes), so a full buffer holds at most this many writes.
constexpr std::size_t kMostPieces = RowBlock::kRoomBytes / 6 + 2;

static_assert(RowBlock::kBlockBytes + 12 + records::kMaxLabelText <= RowBlock::kRoomBytes,
              "a cell of any size fits after a block that is not yet full");

}  // namespace

RowBlock::RowBlock(RecordStream& stream, int width)
    : stream_(stream),
      device_(stream.device()),
      cursor_(stream.cursor()),
      width_(width),
      bytes_(new unsigned char[kRoomBytes]),
      sizes_(new std::uint16_t[kMostPieces]) {}

void RowBlock::writeRows(resultset::ResultSet& resultSet,
                         const std::vector<resultset::ReadAs>& readAs) {
    while (!resultSet.eof()) writeBlock(resultSet, readAs);
}

void RowBlock::writeBlock(resultset::ResultSet& resultSet,
                          const std::vector<resultset::ReadAs>& readAs) {
    used_ = pieces_ = 0;
    rowEnds_.clear();
    spilled_ = false;
    std::exception_ptr error;
    try {
        for (std::size_t ahead = 0;; ++ahead) {
            current_ = ahead == 0;
            rowStart_ = RowEnd{used_, pieces_};
            rowCursor_ = cursor_;
            if (current_) {
                resultSet.readRow(readAs, *this);
            } else if (!resultSet.readRowAhead(ahead, readAs, *this)) {
                break;
            }
            if (spilled_) {
                dropRow();
                break;
            }
            rowEnds_.push_back(RowEnd{used_, pieces_});
            if (used_ >= kBlockBytes) break;
        }
    } catch (...) {
        // A row ahead that did not fit is read again as the current row, errors and all;
        // any other error comes after the records made before it.
        if (spilled_) {
            dropRow();
        } else {
            error = std::current_exception();
        }
    }
    RowEnd written{0, 0};
    for (const RowEnd& end : rowEnds_) {
        device_.writeEach(bytes_.get() + written.bytes, sizes_.get() + written.pieces,
                          end.pieces - written.pieces);
        written = end;
        resultSet.next();
    }
    if (error) {
        device_.writeEach(bytes_.get() + written.bytes, sizes_.get() + written.pieces,
                          pieces_ - written.pieces);
        std::rethrow_exception(error);
    }
}

bool RowBlock::room(std::size_t bytes) {
    if (spilled_) return false;
    if (used_ + bytes <= kRoomBytes) return true;
    if (current_) {
        flush();
        return true;
    }
    spilled_ = true;
    return false;
}

void RowBlock::flush() {
    // Emptied first: a write that fails leaves nothing to be written again.
    const std::size_t pieces = pieces_;
    used_ = pieces_ = 0;
    rowStart_ = RowEnd{0, 0};
    device_.writeEach(bytes_.get(), sizes_.get(), pieces);
}

void RowBlock::dropRow() {
    used_ = rowStart_.bytes;
    pieces_ = rowStart_.pieces;
    cursor_ = rowCursor_;
}

// Puts a record of a head and its payload, two write calls, for the cell at the cursor.
template <std::size_t HeadBytes, std::size_t PayloadBytes>
void RowBlock::putRecord(const std::array<records::Byte, HeadBytes>& head,
                         const std::array<records::Byte, PayloadBytes>& payload) {
    unsigned char* at = bytes_.get() + used_;
    std::memcpy(at, head.data(), HeadBytes);
    std::memcpy(at + HeadBytes, payload.data(), PayloadBytes);
    used_ += HeadBytes + PayloadBytes;
    sizes_[pieces_] = HeadBytes;
    sizes_[pieces_ + 1] = PayloadBytes;
    pieces_ += 2;
    cursor_.advance(width_);
}

// Puts the head of a LABEL of `size` bytes of text, which stand already just after its room,
// for the cell at the cursor: the head alone is one write call, the text another if any.
void RowBlock::putLabel(std::uint16_t size) {
    const auto head = records::labelHead(cursor_.row, cursor_.column, size);
    std::memcpy(bytes_.get() + used_, head.data(), head.size());
    sizes_[pieces_++] = static_cast<std::uint16_t>(head.size());
    if (size != 0) sizes_[pieces_++] = size;
    used_ += head.size() + std::size_t{size};
    cursor_.advance(width_);
}

void RowBlock::integerCell(std::int32_t value) {
    if (!records::fitsRk(value)) {
        doubleCell(static_cast<double>(value));  // every 32-bit integer is exact as a double
        return;
    }
    if (room(14)) putRecord(records::rkHead(cursor_.row, cursor_.column), records::rkValue(value));
}

void RowBlock::doubleCell(double value) {
    if (room(18))
        putRecord(records::numberHead(cursor_.row, cursor_.column), records::doubleValue(value));
}

void RowBlock::textCell(std::string_view text) {
    if (spilled_) return;
    if (text.size() > records::kMaxLabelText) stream_.refuseText();
    if (!room(12 + text.size())) return;
    if (!text.empty()) std::memcpy(bytes_.get() + used_ + 12, text.data(), text.size());
    putLabel(static_cast<std::uint16_t>(text.size()));
}

}  // namespace worksheet

namespace worksheet {

void RowBlock::utf8TextCell(std::string_view utf8) {
    if (spilled_) return;
    // No character takes more bytes in code page 936 than in UTF-8: a text of at most the
    // longest a record holds, converted in place where its record goes.
    if (utf8.size() <= records::kMaxLabelText) {
        if (!room(12 + utf8.size())) return;
        unsigned char* at = bytes_.get() + used_;
        char* const text = reinterpret_cast<char*>(at + 12);
        if (const char* end = resultset::toCp936At(utf8, text)) {
            putLabel(static_cast<std::uint16_t>(end - text));
            return;
        }
    }
    textCell(resultset::toCp936(utf8));
}

}  // namespace worksheet
