#pragma once
// A worksheet file read back as cells: text (decoded from code page 936), integers and doubles,
// by row and column.
#include <QList>
#include <QString>
#include <QVariant>

namespace testsupport {

struct WorksheetCells {
    bool readable = false;  // the file could be read and every record was whole
    bool startsWithBof = false;
    bool endsWithEof = false;
    int unknownRecords = 0;  // records other than BOF, LABEL, RK, NUMBER and EOF
    int duplicateCells = 0;  // cells written twice at the same place
    // rows[r][c]: QString for LABEL, qint32 for RK, double for NUMBER; invalid where no cell is.
    QList<QList<QVariant>> rows;

    // The cell at row `row`, column `column`; invalid when there is none.
    QVariant cell(int row, int column) const { return rows.value(row).value(column); }
    // The texts of row `row`, other cells shown by QVariant::toString().
    QStringList rowTexts(int row) const;
};

// Reads the worksheet file `path`.
WorksheetCells readWorksheetCells(const QString& path);

}  // namespace testsupport
