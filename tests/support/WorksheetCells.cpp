#include "support/WorksheetCells.h"

#include <cstring>

#include <QFile>
#include <QtEndian>

#include "resultset/Cp936.h"

namespace testsupport {

namespace {

quint16 word(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

// Puts `value` at (row, column), growing the grid as needed; counts an overwrite.
void place(WorksheetCells& sheet, int row, int column, const QVariant& value) {
    while (sheet.rows.size() <= row) sheet.rows.append(QList<QVariant>());
    QList<QVariant>& cells = sheet.rows[row];
    while (cells.size() <= column) cells.append(QVariant());
    if (cells[column].isValid()) ++sheet.duplicateCells;
    cells[column] = value;
}

}  // namespace

QStringList WorksheetCells::rowTexts(int row) const {
    QStringList texts;
    for (const QVariant& value : rows.value(row)) texts << value.toString();
    return texts;
}

WorksheetCells readWorksheetCells(const QString& path) {
    WorksheetCells sheet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return sheet;
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    quint16 lastType = 0;
    bool first = true;
    while (at + 4 <= bytes.size()) {
        const quint16 type = word(bytes, at);
        const quint16 length = word(bytes, at + 2);
        if (at + 4 + length > bytes.size()) return sheet;
        const QByteArray data = bytes.mid(at + 4, length);
        if (first) sheet.startsWithBof = type == 0x0809;
        first = false;
        if (type == 0x0204 && length >= 8 && word(data, 6) == length - 8) {
            const std::string text =
                resultset::fromCp936(std::string(data.constData() + 8, length - 8));
            place(sheet, word(data, 0), word(data, 2), QString::fromStdString(text));
        } else if (type == 0x027E && length == 10) {
            const auto rk =
                qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(data.constData() + 6));
            if ((rk & 3u) == 2u) {
                place(sheet, word(data, 0), word(data, 2), QVariant(static_cast<qint32>(rk) >> 2));
            } else {
                ++sheet.unknownRecords;
            }
        } else if (type == 0x0203 && length == 14) {
            double value = 0;
            const quint64 raw =
                qFromLittleEndian<quint64>(reinterpret_cast<const uchar*>(data.constData() + 6));
            std::memcpy(&value, &raw, sizeof value);
            place(sheet, word(data, 0), word(data, 2), QVariant(value));
        } else if (type != 0x0809 && type != 0x000A) {
            ++sheet.unknownRecords;
        }
        lastType = type;
        at += 4 + length;
    }
    sheet.readable = at == bytes.size();
    sheet.endsWithEof = !first && lastType == 0x000A;
    return sheet;
}

}  // namespace testsupport
