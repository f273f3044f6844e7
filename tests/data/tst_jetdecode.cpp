// The stored forms of Jet 4.0 text, NUMERIC values and the header's password, decoded.
#include <QFile>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

#include "data/jet/JetHeader.h"
#include "data/jet/JetNumbers.h"
#include "data/jet/JetText.h"
#include "support/FixturePasswords.h"
#include "support/JetBytes.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

namespace {

// The values are ints so that bytes above 0x7F can be listed without casts; char(v) keeps the low
// eight bits.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// 17 stored NUMERIC bytes from a sign and four words, most significant first.
QByteArray numeric(bool negative, quint32 w3, quint32 w2, quint32 w1, quint32 w0) {
    QByteArray b(1, negative ? char(0x80) : char(0));
    // The words run from most to least significant, but the bytes inside each run the other way:
    // numeric(false, 0, 0, 1, 0) puts 01 00 00 00 at bytes 9 to 12.
    for (quint32 w : {w3, w2, w1, w0})
        for (int i = 0; i < 4; ++i) b.append(char((w >> (8 * i)) & 0xFF));
    return b;
}

// An unmasked page 0 holding a creation date and a password masked with that date.
std::vector<unsigned char> headerWith(double created, const QString& password) {
    std::vector<unsigned char> page(kJetPageSize, 0);
    // The date has to be in the page before maskPassword runs, which takes its mask from there.
    // The copy goes through memcpy because the offset need not be aligned for a double.
    std::memcpy(page.data() + kJetCreationDateAt, &created, sizeof created);
    maskPassword(page.data(), password);
    return page;
}

}  // namespace

// The decoders are called directly on bytes, without opening a database; fixturePasswords alone
// takes its bytes from fixture files.
class TestJetDecode : public QObject {
    Q_OBJECT

    UnchangedFixtures fixtures_;

  private slots:
    void cleanup() { fixtures_.check(); }

    void text_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("plain") << utf16le("Ab 中文") << "Ab 中文";
        // The first pair, 0xD83D 0xDD4A, is 0x10000 + (0x3D << 10) + 0x14A = 0x1F54A.
        QTest::newRow("surrogate pair")
            << bytesOf({0x3D, 0xD8, 0x4A, 0xDD, 0x40, 0xD8, 0x00, 0xDC}) << "\U0001F54A\U00020000";
        // The unit after the unpaired one is read on its own, not swallowed with it.
        QTest::newRow("lone high surrogate") << bytesOf({0x3D, 0xD8, 0x41, 0x00}) << "\uFFFDA";
        QTest::newRow("lone low surrogate") << bytesOf({0x4A, 0xDD}) << "\uFFFD";
        QTest::newRow("high surrogate at the end")
            << bytesOf({0x41, 0x00, 0x3D, 0xD8}) << "A\uFFFD";
        QTest::newRow("odd last byte") << bytesOf({0x41, 0x00, 0x42}) << "A";
        // The leading FF FE marks the compressed form: one byte per character until a 00, which
        // switches to UTF-16 units, and back again at the next 00.
        QTest::newRow("compressed marker only") << bytesOf({0xFF, 0xFE}) << "";
        QTest::newRow("compressed ASCII") << bytesOf({0xFF, 0xFE, 'E', '0', '0', '1'}) << "E001";
        QTest::newRow("compressed Latin-1") << bytesOf({0xFF, 0xFE, 'c', 'a', 'f', 0xE9}) << "café";
        // After a, 00 opens the wide run, 2D 4E and 87 65 are U+4E2D and U+6587, and 00 closes it
        // before b.
        QTest::newRow("compressed with a wide run")
            << bytesOf({0xFF, 0xFE, 'a', 0x00, 0x2D, 0x4E, 0x87, 0x65, 0x00, 'b'}) << "a中文b";
        QTest::newRow("compressed ending wide")
            << bytesOf({0xFF, 0xFE, 'x', 0x00, 0x2D, 0x4E}) << "x中";
        QTest::newRow("compressed, odd wide tail") << bytesOf({0xFF, 0xFE, 'x', 0x00, 0x2D}) << "x";
        QTest::newRow("compressed surrogate pair")
            << bytesOf({0xFF, 0xFE, 0x00, 0x3D, 0xD8, 0x4A, 0xDD, 0x00, '!'}) << "\U0001F54A!";
        // The marker needs both bytes. FF 00 is the single UTF-16 unit 0x00FF.
        QTest::newRow("FF alone is UTF-16") << bytesOf({0xFF, 0x00}) << "\u00FF";
        // Runs of one-byte characters longer than eight, with a Latin-1 letter or a switch to a
        // wide run at each place of the eight.
        QTest::newRow("compressed long ASCII")
            << bytesOf({0xFF, 0xFE, '2', '0', '1', '0', '-', '0', '2', '-', '0', '0', '0', '0', '0',
                        '0', '1', '2', '3'})
            << "2010-02-000000123";
        // Positions 0 to 7 cover each place in a block of eight, and 8 is the first place after
        // it.
        for (int at = 0; at < 9; ++at) {
            std::vector<unsigned char> latin{0xFF, 0xFE};
            std::vector<unsigned char> wide{0xFF, 0xFE};
            QString latinText, wideText;
            for (int i = 0; i < 12; ++i) {
                const auto c = static_cast<unsigned char>('a' + i);
                latin.push_back(i == at ? 0xE9 : c);
                latinText += i == at ? QChar(0xE9) : QChar(c);
                if (i == at) {
                    // The wide character goes in front of the letter and replaces nothing, so
                    // wideText has 13 characters while latinText keeps 12. The closing 00 returns
                    // to one-byte characters.
                    wide.insert(wide.end(), {0x00, 0x2D, 0x4E, 0x00});
                    wideText += QChar(0x4E2D);
                }
                wide.push_back(c);
                wideText += QChar(c);
            }
            QTest::newRow(qPrintable(QString("compressed, Latin-1 at %1").arg(at)))
                << QByteArray(reinterpret_cast<const char*>(latin.data()), qsizetype(latin.size()))
                << latinText;
            QTest::newRow(qPrintable(QString("compressed, wide run at %1").arg(at)))
                << QByteArray(reinterpret_cast<const char*>(wide.data()), qsizetype(wide.size()))
                << wideText;
        }
        // The switch back to one-byte characters does not pair the surrogate, and the nine letters
        // after it must all survive.
        QTest::newRow("compressed, high surrogate then a long run")
            << bytesOf({0xFF, 0xFE, 0x00, 0x3D, 0xD8, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
                        'i'})
            << "\uFFFDabcdefghi";
    }
    void text() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        const std::string got = data::jet::decodeJetText(
            reinterpret_cast<const unsigned char*>(stored.constData()), std::size_t(stored.size()));
        QCOMPARE(QString::fromStdString(got), text);
        // fromStdString turns malformed UTF-8 into U+FFFD, which the first comparison could take
        // for an expected replacement character; comparing the bytes rules that out.
        QCOMPARE(QByteArray::fromStdString(got), text.toUtf8());
    }

    void numericValue_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero, scale 4") << numeric(false, 0, 0, 0, 0) << 4 << "0.0000";
        QTest::newRow("zero, scale 0") << numeric(false, 0, 0, 0, 0) << 0 << "0";
        QTest::newRow("negative zero") << numeric(true, 0, 0, 0, 0) << 2 << "0.00";
        QTest::newRow("smallest step") << numeric(false, 0, 0, 0, 1) << 4 << "0.0001";
        QTest::newRow("minus smallest step") << numeric(true, 0, 0, 0, 1) << 4 << "-0.0001";
        QTest::newRow("nine nines") << numeric(true, 0, 0, 0, 999999999) << 0 << "-999999999";
        // 0x0DE0B6B3A763FFFF is 10^18 - 1, eighteen nines, so the value spans two words; scale 4
        // puts the point before the last four.
        QTest::newRow("18 digits")
            << numeric(true, 0, 0, 0xDE0B6B3, 0xA763FFFF) << 4 << "-99999999999999.9999";
        QTest::newRow("second word") << numeric(false, 0, 0, 1, 0) << 0 << "4294967296";
        QTest::newRow("all 128 bits")
            << numeric(false, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF) << 0
            << "340282366920938463463374607431768211455";
        QTest::newRow("scale beyond the digits") << numeric(false, 0, 0, 0, 5) << 6 << "0.000005";
        // The 0x80 bit is what makes a value negative; here the sign byte is 01 and the result
        // stays positive.
        QTest::newRow("other sign bits ignored")
            << QByteArray(numeric(false, 0, 0, 0, 7)).replace(0, 1, "\x01") << 1 << "0.7";
    }
    void numericValue() {
        QFETCH(QByteArray, stored);
        QFETCH(int, scale);
        QFETCH(QString, text);
        // numericText is given no length, so the stored size is checked before the call.
        QCOMPARE(stored.size(), 17);
        const std::string got = data::jet::numericText(
            reinterpret_cast<const unsigned char*>(stored.constData()), scale);
        QCOMPARE(QString::fromStdString(got), text);
    }

    // The password sits under the key stream and a mask made from the creation date.
    void fixturePasswords_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<QString>("password");
        QTest::newRow("club") << "club.mdb" << true << kClubPassword;
        QTest::newRow("club-nopass") << "club-nopass.mdb" << false << "";
        QTest::newRow("types") << "types.mdb" << false << "";
    }
    void fixturePasswords() {
        QFETCH(QString, file);
        QFETCH(bool, isProtected);
        QFETCH(QString, password);
        QFile f(fixtures_.path(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray page = f.read(4096);
        QCOMPARE(page.size(), 4096);
        auto* p = reinterpret_cast<unsigned char*>(page.data());
        // This undoes the key stream in place and must come before storedPassword. Pages from
        // headerWith are built unmasked and skip this step.
        data::jet::unmaskHeader(data::jet::kJet4Format, p);
        const auto stored = data::jet::storedPassword(data::jet::kJet4Format, p);
        // No password is an empty optional, not an empty string.
        QCOMPARE(stored.has_value(), isProtected);
        if (stored) QCOMPARE(QString::fromStdString(*stored), password);
    }

    void maskFromCreationDate_data() {
        QTest::addColumn<double>("created");
        QTest::addColumn<QString>("password");
        QTest::newRow("ordinary date") << 40123.75 << kClubPassword;
        QTest::newRow("another date") << 36526.1 << kClubPassword;
        QTest::newRow("before 1899") << -18187.27 << "Ab";
        // 1e12, -1e12 and NaN do not fit a 32-bit integer, and converting such a double to one
        // directly is undefined in C++.
        QTest::newRow("beyond 32 bits") << 1e12 << "x";
        QTest::newRow("below 32 bits") << -1e12 << "x";
        QTest::newRow("not a number") << std::nan("") << "nan";
        // Twenty characters take 40 bytes of UTF-16, the longest password Access accepts.
        QTest::newRow("twenty characters") << 39000.5 << "12345678901234567890";
        QTest::newRow("chinese") << 39000.5 << "鸽子赛";
    }
    void maskFromCreationDate() {
        QFETCH(double, created);
        QFETCH(QString, password);
        const auto page = headerWith(created, password);
        const auto stored = data::jet::storedPassword(data::jet::kJet4Format, page.data());
        QVERIFY(stored.has_value());
        QCOMPARE(QString::fromStdString(*stored), password);
        // An empty password masked with the same date must read as no password at all.
        QVERIFY(!data::jet::storedPassword(data::jet::kJet4Format, headerWith(created, "").data())
                     .has_value());
    }
};

QTEST_GUILESS_MAIN(TestJetDecode)
#include "tst_jetdecode.moc"
