// How an export fails: the file it cannot create, a write the file does not take, a column that
// cannot be read, and what is left behind (file content, descriptors, notifications).
#include <QtTest>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "resultset/Cp936.h"
#include "worksheet/ExportRun.h"
#include "worksheet/ExportToWorksheet.h"
#include "support/ProbeResultSet.h"
#include "support/RecordingDevice.h"
#include "support/Files.h"
#include "support/WorksheetRecords.h"

using data::values::Column;
using data::values::Value;
using resultset::DataType;
using testsupport::ProbeResultSet;

Q_DECLARE_METATYPE(data::values::Value)

namespace {

Column column(const char* utf8Name, DataType type) {
    return Column{resultset::toCp936(utf8Name), type};
}

ProbeResultSet numbered(std::size_t rows) {
    std::vector<data::values::MemoryResultSet::Row> data(rows);
    for (std::size_t i = 0; i < rows; ++i) data[i] = {Value::integer(static_cast<qint64>(i))};
    return ProbeResultSet({column("号", DataType::Integer)}, std::move(data));
}

// The text of the error an export raises ("" when none).
QString exportFailure(const QString& path, resultset::ResultSet& resultSet) {
    try {
        worksheet::ExportToWorksheet(path.toStdString(), true, resultSet);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A result set that, while its first value is read, tries to lock the file being written.
class LockProbe : public ProbeResultSet {
  public:
    LockProbe(QString path)
        : ProbeResultSet({{"n", DataType::Integer}}, {{Value::integer(1)}}), path_(path) {}
    mutable int lockResult = 0;
    mutable bool tried = false;
    std::int32_t valueAsInteger(int column) const override {
        const int fd = ::open(path_.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        lockResult = fd < 0 ? -2 : ::flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0) ::close(fd);
        tried = true;
        return ProbeResultSet::valueAsInteger(column);
    }

  private:
    QString path_;
};

}  // namespace

class TestExportFailures : public QObject {
    Q_OBJECT
  private slots:
    void cannotCreate_data();
    void cannotCreate();
    void nameUsedExactlyAsPassed();
    void shortWrite();
    void fixedBinaryFailsOnFirstDataRow_data();
    void fixedBinaryFailsOnFirstDataRow();
    void existingFileReplaced();
    void fileLockedWhileWritten();
    void failingDevice_data();
    void failingDevice();

  private:
    QTemporaryDir dir_;
};

void TestExportFailures::cannotCreate_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing directory") << dir_.filePath("no-such-folder/out.xls");
    QDir(dir_.path()).mkdir("a-folder");
    QTest::newRow("a folder of that name") << dir_.filePath("a-folder");
}

void TestExportFailures::cannotCreate() {
    QFETCH(QString, path);
    ProbeResultSet rs = numbered(8);
    rs.moveTo(5);
    const int descriptors = testsupport::openDescriptorCount();
    QCOMPARE(exportFailure(path, rs), "不能创建文件 " + path);
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    QCOMPARE(rs.position(), std::size_t(5));
    QVERIFY(!rs.controlsDisabled());
    QCOMPARE(rs.readsWhileShown, 0);
}

void TestExportFailures::nameUsedExactlyAsPassed() {
    const QString path = dir_.filePath(" 名单.xls ");
    ProbeResultSet rs = numbered(1);
    QCOMPARE(exportFailure(path, rs), QString());
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(dir_.filePath("名单.xls")));
}

void TestExportFailures::shortWrite() {
    const QString full = dir_.filePath("full.xls");
    const QString cut = dir_.filePath("cut.xls");
    ProbeResultSet rs = numbered(50);
    QCOMPARE(exportFailure(full, rs), QString());
    const QByteArray complete = testsupport::readWholeFile(full);
    constexpr rlim_t kLimit = 100;  // falls inside the head of the sixth data cell
    QVERIFY(complete.size() > int(kLimit) + 4);

    int channel[2];
    QCOMPARE(::pipe(channel), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int before = testsupport::openDescriptorCount();
        const std::string error = exportFailure(cut, rs).toStdString();
        const int after = testsupport::openDescriptorCount();
        const std::string report = error + "|" + std::to_string(after - before) + "|" +
                                   (rs.controlsDisabled() ? "suspended" : "resumed") + "|" +
                                   std::to_string(rs.position());
        const bool sent =
            ::write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, int(n));
    ::close(channel[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The error, no descriptor left open, notifications resumed, on the row being written.
    QCOMPARE(QString::fromUtf8(report), QString("写流出错|0|resumed|5"));
    // Everything written so far, the cut head included, and no EOF.
    const QByteArray written = testsupport::readWholeFile(cut);
    QCOMPARE(written.size(), int(kLimit));
    QCOMPARE(written.toHex(), complete.left(int(kLimit)).toHex());
}

void TestExportFailures::fixedBinaryFailsOnFirstDataRow_data() {
    QTest::addColumn<Value>("binary");
    QTest::newRow("NULL") << Value();
    QTest::newRow("bytes") << Value::bytes("\x01\x02\x03\x04");
}

void TestExportFailures::fixedBinaryFailsOnFirstDataRow() {
    QFETCH(Value, binary);
    const QString path = dir_.filePath("binary.xls");
    ProbeResultSet rs({column("号", DataType::Integer), column("密钥", DataType::Bytes)},
                      {{Value::integer(7), binary}, {Value::integer(8), binary}});
    rs.moveTo(1);
    const int descriptors = testsupport::openDescriptorCount();
    QCOMPARE(exportFailure(path, rs), QString("无法将字段 '密钥' 作为 Integer 类型存取"));
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    const auto records = testsupport::splitRecords(testsupport::readWholeFile(path));
    QCOMPARE(records.size(), 1 + 2 + 1);  // BOF, the heading, the first cell of row 1; no EOF
    QCOMPARE(int(records.last().type), 0x027E);
    QCOMPARE(testsupport::rkInteger(records.last().payload), 7);
    QCOMPARE(rs.position(), std::size_t(0));
    QVERIFY(!rs.controlsDisabled());
}

void TestExportFailures::existingFileReplaced() {
    const QString path = dir_.filePath("old.xls");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
    }
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));  // read-only: replaced anyway
    ProbeResultSet rs = numbered(2);
    QCOMPARE(exportFailure(path, rs), QString());
    const QByteArray bytes = testsupport::readWholeFile(path);
    QCOMPARE(bytes.size(), 12 + 14 + 2 * 14 + 4);
    QVERIFY(bytes.startsWith(QByteArray::fromHex("0908080000001000")));
    struct stat st {};
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
}

void TestExportFailures::fileLockedWhileWritten() {
    const QString path = dir_.filePath("locked.xls");
    LockProbe rs(path);
    QCOMPARE(exportFailure(path, rs), QString());
    QVERIFY(rs.tried);
    QCOMPARE(rs.lockResult, -1);  // another holder cannot lock it while the export runs
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);  // and can once it is closed
    ::close(fd);
}

void TestExportFailures::failingDevice_data() {
    QTest::addColumn<int>("failOnWrite");
    QTest::addColumn<int>("suspensions");  // of notifications during the run
    QTest::addColumn<int>("position");
    // Writes: 1 BOF, 2-3 heading, then two per data cell.
    QTest::newRow("BOF") << 1 << 0 << 2;
    QTest::newRow("heading payload") << 3 << 0 << 2;
    QTest::newRow("first data head") << 4 << 1 << 0;
    QTest::newRow("second row payload") << 7 << 1 << 1;
    QTest::newRow("third row head") << 8 << 1 << 2;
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
        worksheet::exportToDevice(device, true, rs);
        QFAIL("the failing write went unnoticed");
    } catch (const worksheet::WorksheetError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("写流出错"));
    }
    QCOMPARE(device.writes.size(), failOnWrite - 1);
    QCOMPARE(device.closes, 1);
    QCOMPARE(rs.disables, suspensions);
    QCOMPARE(rs.enables, 1);  // resumed once, also before anything was suspended
    QVERIFY(!rs.controlsDisabled());
    QCOMPARE(int(rs.position()), position);
}

QTEST_GUILESS_MAIN(TestExportFailures)
#include "tst_exportfailures.moc"
