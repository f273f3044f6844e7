#include "worksheet/RecordStream.h"

#include <utility>

#include "worksheet/Records.h"
#include "worksheet/WorksheetError.h"

namespace worksheet {

RecordStream::RecordStream(OutputDevice& device, RowWidth rowWidth, ColumnName columnName)
    : device_(device), rowWidth_(std::move(rowWidth)), columnName_(std::move(columnName)) {}

void RecordStream::WriteBof() {
    const auto record = records::bof();
    device_.write(record.data(), record.size());
}

void RecordStream::PutTextCell(std::string_view text) {
    if (text.size() > records::kMaxLabelText) throw textTooLong(columnName_(cursor_.column));
    const auto head =
        records::labelHead(cursor_.row, cursor_.column, static_cast<std::uint16_t>(text.size()));
    device_.write(head.data(), head.size());
    if (!text.empty())
        device_.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    AdvanceCell();
}

void RecordStream::PutIntegerCell(std::int32_t value) {
    if (!records::fitsRk(value)) {
        PutFloatCell(static_cast<double>(value));  // every 32-bit integer is exact as a double
        return;
    }
    const auto head = records::rkHead(cursor_.row, cursor_.column);
    const auto payload = records::rkValue(value);
    device_.write(head.data(), head.size());
    device_.write(payload.data(), payload.size());
    AdvanceCell();
}

void RecordStream::PutFloatCell(double value) {
    const auto head = records::numberHead(cursor_.row, cursor_.column);
    const auto payload = records::doubleValue(value);
    device_.write(head.data(), head.size());
    device_.write(payload.data(), payload.size());
    AdvanceCell();
}

void RecordStream::AdvanceCell() { cursor_.advance(heldWidth_ >= 0 ? heldWidth_ : rowWidth_()); }

void RecordStream::WriteEof() {
    const auto record = records::eof();
    device_.write(record.data(), record.size());
}

}  // namespace worksheet
