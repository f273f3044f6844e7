// The proof that a database file stays as it was: any change of its bytes, its size or its
// modification time is seen, and a file that is only read passes.
#include <QtTest>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>

#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/UnchangedFile.h"
#include "support/UnchangedFixtures.h"

using testsupport::UnchangedFile;
using testsupport::UnchangedFixtures;

namespace {

// Sets the file's modification time to `seconds` since the epoch.
bool setModified(const QString& path, time_t seconds) {
    // utime takes whole seconds and sets the access time as well, so both get the same value.
    const struct utimbuf times { seconds, seconds };
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

}  // namespace

class TestUnchangedFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    // The cases below work on files inside this folder, so an unusable one ends the run here.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The first column picks the branch of changeIsSeen that touches the file. The second holds
    // words the guard's message must contain, and an empty text means that no change may be
    // reported.
    void changeIsSeen_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing, the file only read") << "read"
                                                     << "";
        QTest::newRow("one byte, same size and time") << "byte"
                                                      << "changed its bytes";
        QTest::newRow("a byte added") << "append"
                                      << "changed its size";
        QTest::newRow("the same bytes written again") << "rewrite"
                                                      << "changed its modification time";
        QTest::newRow("only the time") << "touch"
                                       << "changed its modification time";
        QTest::newRow("removed") << "remove"
                                 << "is gone or unreadable";
        QTest::newRow("made unreadable") << "unreadable"
                                         << "is gone or unreadable";
    }
    // Each row builds the same file of 5000 bytes with a fixed time, puts a guard on it, makes one
    // kind of change and compares what the guard says. The file has to be finished before the
    // guard is made, because the guard's first answer must already be "no change".
    void changeIsSeen() {
        QFETCH(QString, change);
        QFETCH(QString, said);
        const QString path = dir_.filePath(QStringLiteral("file.mdb"));
        // The rows share one path, and the unreadable row leaves it without permissions, which
        // would stop a later write. The result is not checked, since on the first row there is no
        // file yet.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(testsupport::writeWholeFile(path, QByteArray(5000, 'j')));
        // A fixed time lets the branches below put back exactly this value, so that only the
        // change they are about remains.
        QVERIFY(setModified(path, 1262304000));
        {
            UnchangedFile guard(path);
            QCOMPARE(guard.change(), QString());
            if (change == "read") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll().size(), 5000);
            } else if (change == "byte") {
                QByteArray bytes(5000, 'j');
                // The byte lies far from the start, so a comparison of only the first part of the
                // file would miss it.
                bytes[4000] = 'k';
                QVERIFY(testsupport::writeWholeFile(path, bytes));
                // Writing has moved the time, and without this step the row would not show that
                // the bytes alone are enough.
                QVERIFY(setModified(path, 1262304000));
            } else if (change == "append") {
                QVERIFY(testsupport::writeWholeFile(path, QByteArray(5001, 'j')));
                QVERIFY(setModified(path, 1262304000));
            } else if (change == "rewrite") {
                // The time is deliberately not put back here: the write stamps the current time,
                // the only thing that then differs from the guarded state.
                QVERIFY(testsupport::writeWholeFile(path, QByteArray(5000, 'j')));
            } else if (change == "touch") {
                // One second is the smallest step that setModified can make.
                QVERIFY(setModified(path, 1262304001));
            } else if (change == "replace") {
                const QString other = dir_.filePath(QStringLiteral("other.mdb"));
                QVERIFY(testsupport::writeWholeFile(other, QByteArray(5000, 'j')));
                QVERIFY(setModified(other, 1262304000));
                QVERIFY(::rename(QFile::encodeName(other).constData(),
                                 QFile::encodeName(path).constData()) == 0);
            } else if (change == "remove") {
                QVERIFY(QFile::remove(path));
            } else if (change == "unreadable") {
                QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
                // A process with root rights opens the file in spite of its permissions, so the
                // row cannot be produced and is skipped.
                if (QFile(path).open(QIODevice::ReadOnly))
                    QSKIP("run with rights to read anything");
            }
            const QString seen = guard.change();
            if (said.isEmpty()) {
                QCOMPARE(seen, QString());
                QVERIFY(guard.check());
            } else {
                QVERIFY2(seen.contains(said), qPrintable(seen));
                QVERIFY2(seen.contains(path), qPrintable(seen));
                // The check fails the running test, once: the guard's end checks no more.
                QEXPECT_FAIL("", "a changed file fails the test that checks it", Continue);
                // The expected failure is used up by the verification inside check(), so the
                // QVERIFY below must pass in the ordinary way. Were check() to report nothing,
                // that QVERIFY would count as an unexpected pass.
                const bool unchanged = guard.check();
                QVERIFY(!unchanged);
            }
        }
    }

    // Copies of fixtures are watched from the copy on, and a released copy no longer counts.
    void fixturesAndCopies() {
        const QString copy = dir_.filePath(QStringLiteral("copy.mdb"));
        UnchangedFixtures fixtures;
        QCOMPARE(fixtures.path(QStringLiteral("types.mdb")),
                 testsupport::fixturePath(QStringLiteral("types.mdb")));
        QVERIFY(fixtures.copy(QStringLiteral("club.mdb"), copy));
        QFile original(testsupport::fixturePath(QStringLiteral("club.mdb")));
        QFile copied(copy);
        QVERIFY(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
        QVERIFY(original.readAll() == copied.readAll());
        copied.close();
        QVERIFY(fixtures.check());
        // Copying again over the copy checks the old one first.
        QVERIFY(fixtures.copy(QStringLiteral("club-nopass.mdb"), copy));
        QVERIFY(setModified(copy, 1262304000));
        QEXPECT_FAIL("", "the changed copy fails the test", Continue);
        // release() makes a last check of the copy, which fails because of the time set above, and
        // then stops watching it. The check after it passes although the copy is still changed.
        const bool unchanged = fixtures.release(copy);
        QVERIFY(!unchanged);
        QVERIFY(fixtures.check());
        // A shared file that is absent gives an empty path and no failure, which lets a caller
        // skip its test.
        QCOMPARE(fixtures.sharedPath(QStringLiteral("no such file")), QString());
    }
};

QTEST_GUILESS_MAIN(TestUnchangedFiles)
#include "tst_unchangedfiles.moc"
