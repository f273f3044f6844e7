// How an export fails: the names it cannot write, a write the disk does not take, a value that
// cannot be read, and what is left behind: the old file as it was, no part of the new one, no
// descriptor, the notifications resumed.
#include <QtTest>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "resultset/Cp936.h"
#include "worksheet/ExportRun.h"
#include "worksheet/ExportToWorksheet.h"
#include "support/FileSnapshot.h"
#include "support/ProbeResultSet.h"
#include "support/RecordingDevice.h"
#include "support/Files.h"
#include "support/WorksheetRecords.h"

using data::values::Column;
using data::values::Value;
using resultset::DataType;
using testsupport::FileSnapshot;
using testsupport::ProbeResultSet;

// Makes what a case needs in the output folder; false when it could not.
using Prepare = std::function<bool(const QString& folder)>;
// Lets QTest keep the function in a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(Prepare)

namespace {

// The name is given in UTF-8 and stored in CP936, the encoding that the result set's column names
// use here.
Column column(const char* utf8Name, DataType type) {
    return Column{resultset::toCp936(utf8Name), type};
}

// One integer column whose value is the row's index, counted from 0, so a position and the value
// at it are the same number.
ProbeResultSet numbered(std::size_t rows) {
    std::vector<data::values::MemoryResultSet::Row> data(rows);
    for (std::size_t i = 0; i < rows; ++i) data[i] = {Value::integer(static_cast<qint64>(i))};
    return ProbeResultSet({column("号", DataType::Integer)}, std::move(data));
}

// The text of the error an export raises ("" when none).
QString exportFailure(const QString& path, resultset::ResultSet& resultSet) {
    try {
        // The path is passed in the file system's encoding, while the error text that comes back
        // is read as UTF-8.
        worksheet::ExportToWorksheet(QFile::encodeName(path).toStdString(),
                                     worksheet::ExportOptions{}, resultSet);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A device that keeps every write and fails when it is to be completed.
class UncompletableDevice : public testsupport::RecordingDevice {
  public:
    // Everything up to this call succeeds, so only the handling of a late failure is tested.
    void complete() override { throw worksheet::cannotCreateFile("x.xls"); }
};

}  // namespace

class TestExportFailures : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cannotCreate_data();
    void cannotCreate();
    void nameUsedExactlyAsPassed();
    void fullDisk();
    void failedRunKeepsTheOldFile_data();
    void failedRunKeepsTheOldFile();
    void failingDevice_data();
    void failingDevice();
    void failedCompletionStopsTheRun();

  private:
    QString folder() const { return dir_.filePath("out"); }
    QString path(const char* name = "list.xls") const { return folder() + "/" + name; }
    QTemporaryDir dir_;
};

void TestExportFailures::init() {
    // Runs before every data row too, so the entries a case finds in the folder are the ones it
    // made itself.
    QDir(folder()).removeRecursively();
    QVERIFY(QDir(dir_.path()).mkdir("out"));
}

// Each row gives a name and a function that creates the obstacle in the fresh folder. The name is
// relative to that folder.
void TestExportFailures::cannotCreate_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Prepare>("prepare");
    auto nothing = [](const QString&) { return true; };
    QTest::newRow("missing folder") << "no-such-folder/out.xls" << Prepare(nothing);
    QTest::newRow("name of a folder")
        << "a-folder" << Prepare([](const QString& f) { return QDir(f).mkdir("a-folder"); });
    QTest::newRow("name of a folder, with a slash")
        << "a-folder/" << Prepare([](const QString& f) { return QDir(f).mkdir("a-folder"); });
    QTest::newRow("file where a folder should be")
        << "plain/out.xls"
        << Prepare([](const QString& f) { return testsupport::writeWholeFile(f + "/plain", "x"); });
    // Opening a pipe for writing can wait for a reader, and there is none here, so the export has
    // to refuse the name without getting stuck.
    QTest::newRow("named pipe") << "pipe.xls" << Prepare([](const QString& f) {
        return ::mkfifo(QFile::encodeName(f + "/pipe.xls").constData(), 0644) == 0;
    });
    // The target is never made. Writing through the link would create it and show up as a new
    // entry in the folder.
    QTest::newRow("link to nowhere") << "link.xls" << Prepare([](const QString& f) {
        return QFile::link(f + "/nowhere.xls", f + "/link.xls");
    });
    QTest::newRow("read-only old file") << "old.xls" << Prepare([](const QString& f) {
        return testsupport::writeWholeFile(f + "/old.xls", "old bytes") &&
               QFile::setPermissions(f + "/old.xls", QFileDevice::ReadOwner);
    });
    QTest::newRow("read-only old file, readable by all")
        << "old.xls" << Prepare([](const QString& f) {
               return testsupport::writeWholeFile(f + "/old.xls", "old bytes") &&
                      ::chmod(QFile::encodeName(f + "/old.xls").constData(), 0444) == 0;
           });
    // The link itself is no obstacle here, only the read-only file it leads to, which must keep
    // its bytes.
    QTest::newRow("read-only old file behind a link")
        << "link.xls" << Prepare([](const QString& f) {
               return testsupport::writeWholeFile(f + "/old.xls", "old bytes") &&
                      QFile::setPermissions(f + "/old.xls", QFileDevice::ReadOwner) &&
                      QFile::link(f + "/old.xls", f + "/link.xls");
           });
}

void TestExportFailures::cannotCreate() {
    QFETCH(QString, name);
    QFETCH(Prepare, prepare);
    QVERIFY(prepare(folder()));
    // Taken after the preparation and before the export, so the obstacles themselves belong to the
    // state that must stay.
    const QStringList entries = testsupport::folderEntries(folder());
    QList<FileSnapshot> before;
    for (const QString& entry : entries) before << testsupport::snapshotOf(folder() + "/" + entry);

    ProbeResultSet rs = numbered(8);
    // A position in the middle is neither the start nor the end, so a run that had moved the
    // cursor would be noticed.
    rs.moveTo(5);
    const int descriptors = testsupport::openDescriptorCount();
    // The message repeats the path just as it was passed, including a slash at its end.
    QCOMPARE(exportFailure(path(name.toUtf8().constData()), rs),
             "不能创建文件 " + path(name.toUtf8().constData()));
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    // The cursor is where it was, notifications are on, and no value was read while they were on:
    // the refusal leaves the result set alone.
    QCOMPARE(rs.position(), std::size_t(5));
    QVERIFY(!rs.controlsDisabled());
    QCOMPARE(rs.readsWhileShown, 0);
    // Nothing was made, nothing was changed.
    QCOMPARE(testsupport::folderEntries(folder()), entries);
    for (int i = 0; i < entries.size(); ++i)
        QVERIFY2(testsupport::snapshotOf(folder() + "/" + entries[i]) == before[i],
                 qPrintable(entries[i]));
}

void TestExportFailures::nameUsedExactlyAsPassed() {
    const QString name = path(" 名单.xls ");
    ProbeResultSet rs = numbered(1);
    QCOMPARE(exportFailure(name, rs), QString());
    // The blanks at both ends are part of the name and must neither be trimmed nor replaced.
    QCOMPARE(testsupport::folderEntries(folder()), QStringList{" 名单.xls "});
}

// A limit on the file size plays the full disk. The export runs in a child process, which sends
// back its findings through a pipe, while the parent compares the folder before and after.
void TestExportFailures::fullDisk() {
    const QString full = path("full.xls");
    ProbeResultSet rs = numbered(50);
    // A run without the limit comes first. It proves that this result set can be exported and
    // gives the full size, which must be larger than the limit for the cut to happen.
    QCOMPARE(exportFailure(full, rs), QString());
    const QByteArray complete = testsupport::readWholeFile(full);
    constexpr rlim_t kLimit = 100;  // falls inside the head of the sixth data cell
    QVERIFY(complete.size() > int(kLimit) + 4);
    // An old file larger than the limit: only writing is limited, never reading or renaming.
    const QString cut = path("cut.xls");
    QVERIFY(testsupport::writeWholeFile(cut, QByteArray(1000, 'o')));
    const FileSnapshot old = testsupport::snapshotOf(cut);
    const QStringList entries = testsupport::folderEntries(folder());

    int channel[2];
    QCOMPARE(::pipe(channel), 0);
    // A file size limit holds for the whole process, and an ordinary process cannot raise its hard
    // limit again, so it is set only in a child.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit returns an error to the exporter. By
        // default the signal would end the child before it could report anything.
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Counted after the child has closed its reading end, so the difference comes from the
        // export alone.
        const int before = testsupport::openDescriptorCount();
        const std::string error = exportFailure(cut, rs).toStdString();
        const int after = testsupport::openDescriptorCount();
        // Four parts joined by bars: the error, the descriptors gained, the state of notifications
        // and the row.
        const std::string report = error + "|" + std::to_string(after - before) + "|" +
                                   (rs.controlsDisabled() ? "suspended" : "resumed") + "|" +
                                   std::to_string(rs.position());
        // _exit skips the destructors and exit handlers. An ordinary exit could let the child's
        // copy of the test clean up things the parent is still using.
        const bool sent =
            ::write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[256];
    // The read returns 0 only when no writing end is open any more, which is why the parent closes
    // its own before this loop. Otherwise it would wait forever.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, int(n));
    ::close(channel[0]);
    int status = 0;
    // Waiting after the pipe is drained also removes the finished child, and its exit code tells
    // whether the report was sent whole.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The error, no descriptor left open, notifications resumed, on the row being written.
    QCOMPARE(QString::fromUtf8(report), QString("写流出错|0|resumed|5"));
    // The old file as it was; the cut new file is gone.
    QVERIFY(testsupport::snapshotOf(cut) == old);
    QCOMPARE(testsupport::folderEntries(folder()), entries);
}

void TestExportFailures::failedRunKeepsTheOldFile_data() {
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("cells");     // data cells written before the failure
    QTest::addColumn<int>("position");  // the row being written when it failed
    // The first row's binary value is null and still fails, so the column's type is what stops the
    // run. Only the integer before it has been written: one cell, position 0.
    QTest::newRow("fixed binary, no old file") << false << "binary" << 1 << 0;
    QTest::newRow("fixed binary, old file") << true << "binary" << 1 << 0;
    // The first text has exactly 65527 bytes and passes, the second has one more. Two cells of row
    // 0 and the integer of row 1 make three.
    QTest::newRow("text too long on the second row") << true << "long text" << 3 << 1;
}

void TestExportFailures::failedRunKeepsTheOldFile() {
    QFETCH(bool, oldFile);
    QFETCH(QString, failure);
    QFETCH(int, cells);
    QFETCH(int, position);
    // A function, because the case needs two equal result sets: the first run leaves its own on
    // the row that failed.
    auto make = [&] {
        if (failure == "binary")
            return ProbeResultSet(
                {column("号", DataType::Integer), column("密钥", DataType::Bytes)},
                {{Value::integer(7), Value()}, {Value::integer(8), Value::bytes("\x01")}});
        return ProbeResultSet({column("号", DataType::Integer), column("备注", DataType::Memo)},
                              {{Value::integer(1), Value::text(std::string(65527, 'x'))},
                               {Value::integer(2), Value::text(std::string(65528, 'y'))},
                               {Value::integer(3), Value::text("z")}});
    };
    const QString message =
        failure == "binary" ? QStringLiteral("无法将字段 '密钥' 作为 Integer 类型存取")
                            : QStringLiteral("字段 '备注' 的文本超过 65527 字节,无法写入工作表");
    if (oldFile) QVERIFY(testsupport::writeWholeFile(path(), "old worksheet"));
    // Without an old file this records its absence, and the comparison after the run then requires
    // that there still is none.
    const FileSnapshot old = testsupport::snapshotOf(path());
    const QStringList entries = testsupport::folderEntries(folder());

    ProbeResultSet rs = make();
    // The export has to start at the first row wherever the cursor stands: the binary rows expect
    // it to end at 0, not at 1.
    rs.moveTo(1);
    const int descriptors = testsupport::openDescriptorCount();
    QCOMPARE(exportFailure(path(), rs), message);
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    QVERIFY(testsupport::snapshotOf(path()) == old);
    QCOMPARE(testsupport::folderEntries(folder()), entries);
    QCOMPARE(int(rs.position()), position);
    QVERIFY(!rs.controlsDisabled());
    // Suspending and resuming must balance, or listeners would stay off or be switched on too
    // often.
    QCOMPARE(rs.enables, rs.disables);

    // The run ended at once: what it wrote up to the failure, and no EOF.
    ProbeResultSet again = make();
    testsupport::RecordingDevice device;
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             worksheet::exportToDevice(device, worksheet::ExportOptions{}, again));
    // splitRecords fails the test on a cut-off record, so this also shows that the failing cell
    // left no partial record behind.
    const auto records = testsupport::splitRecords(device.joined());
    QCOMPARE(records.size(), 1 + 2 + cells);  // BOF, the heading, the cells before the failure
    // The last record is the integer cell just before the value that failed, not an EOF.
    QCOMPARE(int(records.last().type), 0x027E);
    QCOMPARE(device.closes, 1);
}

void TestExportFailures::failingDevice_data() {
    QTest::addColumn<int>("failOnWrite");
    QTest::addColumn<int>("suspensions");  // of notifications during the run
    QTest::addColumn<int>("position");
    // Writes: 1 BOF, 2-3 heading, then two per data cell.
    QTest::newRow("BOF") << 1 << 0 << 2;
    // Notifications are still on while the heading is written, so there is no suspension and the
    // cursor stays on row 2, where the case put it.
    QTest::newRow("heading payload") << 3 << 0 << 2;
    QTest::newRow("first data head") << 4 << 1 << 0;
    // Three writes come before the data, then writes 4 and 5 are row 0 and 6 and 7 are row 1,
    // whose payload is the second of its pair.
    QTest::newRow("second row payload") << 7 << 1 << 1;
    QTest::newRow("third row head") << 8 << 1 << 2;
    // The three rows end with write 9. At write 10 the cursor is already past the last row, so the
    // position is 3.
    QTest::newRow("EOF") << 10 << 1 << 3;
}

void TestExportFailures::failingDevice() {
    QFETCH(int, failOnWrite);
    QFETCH(int, suspensions);
    QFETCH(int, position);
    ProbeResultSet rs = numbered(3);
    rs.moveTo(2);
    testsupport::RecordingDevice device;
    device.failOnWrite = failOnWrite;
    try {
        worksheet::exportToDevice(device, worksheet::ExportOptions{}, rs);
        QFAIL("the failing write went unnoticed");
    } catch (const worksheet::WorksheetError& e) {
        // The device's failure must arrive with its code, not merely as some exception.
        QCOMPARE(e.code(), worksheet::ErrorCode::WriteFailed);
    }
    // The failing write is not recorded, and nothing is written after it: a failure at write 7
    // leaves 6.
    QCOMPARE(device.writes.size(), failOnWrite - 1);
    // The device is closed exactly once, on failure too.
    QCOMPARE(device.closes, 1);
    QCOMPARE(rs.disables, suspensions);
    QCOMPARE(rs.enables, 1);  // resumed once, also before anything was suspended
    QVERIFY(!rs.controlsDisabled());
    QCOMPARE(int(rs.position()), position);
}

void TestExportFailures::failedCompletionStopsTheRun() {
    ProbeResultSet rs = numbered(3);
    rs.moveTo(1);
    UncompletableDevice device;
    try {
        worksheet::exportToDevice(device, worksheet::ExportOptions{}, rs);
        QFAIL("the failed completion went unnoticed");
    } catch (const worksheet::WorksheetError& e) {
        QCOMPARE(e.code(), worksheet::ErrorCode::CannotCreateFile);
        // The arguments travel with the error, so the name given by the device reaches the caller
        // unchanged.
        QCOMPARE(e.arguments(), std::vector<std::string>{"x.xls"});
    }
    // That is 1 + 2 + 6 + 1 = 10 writes: BOF, heading, three cells of two writes each, and EOF.
    // Completion therefore comes after the last write.
    QCOMPARE(device.writes.size(), 1 + 2 + 2 * 3 + 1);  // everything up to EOF was written
    QCOMPARE(device.closes, 1);
    QCOMPARE(int(rs.position()), 3);  // not moved back: the run stopped where it failed
    QVERIFY(!rs.controlsDisabled());
}

QTEST_GUILESS_MAIN(TestExportFailures)
#include "tst_exportfailures.moc"
