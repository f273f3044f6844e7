// Files that are not whole Jet 4.0 databases: a clear error every time, never a crash or a
// hang, never a silently short table; and reading leaves every file as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "data/errors/DataError.h"
#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetDatabase.h"
#include "support/Files.h"
#include "support/Dump.h"
#include "support/FixturePasswords.h"
#include "support/JetBytes.h"
#include "support/TableRows.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;
using data::errors::ErrorCode;

Q_DECLARE_METATYPE(data::errors::ErrorCode)

namespace {

// What opening and reading every table, every column, gave.
struct Outcome {
    bool failed = false;
    ErrorCode code = ErrorCode::CannotOpenDatabase;
    QString message;
    std::size_t tables = 0;
    std::size_t rows = 0;
};

// Opens `path` and reads it whole; a file there must be left as it was.
Outcome openAndReadAll(const QString& path, const std::string& password) {
    UnchangedFixtures files;
    if (QFileInfo(path).isFile()) files.watch(path);
    Outcome o;
    try {
        auto db = data::jet::openJetDatabase(path.toStdString(), password);
        for (const std::string& name : db->tableNames()) {
            const data::values::TableDef* def = db->findTable(name);
            if (def == nullptr) continue;
            ++o.tables;
            o.rows += readAllRows(*db, *def).size();
        }
    } catch (const data::errors::DataError& e) {
        o.failed = true;
        o.code = e.code();
        o.message = QString::fromUtf8(e.what());
    }
    return o;
}

// The rows of every table of a dump.
std::size_t dumpRows(const QString& dump) {
    std::size_t rows = 0;
    for (const auto& entry : fixtureDump(dump).tables) rows += std::size_t(entry.second.rowCount);
    return rows;
}

// The errors the reader may raise for a damaged or foreign file.
bool isKnownCause(ErrorCode code) {
    switch (code) {
        case ErrorCode::WrongPassword:
        case ErrorCode::Damaged:
        case ErrorCode::NotJet4Folder:
        case ErrorCode::NotJet4NotRegularFile:
        case ErrorCode::NotJet4EmptyFile:
        case ErrorCode::NotJet4UnknownFormat:
        case ErrorCode::NotJet4Ace:
        case ErrorCode::NotJet4Jet3:
            return true;
        default:
            return false;
    }
}

// A copy of `bytes` with a few pages damaged in one of several ways, chosen by `seed`.
QByteArray corrupted(const QByteArray& bytes, unsigned seed) {
    std::mt19937 rng(seed);
    QByteArray out = bytes;
    const int pages = int(out.size() / kJetPageSize);
    const int damagedPages = 1 + int(rng() % 3);
    for (int k = 0; k < damagedPages; ++k) {
        const int page = int(rng() % unsigned(pages));
        char* p = out.data() + page * kJetPageSize;
        switch (rng() % 7) {
            case 0:  // a few bytes
                for (int n = 1 + int(rng() % 8); n > 0; --n) p[rng() % kJetPageSize] = char(rng());
                break;
            case 1: {  // a run of random bytes
                const int at = int(rng() % kJetPageSize);
                const int len = std::min(kJetPageSize - at, 1 + int(rng() % 64));
                for (int i = 0; i < len; ++i) p[at + i] = char(rng());
                break;
            }
            case 2: {  // an extreme 16- or 32-bit word in the first bytes, where headers live
                const int at = int(rng() % 64);
                const char v = (rng() % 2) ? char(0xFF) : char(0x00);
                for (int i = 0; i < ((rng() % 2) ? 2 : 4) && at + i < kJetPageSize; ++i)
                    p[at + i] = v;
                break;
            }
            case 3:  // a page of noise
                for (int i = 0; i < kJetPageSize; ++i) p[i] = char(rng());
                break;
            case 4:  // a page of zeros
                std::fill(p, p + kJetPageSize, char(0));
                break;
            case 5: {  // another page in its place (loops in page chains and maps)
                const int other = int(rng() % unsigned(pages));
                std::copy(bytes.constData() + other * kJetPageSize,
                          bytes.constData() + (other + 1) * kJetPageSize, p);
                break;
            }
            default: {  // a row offset table entry of a data page
                const int at = 14 + 2 * int(rng() % 32);
                p[at] = char(rng());
                p[at + 1] = char(rng());
                break;
            }
        }
    }
    return out;
}

// While alive, whatever is written to file descriptors 1 and 2 goes into a file.
class CapturedOutput {
  public:
    explicit CapturedOutput(const QString& path) {
        std::fflush(stdout);
        std::fflush(stderr);
        file_ = std::fopen(path.toLocal8Bit().constData(), "w+");
        savedOut_ = ::dup(1);
        savedErr_ = ::dup(2);
        ::dup2(::fileno(file_), 1);
        ::dup2(::fileno(file_), 2);
    }
    ~CapturedOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, 1);
        ::dup2(savedErr_, 2);
        ::close(savedOut_);
        ::close(savedErr_);
        std::fclose(file_);
    }

  private:
    std::FILE* file_ = nullptr;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

}  // namespace

class TestJetBadFiles : public QObject {
    Q_OBJECT

  private:
    UnchangedFixtures fixtures_;
    QTemporaryDir dir_;
    QByteArray club_;
    QByteArray types_;

    QString temp(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        club_ = testsupport::readWholeFile(fixtures_.path("club.mdb"));
        types_ = testsupport::readWholeFile(fixtures_.path("types.mdb"));
        QVERIFY(club_.size() > 3 * kJetPageSize);
        QVERIFY(types_.size() > 3 * kJetPageSize);
    }

    void cleanup() { fixtures_.check(); }

    // What the file is gets named; the password given never shows. (Changed header fields of
    // a club file, versions and signatures among them, are the header cases of
    // tst_openfailure.)
    void foreignFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<ErrorCode>("cause");
        QTest::newRow("empty") << QByteArray() << ErrorCode::NotJet4EmptyFile;
        QTest::newRow("text") << QByteArray("hostid,name\r\n1,王强\r\n")
                              << ErrorCode::NotJet4UnknownFormat;
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << ErrorCode::NotJet4UnknownFormat;
        QTest::newRow("only the header page") << club_.left(kJetPageSize) << ErrorCode::Damaged;
        QTest::newRow("cut inside a page") << club_.left(club_.size() - 100) << ErrorCode::Damaged;
    }
    void foreignFile() {
        QFETCH(QByteArray, content);
        QFETCH(ErrorCode, cause);
        const QString path = temp("foreign.mdb");
        QVERIFY(testsupport::writeWholeFile(path, content));
        const Outcome o = openAndReadAll(path, kClubPassword);
        QVERIFY(o.failed);
        QCOMPARE(o.code, cause);
        QCOMPARE(o.message, QString::fromStdString(data::errors::errorText(cause)));
        QVERIFY(!o.message.contains(kClubPassword));
    }

    void missingFile() {
        const Outcome o = openAndReadAll(temp("no such file.mdb"), "Geheim-77");
        QVERIFY(o.failed);
        QCOMPARE(o.code, ErrorCode::FileMissing);
        const Outcome inMissingFolder = openAndReadAll(temp("no folder/club.mdb"), "Geheim-77");
        QCOMPARE(inMissingFolder.code, ErrorCode::FileMissing);
    }

    void folderIsNotADatabase() {
        const Outcome o = openAndReadAll(dir_.path(), "");
        QVERIFY(o.failed);
        QCOMPARE(o.code, ErrorCode::NotJet4Folder);
    }

    // A file cut short either fails with a clear error or still gives every row: never a
    // table that is silently short.
    void truncated_data() {
        QTest::addColumn<int>("length");
        for (int length :
             {1, 0x14, 0x98, kJetPageSize - 1, kJetPageSize, kJetPageSize + 1, 2 * kJetPageSize,
              3 * kJetPageSize, 3 * kJetPageSize + 7, 10 * kJetPageSize, 20 * kJetPageSize,
              40 * kJetPageSize, int(club_.size()) - kJetPageSize, int(club_.size()) - 1})
            QTest::newRow(qPrintable(QString::number(length))) << length;
    }
    void truncated() {
        QFETCH(int, length);
        const QString path = temp("truncated.mdb");
        QVERIFY(testsupport::writeWholeFile(path, club_.left(length)));
        const Outcome o = openAndReadAll(path, kClubPassword);
        if (o.failed) {
            QVERIFY2(isKnownCause(o.code), qPrintable(o.message));
        } else {
            QCOMPARE(o.tables, std::size_t(7));
            QCOMPARE(o.rows, dumpRows("club.json"));
        }
    }

    // A table whose definition counts other than the rows found is damaged, not short.
    void rowCountDiffers_data() {
        QTest::addColumn<int>("delta");
        QTest::newRow("one more") << 1;
        QTest::newRow("one fewer") << -1;
        QTest::newRow("none") << -36;
    }
    void rowCountDiffers() {
        QFETCH(int, delta);
        // handp is the only table with 36 rows; its definition page (type 2) holds the count at 16.
        QByteArray bytes = club_;
        int changed = 0;
        for (int page = 3; page < bytes.size() / kJetPageSize; ++page) {
            char* p = bytes.data() + page * kJetPageSize;
            quint32 rows = 0;
            std::memcpy(&rows, p + 16, 4);
            if (p[0] != 2 || rows != 36) continue;
            rows = quint32(int(rows) + delta);
            std::memcpy(p + 16, &rows, 4);
            ++changed;
        }
        QCOMPARE(changed, 1);
        const QString path = temp("rowcount.mdb");
        QVERIFY(testsupport::writeWholeFile(path, bytes));
        UnchangedFixtures files;
        files.watch(path);
        auto db = data::jet::openJetDatabase(path.toStdString(), kClubPassword);
        std::optional<ErrorCode> code;
        std::vector<std::string> arguments;
        std::size_t seen = 0;
        try {
            db->scan(*db->findTable("handp"), [&](data::values::RowView&) { ++seen; });
        } catch (const data::errors::DataError& e) {
            code = e.code();
            arguments = e.arguments();
        }
        QCOMPARE(code, std::optional<ErrorCode>(ErrorCode::Damaged));
        QCOMPARE(arguments, std::vector<std::string>{"handp"});
        QCOMPARE(readAllRows(*db, *db->findTable("host")).size(), std::size_t(13));
    }

    // Reading never writes: the bytes and modification time stay (openAndReadAll checks them)
    // even where the process may write the file, and no lock file appears.
    void readingLeavesFileAlone_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("password");
        QTest::newRow("club") << "club.mdb" << kClubPassword;
        QTest::newRow("club, wrong password") << "club.mdb"
                                              << "wrong";
        QTest::newRow("types") << "types.mdb"
                               << "";
    }
    void readingLeavesFileAlone() {
        QFETCH(QString, fixture);
        QFETCH(QString, password);
        QTemporaryDir own;
        const QString path = own.filePath(fixture);
        QVERIFY(QFile::copy(fixtures_.path(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        openAndReadAll(path, password.toStdString());
        QCOMPARE(QDir(own.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{fixture});
    }

    // A file that the process may read but not write opens as well.
    void readOnlyFileOpens() {
        const QString path = temp("readonly.mdb");
        QFile::remove(path);
        QVERIFY(QFile::copy(fixtures_.path("types.mdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner);
        const Outcome o = openAndReadAll(path, "");
        QVERIFY2(!o.failed, qPrintable(o.message));
        QCOMPARE(o.rows, dumpRows("types.json"));
    }

    // Seeded damage to a few pages: rows or a clear error, never a crash or a hang.
    void corruptedPages_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed = 1; seed <= 300; ++seed)
            QTest::newRow(qPrintable(QString("club %1").arg(seed))) << "club.mdb" << seed;
        for (unsigned seed = 1; seed <= 100; ++seed)
            QTest::newRow(qPrintable(QString("types %1").arg(seed))) << "types.mdb" << seed;
    }
    void corruptedPages() {
        QFETCH(QString, fixture);
        QFETCH(unsigned, seed);
        const QByteArray& original = fixture == "club.mdb" ? club_ : types_;
        const QString path = temp("corrupted.mdb");
        QVERIFY(testsupport::writeWholeFile(path, corrupted(original, seed)));
        const Outcome o = openAndReadAll(path, kClubPassword);
        if (o.failed) QVERIFY2(isKnownCause(o.code), qPrintable(o.message));
        QVERIFY(!o.message.contains(kClubPassword));
    }

    // libmdb's own warnings about damaged pages never reach the user's terminal.
    void libraryMessagesStayQuiet() {
        const QString path = temp("noisy.mdb");
        const QString captured = temp("captured.txt");
        int failures = 0;
        {
            CapturedOutput capture(captured);
            for (unsigned seed = 1; seed <= 120; ++seed) {
                testsupport::writeWholeFile(path, corrupted(club_, seed));
                if (openAndReadAll(path, kClubPassword).failed) ++failures;
            }
            testsupport::writeWholeFile(path, club_.left(20 * kJetPageSize));
            if (openAndReadAll(path, kClubPassword).failed) ++failures;
        }
        QVERIFY(failures > 0);
        QCOMPARE(QString::fromLocal8Bit(testsupport::readWholeFile(captured)), QString());
    }

    // What the program itself writes while a table is read is not swallowed with libmdb's
    // messages: a line written from inside the row callback, on stderr and on stdout, is seen.
    void callbackOutputIsSeen() {
        const QString captured = temp("callback.txt");
        std::size_t rows = 0;
        {
            CapturedOutput capture(captured);
            auto db =
                data::jet::openJetDatabase(fixtures_.path("club.mdb").toStdString(), kClubPassword);
            db->scan(*db->findTable("host"), [&](data::values::RowView& row) {
                if (rows++ != 0) return;
                row.value(6);  // the remark: a read from the long-value pages in between
                std::fprintf(stderr, "stderr inside the scan\n");
                std::fprintf(stdout, "stdout inside the scan\n");
            });
        }
        QCOMPARE(rows, std::size_t(13));
        const QString text = QString::fromLocal8Bit(testsupport::readWholeFile(captured));
        QVERIFY2(text.contains("stderr inside the scan"), qPrintable(text));
        QVERIFY2(text.contains("stdout inside the scan"), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestJetBadFiles)
#include "tst_jetbadfiles.moc"
