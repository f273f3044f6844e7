// Where the connection finds a Windows path: the Wine prefix, its C: drive, and components
// matched without regard to case; nothing is ever created.
#include <QtTest>

#include <cstdlib>

#include "data/connection/WinePath.h"

using namespace data;
using namespace data::connection;

// Checks resolveWindowsPath and winePrefix against directory trees built in temporary folders.
// initTestCase fills one tree under prefix_, which the table of paths, the environment slot and
// changesNothing share and only read. The slots about dosdevices build a prefix of their own,
// because a drive link in the shared tree would change what the other slots expect. Results are
// compared as text, so an expected path may well name a file that does not exist.
class TestConnectionPath : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void underDriveC_data();
    void underDriveC();
    void dosdevicesComesFirst();
    void danglingDosdevicesFallsBackToDriveC();
    void otherDriveLetters();
    void prefixFromEnvironment();
    void changesNothing();

  private:
    QTemporaryDir prefix_;
    QString root() const { return prefix_.path(); }
};

namespace {

// Creates the missing parent folders and then an empty file, since only names matter to the
// lookup.
void makeFile(const QString& path) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Every path below `dir`, with its size and modification time.
QStringList snapshot(const QString& dir) {
    QStringList out;
    // Hidden brings in dot files, and System brings in broken links and special files, so a stray
    // entry of those kinds would show up in the comparison too.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // The time in milliseconds reveals a file rewritten with the same size.
        out << fi.filePath() + " " + QString::number(fi.size()) + " " +
                   QString::number(fi.lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator promises no order, so two listings are comparable only once sorted.
    out.sort();
    return out;
}

}  // namespace

void TestConnectionPath::initTestCase() {
    QVERIFY(prefix_.isValid());
    makeFile(root() + "/drive_c/Program Files/Zelt/Data/Rova.mdb");
    // Three folders differ only in case, each with its own file, which lets the rows tell an exact
    // match from an ambiguous one. This needs a case-sensitive file system.
    makeFile(root() + "/drive_c/Twins/data/x.mdb");
    makeFile(root() + "/drive_c/Twins/Data/y.mdb");
    makeFile(root() + "/drive_c/Twins/DaTa/z.mdb");
    makeFile(root() + "/drive_c/赛鸽/Café/数据.mdb");
}

void TestConnectionPath::underDriveC_data() {
    QTest::addColumn<QString>("windowsPath");
    QTest::addColumn<QString>("expected");  // below the prefix when relative
    QTest::newRow("built-in path, every component in another case")
        << "c:\\program files\\zelt\\data\\rova.mdb"
        << "drive_c/Program Files/Zelt/Data/Rova.mdb";
    QTest::newRow("upper-case drive and names") << "C:\\PROGRAM FILES\\ZELT\\DATA\\ROVA.MDB"
                                                << "drive_c/Program Files/Zelt/Data/Rova.mdb";
    QTest::newRow("exact names") << "c:\\Program Files\\Zelt\\Data\\Rova.mdb"
                                 << "drive_c/Program Files/Zelt/Data/Rova.mdb";
    QTest::newRow("forward slashes and doubled separators")
        << "c:/program files//zelt\\data\\\\rova.mdb"
        << "drive_c/Program Files/Zelt/Data/Rova.mdb";
    // The path goes into Zelt, back out through the two dots and into Zelt again, so what remains
    // is the plain path with the names as they are on disk.
    QTest::newRow("dot and dot-dot") << "c:\\program files\\.\\zelt\\..\\zelt\\data\\rova.mdb"
                                     << "drive_c/Program Files/Zelt/Data/Rova.mdb";
    QTest::newRow("exact match wins over other cases") << "c:\\twins\\Data\\y.mdb"
                                                       << "drive_c/Twins/Data/y.mdb";
    QTest::newRow("exact match wins, lower case") << "c:\\twins\\data\\x.mdb"
                                                  << "drive_c/Twins/data/x.mdb";
    // DATA fits data, Data and DaTa equally well, so none is chosen. The component stays DATA and
    // x.mdb is appended, although Twins/data/x.mdb exists.
    QTest::newRow("several case matches and no exact one: kept as given")
        << "c:\\twins\\DATA\\x.mdb"
        << "drive_c/Twins/DATA/x.mdb";
    // Once "other" is not found there is nothing to match below it, so Data and Rova.mdb keep the
    // case of the input.
    QTest::newRow("missing component kept, rest as given")
        << "c:\\program files\\other\\Data\\Rova.mdb"
        << "drive_c/Program Files/other/Data/Rova.mdb";
    // Case folding goes beyond ASCII: É has to match é.
    QTest::newRow("non-ascii names") << "c:\\赛鸽\\CAFÉ\\数据.MDB"
                                     << "drive_c/赛鸽/Café/数据.mdb";
    QTest::newRow("drive root") << "c:\\"
                                << "drive_c";
    // A backslash is an ordinary character in a Unix file name, so it is not turned into a
    // separator here.
    QTest::newRow("absolute unix path as it is") << "/tmp/Some\\Name.mdb"
                                                 << "/tmp/Some\\Name.mdb";
    QTest::newRow("relative path as it is") << "data\\rova.mdb"
                                            << "data\\rova.mdb";
    QTest::newRow("network path as it is") << "\\\\server\\share\\rova.mdb"
                                           << "\\\\server\\share\\rova.mdb";
}

void TestConnectionPath::underDriveC() {
    QFETCH(QString, windowsPath);
    QFETCH(QString, expected);
    // A colon as second character marks a drive path, whose expected value is relative to the
    // prefix. The size is tested first so that the index stays in range.
    const bool drivePath = windowsPath.size() >= 2 && windowsPath[1] == ':';
    const QString want = drivePath ? root() + "/" + expected : expected;
    QCOMPARE(
        QString::fromStdString(resolveWindowsPath(windowsPath.toStdString(), root().toStdString())),
        want);
}

void TestConnectionPath::dosdevicesComesFirst() {
    QTemporaryDir p;
    makeFile(p.path() + "/drive_c/Program Files/Zelt/Data/Rova.mdb");
    makeFile(p.path() + "/elsewhere/PROGRAM FILES/zelt/data/rova.mdb");
    QVERIFY(QDir().mkpath(p.path() + "/dosdevices"));
    QVERIFY(QFile::link("../elsewhere", p.path() + "/dosdevices/c:"));
    // Both trees hold a match, and the link wins. The result keeps dosdevices/c: in the path
    // instead of the folder it points to, and the names below it are matched through the link.
    QCOMPARE(QString::fromStdString(resolveWindowsPath("c:\\program files\\zelt\\data\\rova.mdb",
                                                       p.path().toStdString())),
             p.path() + "/dosdevices/c:/PROGRAM FILES/zelt/data/rova.mdb");
}

void TestConnectionPath::danglingDosdevicesFallsBackToDriveC() {
    QTemporaryDir p;
    makeFile(p.path() + "/drive_c/Program Files/Zelt/Data/Rova.mdb");
    QVERIFY(QDir().mkpath(p.path() + "/dosdevices"));
    // The link itself exists but its target does not, so testing for the link alone would not be
    // enough to choose it.
    QVERIFY(QFile::link("../nowhere", p.path() + "/dosdevices/c:"));
    QCOMPARE(QString::fromStdString(resolveWindowsPath("c:\\program files\\zelt\\data\\rova.mdb",
                                                       p.path().toStdString())),
             p.path() + "/drive_c/Program Files/Zelt/Data/Rova.mdb");
}

void TestConnectionPath::otherDriveLetters() {
    QTemporaryDir p;
    makeFile(p.path() + "/d-drive/Race/Rova.mdb");
    makeFile(p.path() + "/drive_c/Race/Rova.mdb");
    QVERIFY(QDir().mkpath(p.path() + "/dosdevices"));
    QVERIFY(QFile::link("../d-drive", p.path() + "/dosdevices/d:"));
    // The drive letter is lowered to find the link d:, and the names behind it are matched as on
    // C:.
    QCOMPARE(
        QString::fromStdString(resolveWindowsPath("D:\\race\\rova.mdb", p.path().toStdString())),
        p.path() + "/dosdevices/d:/Race/Rova.mdb");
    // A drive Wine does not know is not looked for on C:.
    QCOMPARE(
        QString::fromStdString(resolveWindowsPath("e:\\race\\rova.mdb", p.path().toStdString())),
        p.path() + "/dosdevices/e:/race/rova.mdb");
}

void TestConnectionPath::prefixFromEnvironment() {
    // Both variables are saved first because the checks below overwrite them for the whole
    // process.
    const QByteArray oldPrefix = qgetenv("WINEPREFIX");
    const QByteArray oldHome = qgetenv("HOME");
    const bool hadPrefix = qEnvironmentVariableIsSet("WINEPREFIX");

    qputenv("WINEPREFIX", root().toLocal8Bit());
    QCOMPARE(QString::fromStdString(winePrefix()), root());
    // Without a second argument the prefix comes from the environment.
    QCOMPARE(QString::fromStdString(resolveWindowsPath("c:\\program files\\zelt\\data\\rova.mdb")),
             root() + "/drive_c/Program Files/Zelt/Data/Rova.mdb");

    QTemporaryDir home;
    // A temporary home makes the default prefix predictable and keeps the real home folder out of
    // the test.
    qputenv("HOME", home.path().toLocal8Bit());
    // An empty WINEPREFIX counts as not set, so it gives the same default as the unset one below.
    qputenv("WINEPREFIX", "");
    QCOMPARE(QString::fromStdString(winePrefix()), home.path() + "/.wine");
    qunsetenv("WINEPREFIX");
    QCOMPARE(QString::fromStdString(winePrefix()), home.path() + "/.wine");
    // The .wine folder does not exist in this home, yet the path is still composed under drive_c.
    QCOMPARE(QString::fromStdString(resolveWindowsPath("c:\\x.mdb")),
             home.path() + "/.wine/drive_c/x.mdb");

    // If the variable was not set at the start, the unset above has already restored that state.
    if (hadPrefix) qputenv("WINEPREFIX", oldPrefix);
    qputenv("HOME", oldHome);
}

void TestConnectionPath::changesNothing() {
    const QStringList before = snapshot(root());
    // One path that is found, one with missing folders, one that is ambiguous and one on an
    // unknown drive.
    const char* const paths[] = {
        "c:\\program files\\zelt\\data\\rova.mdb",
        "c:\\new\\folder\\file.mdb",
        "c:\\twins\\DATA\\x.mdb",
        "q:\\x.mdb",
    };
    for (const char* p : paths) resolveWindowsPath(p, root().toStdString());
    QCOMPARE(snapshot(root()), before);

    // A prefix that does not exist must not be created by looking something up in it.
    const QString absent = root() + "/absent-prefix";
    resolveWindowsPath("c:\\program files\\x.mdb", absent.toStdString());
    QVERIFY(!QFileInfo::exists(absent));
}

QTEST_GUILESS_MAIN(TestConnectionPath)
#include "tst_connectionpath.moc"
