// A damaged header page: the creation date that masks the password, and password bytes no
// password can have. Both are damage, never a wrong password; the right password still opens
// every good file, another is refused as wrong.
#include <QTemporaryDir>
#include <QtTest>

#include "support/DamageCases.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/JetBytes.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

class TestJetDamageHeader : public QObject {
    Q_OBJECT

    UnchangedFixtures fixtures_;
    QTemporaryDir dir_;
    QByteArray club_;
    QByteArray clubNoPass_;

  private slots:
    void cleanup() { fixtures_.check(); }

    void initTestCase() {
        QVERIFY(dir_.isValid());
        club_ = readWholeFile(fixtures_.path("club.mdb"));
        clubNoPass_ = readWholeFile(fixtures_.path("club-nopass.mdb"));
        QVERIFY(club_.size() > 3 * kJetPageSize);
        QVERIFY(clubNoPass_.size() > 3 * kJetPageSize);
    }

    // One bit of the header's creation date flipped: the password's mask changes with it, so
    // the stored bytes decode to something no password can be. That is damage, never a wrong
    // password, for a file with and without a password, with its right password or another.
    void creationDateBitFlipped_data() {
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<int>("bit");
        // Bits 37..63 of the date: those that change its whole days (its fraction is below).
        for (int bit = 37; bit < 64; ++bit) {
            QTest::newRow(qPrintable(QString("club bit %1").arg(bit))) << true << bit;
            QTest::newRow(qPrintable(QString("club-nopass bit %1").arg(bit))) << false << bit;
        }
    }
    void creationDateBitFlipped() {
        QFETCH(bool, withPassword);
        QFETCH(int, bit);
        QByteArray bytes = withPassword ? club_ : clubNoPass_;
        // The header's key stream is a plain XOR: a stored bit flips the same decoded bit.
        bytes[kJetCreationDateAt + bit / 8] =
            char(bytes[kJetCreationDateAt + bit / 8] ^ (1 << (bit % 8)));
        const QString path = dir_.filePath("header.mdb");
        QVERIFY(writeWholeFile(path, bytes));
        for (const std::string& password :
             {std::string(kClubPassword), std::string(), std::string("x")})
            QCOMPARE(openAndReadAll(path, password, nullptr),
                     QString::fromUtf8("数据库文件已损坏"));
    }

    // The date's fraction does not take part in the mask: such a flip still opens.
    void creationDateFractionFlipped() {
        QByteArray bytes = club_;
        bytes[kJetCreationDateAt + 2] = char(bytes[kJetCreationDateAt + 2] ^ 0x10);
        const QString path = dir_.filePath("fraction.mdb");
        QVERIFY(writeWholeFile(path, bytes));
        QCOMPARE(openAndReadAll(path, kClubPassword, nullptr), QString());
        QCOMPARE(openAndReadAll(path, "wrong", nullptr), QString::fromUtf8("数据库密码错误"));
    }

    // Password bytes no password can have: anything after the end mark, a control
    // character, half a surrogate pair.
    void passwordBytesDamaged_data() {
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<int>("offset");  // within the 40 password bytes
        QTest::addColumn<int>("xorValue");
        QTest::newRow("byte after the end mark") << true << 30 << 0x41;
        QTest::newRow("last byte of a file without password") << false << 39 << 0x41;
        QTest::newRow("control character") << false << 0 << 0x07;
        QTest::newRow("high surrogate alone") << true << 3 << 0xd8;
        QTest::newRow("low surrogate alone") << false << 1 << 0xdc;
    }
    void passwordBytesDamaged() {
        QFETCH(bool, withPassword);
        QFETCH(int, offset);
        QFETCH(int, xorValue);
        QByteArray bytes = withPassword ? club_ : clubNoPass_;
        bytes[kJetPasswordAt + offset] = char(bytes[kJetPasswordAt + offset] ^ xorValue);
        const QString path = dir_.filePath("password.mdb");
        QVERIFY(writeWholeFile(path, bytes));
        QCOMPARE(openAndReadAll(path, kClubPassword, nullptr),
                 QString::fromUtf8("数据库文件已损坏"));
    }

    // The right password opens every good file; another is refused as wrong.
    void goodFilesStillOpen_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("club") << "club.mdb" << kClubPassword;
        QTest::newRow("club-nopass") << "club-nopass.mdb"
                                     << "";
        QTest::newRow("types") << "types.mdb"
                               << "";
    }
    void goodFilesStillOpen() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        std::size_t rows = 0;
        QCOMPARE(openAndReadAll(fixtures_.path(file), password.toStdString(), &rows), QString());
        if (!password.isEmpty())
            QCOMPARE(openAndReadAll(fixtures_.path(file), kWrongClubPassword, nullptr),
                     QString::fromUtf8("数据库密码错误"));
    }
};

QTEST_GUILESS_MAIN(TestJetDamageHeader)
#include "tst_jetdamageheader.moc"
