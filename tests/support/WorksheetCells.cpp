/*
 * Turns a worksheet file into a grid of typed values. readWorksheetCells() splits the bytes with
 * splitRecordStream(), decodes each cell record whose length fits its type and hands the value to
 * place(), which grows the grid. Problems do not stop the reading: they show in the counters and
 * flags of the result, which the caller has to look at.
 */
#include "support/WorksheetCells.h"

#include <QFile>
#include <QtEndian>

#include "resultset/Cp936.h"
#include "support/WorksheetRecords.h"

namespace testsupport {

namespace {

// Puts `value` at (row, column), growing the grid as needed; counts an overwrite.
void place(WorksheetCells& sheet, const WorksheetRecord& record, const QVariant& value) {
    while (sheet.rows.size() <= record.row) sheet.rows.append(QList<QVariant>());
    // Taken only after the rows have grown, as an append could move them. A first cell at row 3,
    // column 1 makes four rows, the last with two cells.
    QList<QVariant>& cells = sheet.rows[record.row];
    while (cells.size() <= record.column) cells.append(QVariant());
    // The later value wins; the counter is the only trace of the earlier one.
    if (cells[record.column].isValid()) ++sheet.duplicateCells;
    cells[record.column] = value;
}

// The text length a LABEL record declares.
quint16 labelLength(const WorksheetRecord& record) {
    // Reads bytes 6 and 7, so the data must hold at least 8 bytes; the caller tests that first.
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(record.data.constData() + 6));
}

}  // namespace

QStringList WorksheetCells::rowTexts(int row) const {
    QStringList texts;
    // A row outside the grid yields an empty list, and a gap within a row an empty string.
    for (const QVariant& value : rows.value(row)) texts << value.toString();
    return texts;
}

WorksheetCells readWorksheetCells(const QString& path) {
    WorksheetCells sheet;
    QFile file(path);
    // `readable` is still false here, which tells an unreadable file from an empty one.
    if (!file.open(QIODevice::ReadOnly)) return sheet;
    const WorksheetStream stream = splitRecordStream(file.readAll());
    for (const WorksheetRecord& r : stream.records) {
        const qsizetype length = r.data.size();
        if (r.type == LabelRecord && length >= 8 && labelLength(r) == length - 8) {
            // The declared length counts bytes, not characters: 13 bytes of data must declare 5.
            const std::string text = resultset::fromCp936(r.payload.toStdString());
            place(sheet, r, QString::fromStdString(text));
        } else if (r.type == RkRecord && length == 10 && (r.payload[0] & 3) == 2) {
            // Of the two flag bits, 2 marks an integer and 1 a value to be divided by 100; only a
            // plain integer, flags equal to 2, is taken.
            place(sheet, r, QVariant(rkInteger(r.payload)));
        } else if (r.type == NumberRecord && length == 14) {
            place(sheet, r, QVariant(numberValue(r.payload)));
        } else if (r.type != BofRecord && r.type != EofRecord) {
            // A LABEL, RK or NUMBER record with the wrong length or flags ends up here too.
            ++sheet.unknownRecords;
        }
    }
    sheet.readable = stream.whole;
    sheet.startsWithBof = !stream.records.isEmpty() && stream.records.first().type == BofRecord;
    // Without `whole`, left-over bytes would follow the last record, so that EOF would not be the
    // end.
    sheet.endsWithEof =
        stream.whole && !stream.records.isEmpty() && stream.records.last().type == EofRecord;
    return sheet;
}

}  // namespace testsupport
