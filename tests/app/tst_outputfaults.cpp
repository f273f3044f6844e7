// Output faults met through the window: a missing folder, a folder the user may not write, a
// name that is a folder, a full disk, a read-only or locked old file. Each gives its message in
// the error box, keeps the old file as it was, leaves no part of a worksheet anywhere and does
// not touch the database; the window goes on working and the next export succeeds.
#include <QtTest>

#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QProcess>

#include "support/FileSnapshot.h"
#include "support/WindowTest.h"
#include "support/Files.h"
#include "support/WorksheetCells.h"

using testsupport::FileSnapshot;

namespace {

const QString exported = QStringLiteral("文件转存成功!");
constexpr int kOwners = 4;  // 鸽主资料

// For the length of one scope, files are opened as an unprivileged user would open them. The
// administrator, whom permission bits never stop, takes the file-system identity of "nobody";
// setfsuid() changes it for this thread alone, the one that runs the window.
class UnprivilegedFileAccess {
  public:
    UnprivilegedFileAccess() {
        if (::geteuid() != 0) return;
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        active_ = ::setfsuid(kNobody) == int(kNobody);
    }
    ~UnprivilegedFileAccess() {
        if (::geteuid() != 0) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;
    // Whether permission bits now hold for this thread.
    bool holds() const { return ::geteuid() != 0 || active_; }

  private:
    static constexpr uid_t kNobody = 65534;
    bool active_ = false;
};

// A file-size limit for this process, with the signal that would end it ignored.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, previous_.rlim_max};
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return set_; }

  private:
    rlimit previous_{};
    sighandler_t oldHandler_ = SIG_DFL;
    bool set_ = false;
};

// A small memory file system mounted on a folder while the scope lasts.
class SmallDisk {
  public:
    SmallDisk(const QString& folder, int bytes) : folder_(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool isMounted() const { return mounted_; }

  private:
    QByteArray folder_;
    bool mounted_ = false;
};

// The number of rows python3-xlrd reads in the worksheet `path`; -1 when it refuses the file.
int xlrdRows(const QString& path) {
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, xlrd\n"
                        "book = xlrd.open_workbook(sys.argv[1], encoding_override='cp936')\n"
                        "print(book.sheet_by_index(0).nrows)\n"),
         path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) return -1;
    bool ok = false;
    const int rows = python.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? rows : -1;
}

// Every file and folder under `folder`, as paths relative to it, with a snapshot of each file.
QMap<QString, FileSnapshot> tree(const QString& folder, const QString& under = QString()) {
    QMap<QString, FileSnapshot> all;
    for (const QString& entry : testsupport::folderEntries(folder + under)) {
        const QString relative = under + "/" + entry;
        FileSnapshot snapshot = testsupport::snapshotOf(folder + relative);
        if (S_ISDIR(snapshot.mode)) {
            snapshot.modifiedNs = 0;  // a folder's time follows what came and went in it
            all.insert(tree(folder, relative));
        }
        all.insert(relative, snapshot);
    }
    return all;
}

}  // namespace

class TestOutputFaults : public testsupport::WindowTest {
    Q_OBJECT

    // The output folder of the prefix.
    QString outFolder() const { return prefix().outputPath(QString()).chopped(1); }

    // Exports the owners to a fresh name and checks the result with a real reader.
    void nextExportSucceeds(const QString& name) {
        const int boxes = int(dialogs().boxes.size());
        const QString file = chooseFile(prefix().outputPath(name));
        clickExport();
        QCOMPARE(dialogs().boxes.size(), boxes + 1);
        QCOMPARE(dialogs().texts().last(), exported);
        const testsupport::WorksheetCells sheet = testsupport::readWorksheetCells(file);
        QVERIFY(sheet.readable && sheet.startsWithBof && sheet.endsWithEof);
        QVERIFY(sheet.rows.size() > 1);
        QCOMPARE(xlrdRows(file), int(sheet.rows.size()));
    }

    // Checks the one error box of a failed export, and that every control still answers.
    void checkErrorBoxAndWindow(const QString& message) {
        QCOMPARE(dialogs().boxes.size(), 1);
        const testsupport::ScriptedDialogs::Box box = dialogs().boxes.first();
        QVERIFY(box.error);
        QCOMPARE(box.text, message + QStringLiteral("."));
        QCOMPARE(box.owner.data(), form());
        QVERIFY(!form_.isNull() && form()->isVisible());
        for (const char* name :
             {"RadioGroup1", "r1", "p1", "Edit1", "SpeedButton1", "Button1", "Button5"}) {
            QWidget* widget = control<QWidget>(name);
            QVERIFY(widget && widget->isVisible() && widget->isEnabled());
        }
        QVERIFY(!QApplication::overrideCursor());
    }

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("name");  // the name chosen, without ".xls", under out/
        QTest::addColumn<QString>("message");
        const QString cannotCreate = QStringLiteral("不能创建文件 %1");
        const QString writeFailed = QStringLiteral("写流出错");
        auto add = [](const char* row, const char* fault, const char* name, const QString& text) {
            QTest::newRow(row) << QString(fault) << QString(name) << text;
        };
        add("missing folder", "missing folder", "no such folder/list", cannotCreate);
        add("folder without write permission, old file", "locked folder", "locked/list",
            cannotCreate);
        add("folder without write permission, no old file", "locked folder", "locked/new",
            cannotCreate);
        add("name that is a folder", "folder", "list", cannotCreate);
        add("full disk: file-size limit", "size limit", "list", writeFailed);
        add("full disk: small file system", "small disk", "small/list", writeFailed);
        add("read-only old file", "read-only", "list", cannotCreate);
        add("old file locked by another program", "locked file", "list", cannotCreate);
    }

    void faults() {
        QFETCH(QString, fault);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QVERIFY(openClubWindow());
        choose(kOwners, 0, 0);
        const QString file = prefix().outputPath(name + QStringLiteral(".xls"));
        const QByteArray oldBytes("the old worksheet");

        // The fault, and an old file of the chosen name where there can be one.
        std::unique_ptr<SmallDisk> disk;
        if (fault == "locked folder") {
            // The prefix and its output folder may be passed through; the folder is read-only.
            QVERIFY(QFile::setPermissions(QFileInfo(outFolder()).path(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ExeOther));
            QCOMPARE(::chmod(QFile::encodeName(outFolder()).constData(), 0755), 0);
            QVERIFY(QDir(outFolder()).mkdir("locked"));
            if (name.endsWith("list")) QVERIFY(testsupport::writeWholeFile(file, oldBytes));
            QCOMPARE(::chmod(QFile::encodeName(outFolder() + "/locked").constData(), 0555), 0);
        } else if (fault == "folder") {
            QVERIFY(QDir(outFolder()).mkpath("list.xls/inside"));
        } else if (fault == "small disk") {
            // Room for the old file and one more page, less than the export needs.
            QVERIFY(QDir(outFolder()).mkdir("small"));
            disk = std::make_unique<SmallDisk>(outFolder() + "/small", 2 * 4096);
            if (!disk->isMounted()) QSKIP("a memory file system cannot be mounted here");
            QVERIFY(testsupport::writeWholeFile(file, QByteArray(4096, 'o')));
        } else if (fault != "missing folder") {
            QVERIFY(testsupport::writeWholeFile(file, oldBytes));
        }
        if (fault == "read-only")
            QVERIFY(QFile::setPermissions(
                file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        int holder = -1;
        if (fault == "locked file") {
            holder = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(holder >= 0);
            QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        const QMap<QString, FileSnapshot> before = tree(outFolder());
        QCOMPARE(chooseFile(prefix().outputPath(name)), file);

        {
            std::unique_ptr<UnprivilegedFileAccess> unprivileged;
            std::unique_ptr<FileSizeLimit> limit;
            if (fault == "locked folder") {
                unprivileged = std::make_unique<UnprivilegedFileAccess>();
                QVERIFY2(unprivileged->holds(), "cannot check files as an unprivileged user");
            }
            if (fault == "size limit") {
                limit = std::make_unique<FileSizeLimit>(300);
                QVERIFY(limit->isSet());
            }
            clickExport();
        }
        if (holder >= 0) ::close(holder);

        checkErrorBoxAndWindow(message.contains("%1") ? message.arg(file) : message);
        // The old file exactly as it was, and nothing new, whole or in part, anywhere.
        const QMap<QString, FileSnapshot> after = tree(outFolder());
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(prefix().databaseUnchanged());
        disk.reset();

        nextExportSucceeds(QStringLiteral("good"));
        QVERIFY(prefix().databaseUnchanged());
    }

    void sameNameWorksOnceTheFaultIsGone() {
        QVERIFY(openClubWindow());
        choose(kOwners, 0, 0);
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("list")));
        QVERIFY(testsupport::writeWholeFile(file, "the old worksheet"));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{QStringLiteral("不能创建文件 ") + file + "."});
        QCOMPARE(testsupport::readWholeFile(file), QByteArray("the old worksheet"));

        // Writable again: the same name now takes the new worksheet in place of the old one.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        clickExport();
        QCOMPARE(dialogs().texts().last(), exported);
        const testsupport::WorksheetCells sheet = testsupport::readWorksheetCells(file);
        QVERIFY(sheet.readable && sheet.endsWithEof);
        QCOMPARE(xlrdRows(file), int(sheet.rows.size()));
        QCOMPARE(testsupport::folderEntries(outFolder()), QStringList{"list.xls"});
    }
};

QTEST_MAIN(TestOutputFaults)
#include "tst_outputfaults.moc"
