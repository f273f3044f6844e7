#pragma once
// Output devices for worksheet tests: one that keeps every write apart, one that fails on cue.
// Header-only: only the worksheet tests, which link the worksheet library, include it.
#include <QByteArray>
#include <QList>

#include "worksheet/ExportToWorksheet.h"
#include "worksheet/OutputDevice.h"

namespace testsupport {

class RecordingDevice : public worksheet::OutputDevice {
  public:
    QList<QByteArray> writes;
    int closes = 0;
    int failOnWrite = 0;  // 1-based number of the write that fails; 0 never

    void write(const unsigned char* data, std::size_t size) override {
        if (failOnWrite != 0 && writes.size() + 1 == failOnWrite) throw worksheet::writeFailed();
        writes.append(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    }
    void close() noexcept override { ++closes; }
    // Everything written, in order.
    QByteArray joined() const {
        QByteArray all;
        for (const QByteArray& w : writes) all += w;
        return all;
    }
};

}  // namespace testsupport
