// The table of export kinds: its entries agree with one another and with what their SQL texts
// take, and the lists of kinds that the README and the manual page write out match it.
#include <QtTest>

#include <QRegularExpression>
#include <QSet>

#include "data/connection/ExportKinds.h"
#include "data/connection/ExportQueries.h"
#include "support/Files.h"

using data::connection::ExportKind;
using data::connection::exportKinds;
using data::connection::KindInput;

namespace {

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The text of a document of the source tree, its lines joined without their line breaks and
// the indentation after them, so that a list broken over lines reads as one.
QString joinedLines(const QString& relativePath) {
    const QByteArray bytes =
        testsupport::readWholeFile(QStringLiteral(SOURCE_DIR "/") + relativePath);
    if (bytes.isEmpty()) qFatal("cannot read %s", qPrintable(relativePath));
    return QString::fromUtf8(bytes).remove(QRegularExpression(QStringLiteral("\n[ \t]*")));
}

// "0 训放成绩，1 比赛成绩，…，5 关赛成绩。" as the documents list --kind's values.
QString numberedNames() {
    QStringList items;
    for (const ExportKind& kind : exportKinds())
        items << QString::number(kind.index) + QLatin1Char(' ') + qt(kind.commandName);
    return items.join(QStringLiteral("，")) + QStringLiteral("。");
}

// "训放成绩、比赛成绩、…、关赛成绩", the captions as the documents name the lists.
QString captionList() {
    QStringList items;
    for (const ExportKind& kind : exportKinds()) items << qt(kind.caption);
    return items.join(QStringLiteral("、"));
}

QString lastIndex() { return QString::number(exportKinds().size() - 1); }

}  // namespace

class TestExportKinds : public QObject {
    Q_OBJECT
  private slots:
    void entriesAgree();
    void inputMatchesTheText();
    void outsideTheTable();
    void readmeListsTheKinds();
    void manualPageListsTheKinds();
};

void TestExportKinds::entriesAgree() {
    const std::vector<ExportKind>& kinds = exportKinds();
    QVERIFY(!kinds.empty());
    QSet<QString> captions, names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const ExportKind& kind = kinds[i];
        QCOMPARE(kind.index, static_cast<int>(i));
        QCOMPARE(data::connection::exportKindAt(kind.index), &kind);
        QVERIFY(!kind.caption.empty());
        QVERIFY(!kind.commandName.empty());
        // A name of digits would read as an index on the command line.
        QVERIFY(!qt(kind.commandName).contains(QRegularExpression(QStringLiteral("^[0-9]+$"))));
        captions.insert(qt(kind.caption));
        names.insert(qt(kind.commandName));
    }
    QCOMPARE(captions.size(), qsizetype(kinds.size()));
    QCOMPARE(names.size(), qsizetype(kinds.size()));
}

void TestExportKinds::inputMatchesTheText() {
    for (const ExportKind& kind : exportKinds()) {
        const QString sql = qt(kind.sql);
        const QString what = QString::number(kind.index);
        QVERIFY2(sql.startsWith(QLatin1String("select ")), qPrintable(what));
        QCOMPARE(sql.contains(qt(data::connection::kRacePlaceholder)),
                 kind.input == KindInput::RaceNumber);
        QCOMPARE(sql.contains(qt(data::connection::kRegisterPlaceholder)),
                 kind.input == KindInput::Batch);
        for (int batch = 0; batch < data::connection::kBatchCount; ++batch) {
            const std::optional<std::string> text =
                data::connection::exportQueryText(kind.index, 8765, batch);
            QVERIFY(text.has_value());
            // Every placeholder filled in, and only the input the kind takes changes the text.
            QVERIFY2(!QString::fromStdString(*text).contains(QLatin1Char('{')), qPrintable(what));
            QCOMPARE(QString::fromStdString(*text).contains(QLatin1String("8765")),
                     kind.input == KindInput::RaceNumber);
            const bool batchShows =
                *text != *data::connection::exportQueryText(kind.index, 8765, 0);
            QCOMPARE(batchShows, kind.input == KindInput::Batch && batch != 0);
        }
    }
}

void TestExportKinds::outsideTheTable() {
    const int count = static_cast<int>(exportKinds().size());
    QCOMPARE(data::connection::exportKindAt(-1), nullptr);
    QCOMPARE(data::connection::exportKindAt(count), nullptr);
    QVERIFY(!data::connection::exportQueryText(count, 1, 0).has_value());
    for (const ExportKind& kind : exportKinds()) {
        const bool refused =
            !data::connection::exportQueryText(kind.index, 1, data::connection::kBatchCount);
        QCOMPARE(refused, kind.input == KindInput::Batch);
    }
}

void TestExportKinds::readmeListsTheKinds() {
    const QString readme = joinedLines(QStringLiteral("README.md"));
    const QStringList counts = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    QVERIFY(exportKinds().size() <= std::size_t(counts.size()));
    const QString count = counts[qsizetype(exportKinds().size()) - 1];
    QVERIFY2(readme.contains(QStringLiteral("可导出%1种名单：%2。").arg(count, captionList())),
             "the club section's list of kinds");
    QVERIFY2(readme.contains(QStringLiteral("`--kind K`：名单，0–%1，或者窗口中的中文名称：%2")
                                 .arg(lastIndex(), numberedNames())),
             "the list of --kind's values");
}

void TestExportKinds::manualPageListsTheKinds() {
    // The Chinese page; a line it joins to the next ends in "\:\c" (a break point, no space).
    const QString page = joinedLines(QStringLiteral("packaging/man/zh_CN/raceexport.1"))
                             .remove(QStringLiteral("\\:\\c"));
    QVERIFY2(page.contains(QStringLiteral("（%1）").arg(captionList())), "the window's list");
    QVERIFY2(page.contains(QStringLiteral("是 0\\(en%1，或者窗口中显示的中文名称：%2")
                               .arg(lastIndex(), numberedNames())),
             "the list of --kind's values");
}

QTEST_GUILESS_MAIN(TestExportKinds)
#include "tst_exportkinds.moc"
