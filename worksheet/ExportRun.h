#pragma once
// The parts of an export run, usable on any output device.
#include "OutputDevice.h"
#include "ResultSet.h"

namespace worksheet {

// The most rows a worksheet holds, the heading row included.
constexpr std::size_t kMaxWorksheetRows = 65536;

// Throws WorksheetError when the result set's rows (plus the heading row) do not fit a
// worksheet; counts by walking the rows and puts the result set back where it was.
void refuseOversizedResult(data::ResultSet& resultSet, bool withHeadings);

// Writes BOF, the heading row, every row and EOF to `device` and restores the result set's
// position; afterwards, also on error, closes the device and resumes notifications.
void exportToDevice(OutputDevice& device, bool withHeadings, data::ResultSet& resultSet);

}  // namespace worksheet
