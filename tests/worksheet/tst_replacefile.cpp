// How an export replaces an old file of the chosen name: the rows go into a hidden new file of
// the same folder, which takes the name in one rename once complete; until then the old file is
// untouched and both are locked against others.
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <utility>

#include "resultset/Cp936.h"
#include "worksheet/ExportToWorksheet.h"
#include "support/FileSnapshot.h"
#include "support/ProbeResultSet.h"
#include "support/Files.h"
#include "support/RecordLockHolder.h"

using data::values::Value;
using resultset::DataType;
using testsupport::FileSnapshot;
using testsupport::ProbeResultSet;

namespace {

// The exact bytes of the export of `rows` integer rows with the heading "n".
QByteArray expectedBytes(int rows) {
    QByteArray bytes = QByteArray::fromHex(
        "090808000000100000000000"
        "0402090000000000000001006e");
    for (int r = 0; r < rows; ++r) {
        bytes += QByteArray::fromHex("7e020a00") + char(r + 1) + QByteArray(1, '\0') +
                 QByteArray(4, '\0');
        const quint32 rk = (quint32(r) << 2) | 2u;
        for (int i = 0; i < 4; ++i) bytes += char((rk >> (8 * i)) & 0xFF);
    }
    return bytes + QByteArray::fromHex("0a000000");
}

ProbeResultSet numbered(int rows) {
    std::vector<data::values::MemoryResultSet::Row> data(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) data[std::size_t(i)] = {Value::integer(i)};
    return ProbeResultSet({{"n", DataType::Integer}}, std::move(data));
}

QString exportFailure(const QString& path, resultset::ResultSet& resultSet) {
    try {
        worksheet::ExportToWorksheet(QFile::encodeName(path).toStdString(),
                                     worksheet::ExportOptions{}, resultSet);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Whether another holder could lock the file `path` right now.
bool lockable(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

// A result set that, when its first value is read, looks at the folder being written to.
class FolderProbe : public ProbeResultSet {
  public:
    FolderProbe(QString folder, QString name)
        : ProbeResultSet({{"n", DataType::Integer}}, {{Value::integer(0)}}),
          folder_(std::move(folder)),
          name_(std::move(name)) {}

    mutable bool looked = false;
    mutable QStringList entries;
    mutable FileSnapshot chosen;     // the file under the chosen name
    mutable QByteArray hiddenBytes;  // the new file so far
    mutable bool chosenLockable = true;
    mutable bool hiddenLockable = true;

    // Every value goes through valueAsInteger below.
    bool readsWholeRows() const override { return false; }
    std::int32_t valueAsInteger(int column) const override {
        if (!looked) {
            looked = true;
            entries = testsupport::folderEntries(folder_);
            chosen = testsupport::snapshotOf(folder_ + "/" + name_);
            chosenLockable = lockable(folder_ + "/" + name_);
            for (const QString& entry : entries) {
                if (entry == name_) continue;
                hiddenBytes = testsupport::readWholeFile(folder_ + "/" + entry);
                hiddenLockable = lockable(folder_ + "/" + entry);
            }
        }
        return ProbeResultSet::valueAsInteger(column);
    }

  private:
    QString folder_;
    QString name_;
};

// A result set that runs `whileWritten` when its first value is read, in the middle of the run.
class MidRunHook : public ProbeResultSet {
  public:
    explicit MidRunHook(std::function<void()> whileWritten)
        : ProbeResultSet({{"n", DataType::Integer}}, {{Value::integer(0)}}),
          whileWritten_(std::move(whileWritten)) {}
    // Every value goes through valueAsInteger below.
    bool readsWholeRows() const override { return false; }
    std::int32_t valueAsInteger(int column) const override {
        if (whileWritten_) std::exchange(whileWritten_, nullptr)();
        return ProbeResultSet::valueAsInteger(column);
    }

  private:
    mutable std::function<void()> whileWritten_;
};

// Rows read from the file `source`, which an export must never replace.
class ReadFrom : public ProbeResultSet {
  public:
    explicit ReadFrom(const QString& source)
        : ProbeResultSet({{"n", DataType::Integer}}, {{Value::integer(0)}}) {
        struct stat status {};
        if (::stat(QFile::encodeName(source).constData(), &status) == 0)
            identity_ = {static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
    }
    std::vector<resultset::FileIdentity> sourceFiles() const override { return {identity_}; }

  private:
    resultset::FileIdentity identity_;
};

}  // namespace

Q_DECLARE_METATYPE(std::function<bool(const QString&, QString&)>)

class TestReplaceFile : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void oldFileReplaced_data();
    void oldFileReplaced();
    void oldFileUntouchedWhileWritten();
    void lockedOldFileKept();
    void nameTakenWhileWritten();
    void linkKeptAndItsFileReplaced();
    void longAndRelativeNames();
    void oldFileRefused_data();
    void oldFileRefused();
    void signalRemovesTheHiddenFile();

  private:
    QString folder() const { return dir_.filePath("out"); }
    QString path(const QString& name = "list.xls") const { return folder() + "/" + name; }
    QTemporaryDir dir_;
};

void TestReplaceFile::init() {
    QDir(folder()).removeRecursively();
    QVERIFY(QDir(dir_.path()).mkdir("out"));
}

void TestReplaceFile::oldFileReplaced_data() {
    QTest::addColumn<int>("oldSize");  // -1: no old file
    QTest::addColumn<int>("oldMode");
    QTest::addColumn<int>("umask");
    QTest::newRow("no old file") << -1 << 0 << 022;
    QTest::newRow("larger old file") << 10000 << 0644 << 022;
    QTest::newRow("smaller old file") << 3 << 0644 << 022;
    QTest::newRow("old file for the owner only") << 100 << 0600 << 022;
    QTest::newRow("old file writable by the group, stricter umask") << 100 << 0664 << 027;
}

void TestReplaceFile::oldFileReplaced() {
    QFETCH(int, oldSize);
    QFETCH(int, oldMode);
    QFETCH(int, umask);
    QStringList expectedEntries{"list.xls"};
    qint64 oldInode = 0;
    if (oldSize >= 0) {
        QVERIFY(testsupport::writeWholeFile(path(), QByteArray(oldSize, 'o')));
        QCOMPARE(::chmod(QFile::encodeName(path()).constData(), mode_t(oldMode)), 0);
        // A second name of the old file shows that its bytes are never written to.
        QCOMPARE(::link(QFile::encodeName(path()).constData(),
                        QFile::encodeName(path("second.xls")).constData()),
                 0);
        expectedEntries << "second.xls";
        oldInode = testsupport::snapshotOf(path()).inode;
    }
    const mode_t previous = ::umask(mode_t(umask));
    ProbeResultSet rs = numbered(3);
    const QString error = exportFailure(path(), rs);
    ::umask(previous);
    QCOMPARE(error, QString());

    const FileSnapshot now = testsupport::snapshotOf(path());
    QCOMPARE(now.bytes.toHex(), expectedBytes(3).toHex());
    QCOMPARE(now.mode & 07777, 0666u & ~unsigned(umask));  // as any new file gets it
    QVERIFY(S_ISREG(now.mode));
    QCOMPARE(testsupport::folderEntries(folder()), expectedEntries);  // no hidden file left
    if (oldSize >= 0) {
        QVERIFY(now.inode != oldInode);  // a new file took the name
        QCOMPARE(testsupport::readWholeFile(path("second.xls")), QByteArray(oldSize, 'o'));
    }
    QVERIFY(lockable(path()));
}

void TestReplaceFile::oldFileUntouchedWhileWritten() {
    QVERIFY(testsupport::writeWholeFile(path(), "old worksheet"));
    const FileSnapshot old = testsupport::snapshotOf(path());
    FolderProbe rs(folder(), "list.xls");
    QCOMPARE(exportFailure(path(), rs), QString());
    QVERIFY(rs.looked);
    // While the rows were written: the old file under its name, as it was, locked; one hidden
    // new file beside it holding what was written so far, locked too.
    QCOMPARE(rs.entries.size(), 2);
    QVERIFY(rs.entries.contains("list.xls"));
    const QString hidden = rs.entries[0] == "list.xls" ? rs.entries[1] : rs.entries[0];
    QVERIFY2(hidden.startsWith(".list.xls."), qPrintable(hidden));
    QVERIFY(rs.chosen == old);
    QVERIFY(!rs.chosenLockable);
    QCOMPARE(rs.hiddenBytes.toHex(), expectedBytes(1).left(12 + 13).toHex());  // BOF, heading
    QVERIFY(!rs.hiddenLockable);
    // Afterwards: the new file alone, under the chosen name, free for others.
    QCOMPARE(testsupport::folderEntries(folder()), QStringList{"list.xls"});
    QCOMPARE(testsupport::readWholeFile(path()).toHex(), expectedBytes(1).toHex());
    QVERIFY(lockable(path()));
}

void TestReplaceFile::lockedOldFileKept() {
    QVERIFY(testsupport::writeWholeFile(path(), "old worksheet"));
    const FileSnapshot old = testsupport::snapshotOf(path());
    const int holder = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_SH | LOCK_NB), 0);  // another program reading it
    ProbeResultSet rs = numbered(2);
    rs.moveTo(1);
    QCOMPARE(exportFailure(path(), rs), "不能创建文件 " + path());
    QVERIFY(testsupport::snapshotOf(path()) == old);
    QCOMPARE(testsupport::folderEntries(folder()), QStringList{"list.xls"});
    QCOMPARE(rs.position(), std::size_t(1));
    ::close(holder);
    // Once it lets go, the file is replaced.
    QCOMPARE(exportFailure(path(), rs), QString());
    QCOMPARE(testsupport::readWholeFile(path()).toHex(), expectedBytes(2).toHex());
}

void TestReplaceFile::nameTakenWhileWritten() {
    // A folder of the chosen name appears while the rows are written: the complete new file
    // cannot take the name, and goes.
    MidRunHook rs([this] { QDir(folder()).mkpath("list.xls/inside"); });
    QCOMPARE(exportFailure(path(), rs), "不能创建文件 " + path());
    QCOMPARE(testsupport::folderEntries(folder()), QStringList{"list.xls"});
    QCOMPARE(testsupport::folderEntries(path()), QStringList{"inside"});
    QVERIFY(!rs.controlsDisabled());
}

void TestReplaceFile::linkKeptAndItsFileReplaced() {
    QVERIFY(QDir(folder()).mkdir("sub"));
    QVERIFY(testsupport::writeWholeFile(path("sub/real.xls"), "old worksheet"));
    QCOMPARE(::symlink("sub/real.xls", QFile::encodeName(path("link.xls")).constData()), 0);
    ProbeResultSet rs = numbered(2);
    QCOMPARE(exportFailure(path("link.xls"), rs), QString());
    QCOMPARE(QFileInfo(path("link.xls")).symLinkTarget(), path("sub/real.xls"));
    QCOMPARE(testsupport::readWholeFile(path("sub/real.xls")).toHex(), expectedBytes(2).toHex());
    QCOMPARE(testsupport::folderEntries(folder()), (QStringList{"link.xls", "sub"}));
    QCOMPARE(testsupport::folderEntries(path("sub")), QStringList{"real.xls"});
}

void TestReplaceFile::longAndRelativeNames() {
    // A name of 255 bytes, the most a folder entry holds: the hidden name is made shorter.
    QString longest;
    for (int i = 0; i < 83; ++i) longest += QStringLiteral("鸽");
    longest += QStringLiteral(".xlsx1");
    QCOMPARE(QFile::encodeName(longest).size(), 255);
    QVERIFY(testsupport::writeWholeFile(path(longest), "old"));
    ProbeResultSet rs = numbered(1);
    QCOMPARE(exportFailure(path(longest), rs), QString());
    QCOMPARE(testsupport::readWholeFile(path(longest)).toHex(), expectedBytes(1).toHex());
    QCOMPARE(testsupport::folderEntries(folder()), QStringList{longest});

    // A name without a folder is made in the current one.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder()));
    const QString error = exportFailure("here.xls", rs);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(error, QString());
    QCOMPARE(testsupport::readWholeFile(path("here.xls")).toHex(), expectedBytes(1).toHex());
    QCOMPARE(testsupport::folderEntries(folder()), (QStringList{"here.xls", longest}));
}

void TestReplaceFile::oldFileRefused_data() {
    QTest::addColumn<QString>("name");
    // Makes the case in the folder; false when it cannot be made here (the reason in `skip`).
    QTest::addColumn<std::function<bool(const QString& folder, QString& skip)>>("make");
    using Make = std::function<bool(const QString&, QString&)>;
    const auto link = [](const QString& target, const QString& at) {
        return ::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(at).constData()) == 0;
    };
    QTest::newRow("the rows' own file")
        << "source.mdb" << Make([](const QString&, QString&) { return true; });
    QTest::newRow("a hard link to the rows' file")
        << "hard.xls" << Make([](const QString& f, QString&) {
               return ::link(QFile::encodeName(f + "/source.mdb").constData(),
                             QFile::encodeName(f + "/hard.xls").constData()) == 0;
           });
    QTest::newRow("a link to the rows' file")
        << "link.xls"
        << Make([link](const QString& f, QString&) { return link("source.mdb", f + "/link.xls"); });
    QTest::newRow("a link to nowhere") << "link.xls" << Make([link](const QString& f, QString&) {
        return link("nowhere.xls", f + "/link.xls");
    });
    QTest::newRow("a loop of links") << "link.xls" << Make([link](const QString& f, QString&) {
        return link("other.xls", f + "/link.xls") && link("link.xls", f + "/other.xls");
    });
    QTest::newRow("an office lock file beside it")
        << "list.xls" << Make([](const QString& f, QString&) {
               return testsupport::writeWholeFile(f + "/.~lock.list.xls#", ",secretary,pc,;");
           });
    QTest::newRow("a link planted in a sticky folder")
        << "shared/r.xls" << Make([link](const QString& f, QString& skip) {
               if (::geteuid() != 0) {
                   skip = "not root: no link of another user can be planted";
                   return false;
               }
               const QByteArray shared = QFile::encodeName(f + "/shared");
               return ::mkdir(shared.constData(), 0777) == 0 &&
                      ::chmod(shared.constData(), 01777) == 0 &&
                      link("../list.xls", f + "/shared/r.xls") &&
                      ::lchown(QFile::encodeName(f + "/shared/r.xls").constData(), 65534,
                               gid_t(-1)) == 0;
           });
}

// An old file that must not be replaced is refused before anything is written, and stays.
void TestReplaceFile::oldFileRefused() {
    QFETCH(QString, name);
    QFETCH(std::function<bool(const QString&, QString&)>, make);
    QVERIFY(testsupport::writeWholeFile(path(), "old worksheet"));
    QVERIFY(testsupport::writeWholeFile(path("source.mdb"), "the database"));
    QString skip;
    if (!make(folder(), skip)) {
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        QFAIL("the case could not be made");
    }
    const QStringList before = testsupport::folderEntries(folder());
    ReadFrom rs(path("source.mdb"));
    QCOMPARE(exportFailure(path(name), rs), "不能创建文件 " + path(name));
    QCOMPARE(testsupport::readWholeFile(path()), QByteArray("old worksheet"));
    QCOMPARE(testsupport::readWholeFile(path("source.mdb")), QByteArray("the database"));
    QCOMPARE(testsupport::folderEntries(folder()), before);
    QVERIFY(!rs.controlsDisabled());
}

// A signal that ends the program while the new file is hidden removes it first; the program
// then ends by that signal. Another process holding a record lock keeps the old file.
void TestReplaceFile::signalRemovesTheHiddenFile() {
    QVERIFY(testsupport::writeWholeFile(path(), "old worksheet"));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(signal, SIG_DFL);
            MidRunHook rs([signal] { ::raise(signal); });
            exportFailure(path(), rs);
            ::_exit(0);  // not reached: the signal ends the child
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(testsupport::folderEntries(folder()), QStringList{"list.xls"});
        QCOMPARE(testsupport::readWholeFile(path()), QByteArray("old worksheet"));
    }
    {
        testsupport::RecordLockHolder lock(path());
        QVERIFY(lock.locked());
        ProbeResultSet rs = numbered(1);
        QCOMPARE(exportFailure(path(), rs), "不能创建文件 " + path());
        QCOMPARE(testsupport::readWholeFile(path()), QByteArray("old worksheet"));
    }
    ProbeResultSet rs = numbered(1);
    QCOMPARE(exportFailure(path(), rs), QString());
}

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "tst_replacefile.moc"
