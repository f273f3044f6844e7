// The xlsx and csv exports meet the faults of an output file as the worksheet does: a read-only
// or locked old file, a missing folder, a name that is a folder, a full disk, a value beyond the
// format's limits. Each gives its message, keeps the old file as it was, leaves nothing of the
// new one behind, closes what it opened and returns the result set to its row. An xlsx writer
// whose code cannot be had touches nothing, and csv does not need it. An xlsx writer that cannot
// start lets go of all it had made by then.
#include <QtTest>

#include <stdexcept>

#include <dlfcn.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "resultset/Cp936.h"
#include "support/Files.h"
#include "support/ProbeResultSet.h"
#include "worksheet/ExportFile.h"
#include "worksheet/WorksheetError.h"
#include "worksheet/XlsxFile.h"
#include "worksheet/XlsxFileLoader.h"

using data::values::Value;
using resultset::DataType;
using testsupport::ProbeResultSet;

namespace {

// The export of the file format named `format`, through the one choice of a writer by format.
void exportAs(const QString& format, const QString& path, resultset::ResultSet& resultSet) {
    worksheet::ExportOptions options;
    options.format =
        format == "xlsx" ? worksheet::OutputFormat::Xlsx : worksheet::OutputFormat::Csv;
    worksheet::exportToFile(QFile::encodeName(path).toStdString(), options, resultSet);
}
// `rows` rows of a number and a text of `textLength` characters.
ProbeResultSet rowsOf(int rows, int textLength) {
    std::vector<data::values::MemoryResultSet::Row> data(static_cast<std::size_t>(rows));
    const std::string text(static_cast<std::size_t>(textLength), 'x');
    for (int i = 0; i < rows; ++i) data[std::size_t(i)] = {Value::integer(i), Value::text(text)};
    return ProbeResultSet({{"n", DataType::Integer}, {resultset::toCp936("备注"), DataType::Memo}},
                          std::move(data));
}

// A file-size limit for this process, with the signal that would end it ignored.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

// The xlsx writer that the program's module would give, missing.
worksheet::XlsxFileMaker missingWriter() { throw std::runtime_error("组件缺失"); }

// Set, libxlsxwriter has no room for a cell format of a workbook that has its sheet (as when memory
// runs out after the sheet's temporary file was made).
bool noRoomForFormats = false;

}  // namespace

// libxlsxwriter's own, unless a case takes the room for formats away.
extern "C" lxw_format* workbook_add_format(lxw_workbook* workbook) {
    using Real = lxw_format* (*)(lxw_workbook*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "workbook_add_format"));
    return noRoomForFormats && workbook->num_worksheets > 0 ? nullptr : real(workbook);
}

class TestTypedExport : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { worksheet::setXlsxFileLoader(&worksheet::linkedXlsxFile); }
    void cleanup() { worksheet::setXlsxFileLoader(&worksheet::linkedXlsxFile); }
    void faults_data();
    void faults();
    void writerMissing_data();
    void writerMissing();
    void writerCannotStart();
    void rowsFileClosed_data();
    void rowsFileClosed();
};

void TestTypedExport::faults_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<QString>("message");  // "" when the export succeeds, "*" for any message
    auto row = [](const QString& format, const char* name, const QString& fault, int rows,
                  int textLength, const QString& message) {
        QTest::newRow(qPrintable(format + ": " + name))
            << format << fault << rows << textLength << message;
    };
    const QString refused = "不能创建文件 %1";
    for (const QString format : {"xlsx", "csv"}) {
        row(format, "no fault, the old file replaced", "", 3, 5, "");
        row(format, "read-only old file", "read-only", 3, 5, refused);
        row(format, "old file locked by another program", "locked", 3, 5, refused);
        row(format, "missing folder", "missing folder", 3, 5, refused);
        row(format, "name is a folder", "folder", 3, 5, refused);
        row(format, "full disk", "full disk", 2000, 100, "*");
    }
    row("xlsx", "text beyond 32767 characters", "", 2, 32768,
        "字段 '备注' 的文本超过 32767 个字符,无法写入 xlsx 工作表");
    row("csv", "text beyond 32767 characters is written whole", "", 2, 32768, "");
    row("xlsx", "1,048,575 rows and the heading fill the sheet", "", 1048575, 0, "");
    row("xlsx", "one row more does not fit", "", 1048576, 0,
        "数据行数超过工作表上限 1048576 行,无法导出");
}

void TestTypedExport::faults() {
    QFETCH(QString, format);
    QFETCH(QString, fault);
    QFETCH(int, rows);
    QFETCH(int, textLength);
    QFETCH(QString, message);
    const QString refused = "不能创建文件 %1";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath("名单." + format);
    const bool hasOldFile = fault != "missing folder" && fault != "folder";
    if (hasOldFile) QVERIFY(testsupport::writeWholeFile(path, "old"));
    if (fault == "missing folder") path = dir.filePath("无此文件夹/名单." + format);
    if (fault == "folder") QVERIFY(QDir(dir.path()).mkdir("名单." + format));
    if (fault == "read-only") QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    const int descriptors = testsupport::openDescriptorCount();
    int lockHolder = -1;
    if (fault == "locked") {
        lockHolder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(lockHolder >= 0 && ::flock(lockHolder, LOCK_EX | LOCK_NB) == 0);
    }
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ProbeResultSet resultSet = rowsOf(rows, textLength);
    resultSet.moveTo(1);

    QString got;
    {
        std::optional<FileSizeLimit> limit;
        if (fault == "full disk") limit.emplace(20000);
        try {
            exportAs(format, path, resultSet);
        } catch (const std::exception& e) {
            got = QString::fromUtf8(e.what());
        }
    }
    if (lockHolder >= 0) ::close(lockHolder);

    if (message == "*") QVERIFY2(!got.isEmpty(), "the fault was not reported");
    if (!got.isEmpty())
        qInfo("%s", qPrintable(got));
    else
        QCOMPARE(got, message.contains("%1") ? message.arg(path) : message);
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    // Back on its row unless the run failed midway, which leaves it on the row being written.
    if (message.isEmpty() || message == refused || message.startsWith("数据行数"))
        QCOMPARE(resultSet.position(), std::size_t{1});
    QCOMPARE(resultSet.enables, resultSet.disables);
    QCOMPARE(resultSet.controlsDisabled(), false);
    const QStringList after =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(after, before);  // nothing left behind, nothing taken away
    if (!hasOldFile) return;
    const QByteArray content = testsupport::readWholeFile(path);
    if (!message.isEmpty()) {
        QCOMPARE(content, QByteArray("old"));
    } else {
        QVERIFY(content.startsWith(format == "xlsx" ? "PK" : "\xEF\xBB\xBF"));
    }
}

void TestTypedExport::writerMissing_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("installed");   // a loader that fails, or none at all
    QTest::addColumn<QString>("message");  // "" when the export succeeds
    QTest::newRow("xlsx: the loader cannot load it") << "xlsx" << true << "组件缺失";
    QTest::newRow("xlsx: no loader") << "xlsx" << false << "no xlsx writer was installed";
    QTest::newRow("csv does not ask for it") << "csv" << true << "";
}

void TestTypedExport::writerMissing() {
    QFETCH(QString, format);
    QFETCH(bool, installed);
    QFETCH(QString, message);
    worksheet::setXlsxFileLoader(installed ? &missingWriter : nullptr);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("名单." + format);
    QVERIFY(testsupport::writeWholeFile(path, "old"));
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ProbeResultSet resultSet = rowsOf(3, 5);
    resultSet.moveTo(1);
    QString got;
    try {
        exportAs(format, path, resultSet);
    } catch (const std::exception& e) {
        got = QString::fromUtf8(e.what());
    }
    QCOMPARE(got, message);
    QCOMPARE(resultSet.position(), std::size_t{1});
    QCOMPARE(resultSet.controlsDisabled(), false);
    const QStringList after =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(after, before);
    if (!message.isEmpty()) {
        // Refused before the result set or any file was touched.
        QCOMPARE(resultSet.disables, 0);
        QCOMPARE(testsupport::readWholeFile(path), QByteArray("old"));
    } else {
        QVERIFY(testsupport::readWholeFile(path).startsWith("\xEF\xBB\xBF"));
    }
}

void TestTypedExport::writerCannotStart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = QFile::encodeName(dir.filePath("名单.xlsx")).toStdString();
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const int descriptors = testsupport::openDescriptorCount();
    QString got;
    noRoomForFormats = true;
    try {
        worksheet::makeXlsxFile(path, folder, {{"日期", DataType::DateTime}}, "名单.xlsx");
    } catch (const worksheet::WorksheetError& e) {
        got = QString::fromUtf8(e.what());
    }
    noRoomForFormats = false;
    QCOMPARE(got, QString("内存不足,无法写出 xlsx 文件"));
    // Neither the sheet's temporary file nor anything else of the workbook is left open (the
    // sanitizer build finds its memory left, too).
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestTypedExport::rowsFileClosed_data() {
    QTest::addColumn<bool>("pathIsAFolder");
    QTest::addColumn<bool>("withCell");
    QTest::addColumn<QString>("message");  // "" when the workbook is written
    // The workbook's own file is opened by name only when it is written: there a folder is.
    QTest::newRow("the workbook's file cannot be made") << true << true << "不能创建文件 名单.xlsx";
    QTest::newRow("a sheet of one cell") << false << true << "";
    QTest::newRow("a sheet without a cell") << false << false << "";
}

// The sheet's rows go to a temporary file as they come: it is closed however the workbook's
// writing ends.
void TestTypedExport::rowsFileClosed() {
    QFETCH(bool, pathIsAFolder);
    QFETCH(bool, withCell);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (pathIsAFolder) QVERIFY(QDir(dir.path()).mkdir("名单.xlsx"));
    const std::string path = QFile::encodeName(dir.filePath("名单.xlsx")).toStdString();
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const int descriptors = testsupport::openDescriptorCount();
    QString got;
    try {
        const std::unique_ptr<worksheet::RowWriter> writer =
            worksheet::makeXlsxFile(path, folder, {{"日期", DataType::DateTime}}, "名单.xlsx");
        worksheet::TypedCell cell;  // empty: no cell of the sheet
        if (withCell) {
            cell.kind = worksheet::TypedCell::Kind::DateTime;
            cell.number = 40000.5;
        }
        writer->putCell(0, cell);
        writer->endRow();
        writer->finish();
    } catch (const worksheet::WorksheetError& e) {
        got = QString::fromUtf8(e.what());
    }
    QCOMPARE(got, message);
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    if (!pathIsAFolder)
        QVERIFY(testsupport::readWholeFile(dir.filePath("名单.xlsx")).startsWith("PK"));
}

QTEST_GUILESS_MAIN(TestTypedExport)
#include "tst_typedexport.moc"
