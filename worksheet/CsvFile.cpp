/*
 * Turns typed cells into csv records, collected in a buffer that goes to the device in large
 * pieces. The caller puts the cells of a row from left to right, calls endRow() after each row and
 * finish() once at the end.
 */
#include "worksheet/CsvFile.h"

#include "worksheet/NumberText.h"

namespace worksheet {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

CsvFile::CsvFile(OutputDevice& device) : device_(device) {
    buffer_.reserve(kPiece + 1024);
    append("\xEF\xBB\xBF");
}

std::string CsvFile::quoted(std::string_view field) {
    if (field.find_first_of("\",\r\n") == std::string_view::npos) return std::string(field);
    std::string out;
    out.reserve(field.size() + 2);
    out += '"';
    for (char c : field) {
        // A quote is written twice, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void CsvFile::putCell(int, const TypedCell& cell) {
    // The comma goes before every cell but the first, so an Empty cell still leaves its field in
    // place.
    if (rowStarted_) append(",");
    rowStarted_ = true;
    switch (cell.kind) {
        case TypedCell::Kind::Empty:
            break;
        case TypedCell::Kind::Number:
            append(numberText(cell.number));
            break;
        case TypedCell::Kind::Boolean:
            append(cell.flag ? "TRUE" : "FALSE");
            break;
        case TypedCell::Kind::Date:
        case TypedCell::Kind::Time:
        case TypedCell::Kind::DateTime:
            append(dateCellText(cell));
            break;
        case TypedCell::Kind::Text:
            append(quoted(cell.text));
            break;
    }
}

void CsvFile::endRow() {
    append("\r\n");
    rowStarted_ = false;
}

// Writes out what is still below the piece size; without this call the end of the file would be
// lost.
void CsvFile::finish() { flush(); }

void CsvFile::append(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= kPiece) flush();
}

void CsvFile::flush() {
    if (buffer_.empty()) return;
    device_.write(reinterpret_cast<const unsigned char*>(buffer_.data()), buffer_.size());
    buffer_.clear();
}

}  // namespace worksheet
