#pragma once
// Reading worksheet files back in tests: whole bytes, and the records split apart.
#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

// One record of a worksheet stream; for cells the row, column and payload after the head.
struct WorksheetRecord {
    quint16 type = 0;
    quint16 row = 0;
    quint16 column = 0;
    QByteArray payload;  // LABEL: the text bytes; RK: 4 bytes; NUMBER: 8 bytes; else the data
};

// The whole content of a file (empty when it cannot be read).
QByteArray readWholeFile(const QString& path);
// Splits a record stream; fails the current test (returns what it got) on a cut-off record.
QList<WorksheetRecord> splitRecords(const QByteArray& bytes);
// The integer an RK payload holds.
qint32 rkInteger(const QByteArray& payload);
// The double a NUMBER payload holds.
double numberValue(const QByteArray& payload);
// The number of open file descriptors of this process.
int openDescriptorCount();

}  // namespace testsupport
