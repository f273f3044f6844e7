// The diagnostics line for a header changed in one field: the cause it states is the one the
// open decided (the header cases of support/HeaderCases), on the command line as at start-up.
// A header that is damage is never stated as a wrong or a missing password.
#include <QtTest>

#include "data/errors/ErrorCatalogue.h"
#include "support/ClubPrefix.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/HeaderCases.h"
#include "support/ProgramRun.h"

using data::errors::ErrorCode;
using testsupport::runProgram;

namespace {

const QString wrongPassword = QStringLiteral("数据库密码错误");
const QString hasPassword = QStringLiteral("数据库设有密码");

// The cause part the line states for `code`, with the settings file at `settings`.
QString causePart(ErrorCode code, const QString& settings) {
    switch (code) {
        case ErrorCode::WrongPassword:
            return QStringLiteral(": 数据库密码错误 (密码取自设置文件 %1)").arg(settings);
        case ErrorCode::PasswordMissing:
            return QStringLiteral(": 数据库设有密码,但没有设置密码 (设置文件 %1 不存在)")
                .arg(settings);
        default:
            return QStringLiteral(": ") + QString::fromStdString(data::errors::errorText(code));
    }
}

}  // namespace

class TestHeaderCauseLines : public QObject {
    Q_OBJECT

  private slots:
    void statedCause_data() {
        QTest::addColumn<int>("index");
        const auto& cases = testsupport::headerCases();
        for (std::size_t i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << int(i);
    }

    void statedCause() {
        QFETCH(int, index);
        const testsupport::HeaderCase& c = testsupport::headerCases()[std::size_t(index)];
        testsupport::ClubPrefix prefix;
        QVERIFY(prefix.isValid());
        QByteArray bytes =
            testsupport::readWholeFile(testsupport::fixturePath(QString::fromLatin1(c.fixture)));
        c.change(bytes);
        QVERIFY(testsupport::writeWholeFile(prefix.databasePath(), bytes));
        prefix.files().watch(prefix.databasePath());
        if (*c.password != '\0') QVERIFY(prefix.writePassword(c.password));

        const QString output = prefix.outputPath(QStringLiteral("hosts.xls"));
        const testsupport::ProgramRun run = runProgram({"--kind", "4", "--output", output});
        QVERIFY(run.finished);
        const QStringList lines = run.errLines();
        if (!c.cause) {
            QVERIFY2(run.status == 0, qPrintable(run.errText()));
            return;
        }
        QCOMPARE(run.status, 3);
        QVERIFY(!lines.isEmpty());
        const QString line = lines.first();
        QVERIFY2(line.startsWith(QStringLiteral("raceexport: 无法打开数据库 ")), qPrintable(line));
        const QString cause = causePart(*c.cause, prefix.settingsPath());
        QVERIFY2(line.endsWith(cause), qPrintable(line + QStringLiteral(" / ") + cause));
        if (*c.cause != ErrorCode::WrongPassword && *c.cause != ErrorCode::PasswordMissing) {
            QVERIFY2(!line.contains(wrongPassword), qPrintable(line));
            QVERIFY2(!line.contains(hasPassword), qPrintable(line));
        }
        QVERIFY(!QFile::exists(output));
    }
};

QTEST_GUILESS_MAIN(TestHeaderCauseLines)
#include "tst_headercauselines.moc"
