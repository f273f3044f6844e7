/*
 * Sends the opening and closing records to the device, one write each, and raises the error for
 * overlong text.
 */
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

// Callers check the size before they advance, so the cursor still stands on the refused cell.
void RecordStream::refuseText() const { throw textTooLong(columnName_(cursor_.column)); }

void RecordStream::WriteEof() {
    // Four bytes in all: the type word, then a length of zero.
    const auto record = records::eof();
    device_.write(record.data(), record.size());
}

}  // namespace worksheet
