#pragma once
// The parts of an export run, usable on any output device.
#include <cstddef>
#include <optional>

#include "resultset/ResultSet.h"
#include "worksheet/ExportOptions.h"
#include "worksheet/OutputDevice.h"

namespace worksheet {

// The most rows a worksheet holds, the heading row included.
constexpr std::size_t kMaxWorksheetRows = 65536;

// Resumes the result set's notifications; an error of its own is left out, since the run's
// outcome matters more.
void enableControlsQuietly(resultset::ResultSet& resultSet) noexcept;

// Walks from the first row and counts the rows, stopping at `most`; leaves the result set where
// the walk ended.
std::size_t countRowsUpTo(resultset::ResultSet& resultSet, std::size_t most);

// Moves the result set to the bookmark when it still accepts it (a refusal, even by an error,
// leaves it where it is); an error of the move itself reaches the caller.
void returnTo(resultset::ResultSet& resultSet, const resultset::Bookmark& mark);

// Writes BOF, the heading row (when `options` ask for it), every row and EOF to `device` and
// completes it, then returns the result set to `savedPosition` (when not given, the position at the
// start of the walk); afterwards, also on error, closes the device and resumes notifications.
void exportToDevice(OutputDevice& device, const ExportOptions& options,
                    resultset::ResultSet& resultSet,
                    std::optional<resultset::Bookmark> savedPosition = std::nullopt);

}  // namespace worksheet
