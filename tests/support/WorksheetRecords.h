#pragma once
// A worksheet file's record stream split apart: the one splitter the tests read worksheets with.
#include <QByteArray>
#include <QList>

namespace testsupport {

// The record types a worksheet of this program may hold.
enum WorksheetRecordType : quint16 {
    BofRecord = 0x0809,
    EofRecord = 0x000A,
    LabelRecord = 0x0204,
    RkRecord = 0x027E,
    NumberRecord = 0x0203,
};

// One record of a worksheet stream; for cells the row, column and payload after the head.
struct WorksheetRecord {
    quint16 type = 0;
    QByteArray data;  // everything after the type and length
    quint16 row = 0;
    quint16 column = 0;
    QByteArray payload;  // LABEL: the text bytes; RK: 4 bytes; NUMBER: 8 bytes; else the data
};

// The records of a stream, and whether it ends exactly where its last record does.
struct WorksheetStream {
    QList<WorksheetRecord> records;
    bool whole = false;
};

// Splits a record stream as far as its records are whole.
WorksheetStream splitRecordStream(const QByteArray& bytes);
// Splits a record stream; fails the current test (returns what it got) on a cut-off record.
QList<WorksheetRecord> splitRecords(const QByteArray& bytes);
// The integer an RK payload holds.
qint32 rkInteger(const QByteArray& payload);
// The double a NUMBER payload holds.
double numberValue(const QByteArray& payload);

}  // namespace testsupport
