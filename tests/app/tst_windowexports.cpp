// The race box and the six kinds driven through the window as a user would, every exported cell
// checked against the query oracle's list (from the club database's JSON dump): a race number
// above the maximum, an empty race box, each kind cell by cell, and an arrow button held down.
#include <QtTest>

#include <QAbstractButton>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "app/TFlatSpinEditInteger.h"
#include "data/connection/ExportQueries.h"
#include "support/Dump.h"
#include "support/QueryOracle.h"
#include "support/WindowTest.h"
#include "support/WorksheetCells.h"

namespace {

using data::values::JetType;
using data::values::Value;

// A Jet date-time as the C locale's short date and long time ("05/17/09 10:22:43"); the time is
// left out at midnight.
QString dateTimeText(double jetDate) {
    qint64 days = static_cast<qint64>(std::floor(jetDate));
    qint64 ms = std::llround((jetDate - double(days)) * 86400000.0);
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QString dateText = date.toString(QStringLiteral("MM/dd/yy"));
    if (ms / 1000 == 0) return dateText;
    return dateText + QLatin1Char(' ') +
           QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("HH:mm:ss"));
}

// The cell a column of that type gives for `value`, as cellText() writes a read cell: integer
// columns RK ("i:"), floating point NUMBER ("d:"), everything else LABEL ("t:").
QString expectedCell(JetType type, const Value& value) {
    using Kind = Value::Kind;
    if (type == JetType::Byte || type == JetType::Int || type == JetType::Long)
        return QStringLiteral("i:%1").arg(value.isNull() ? 0 : value.number());
    if (type == JetType::Float || type == JetType::Double)
        return QStringLiteral("d:%1").arg(value.isNull() ? 0.0 : value.real(), 0, 'g', 17);
    switch (value.kind()) {
        case Kind::Null:
            return QStringLiteral("t:");
        case Kind::Boolean:
            return value.number() ? QStringLiteral("t:True") : QStringLiteral("t:False");
        case Kind::Date:
            return QStringLiteral("t:") + dateTimeText(value.real());
        default:
            return QStringLiteral("t:") + QString::fromStdString(value.bytes());
    }
}

// A cell read back from the worksheet in the form of expectedCell().
QString cellText(const QVariant& cell) {
    switch (cell.typeId()) {
        case QMetaType::Int:
            return QStringLiteral("i:%1").arg(cell.toInt());
        case QMetaType::Double:
            return QStringLiteral("d:%1").arg(cell.toDouble(), 0, 'g', 17);
        case QMetaType::QString:
            return QStringLiteral("t:") + cell.toString();
        default:
            return QStringLiteral("<no cell>");
    }
}

// The rows a kind gives, each as its cells, as the query oracle works them out from the dump.
QList<QStringList> expectedRows(int kind, int race, int batch) {
    const testsupport::Dump& dump = testsupport::fixtureDump(QStringLiteral("club.json"));
    const testsupport::OracleList list = testsupport::expectedList(kind, race, batch, dump);
    QList<QStringList> rows;
    for (const QList<Value>& values : list.rows) {
        QStringList cells;
        for (int c = 0; c < values.size(); ++c)
            cells << expectedCell(list.dumpColumn(dump, c).type, values[c]);
        rows << cells;
    }
    return rows;
}

// Whether the kind's query orders its rows by the first column (名次).
bool orderedByRank(int kind) { return testsupport::expectedList(kind, 0, 0).ordered; }

}  // namespace

class TestWindowExports : public testsupport::WindowTest {
    Q_OBJECT

    TFlatSpinEditInteger* raceBox() const { return control<TFlatSpinEditInteger>("r1"); }

    // The worksheet `file` holds a heading row and then exactly the rows the kind gives, cell by
    // cell; rows the query orders by rank come in rank order, the others in any order.
    void checkSheet(const QString& file, int kind, int race, int batch) {
        const testsupport::WorksheetCells sheet = testsupport::readWorksheetCells(file);
        QVERIFY(sheet.readable);
        QVERIFY(sheet.endsWithEof);
        QCOMPARE(sheet.duplicateCells, 0);
        QList<QStringList> expected = expectedRows(kind, race, batch);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(sheet.rows.size(), 1 + expected.size());
        QList<QStringList> written;
        for (int r = 1; r < sheet.rows.size(); ++r) {
            QStringList cells;
            for (const QVariant& cell : sheet.rows[r]) cells << cellText(cell);
            written << cells;
        }
        if (orderedByRank(kind)) {
            for (int r = 1; r < written.size(); ++r)
                QVERIFY2(sheet.cell(r, 0).toInt() <= sheet.cell(r + 1, 0).toInt(),
                         qPrintable(QStringLiteral("row %1 out of rank order").arg(r + 1)));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(written.begin(), written.end());
        for (int r = 0; r < expected.size(); ++r) QCOMPARE(written[r], expected[r]);
    }

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void everyKindCellByCell_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("race");
        QTest::addColumn<int>("batch");
        QTest::newRow("训放成绩") << 0 << 0 << 0;
        QTest::newRow("比赛成绩 race 1") << 1 << 1 << 0;
        QTest::newRow("比赛成绩 race 2") << 1 << 2 << 0;
        QTest::newRow("比赛成绩 race 10000") << 1 << 10000 << 0;
        QTest::newRow("交鸽资料 race 1") << 2 << 1 << 0;
        QTest::newRow("交鸽资料 race 10000") << 2 << 10000 << 0;
        QTest::newRow("赛鸽资料 batch 1") << 3 << 0 << 0;
        QTest::newRow("赛鸽资料 batch 2") << 3 << 0 << 1;
        QTest::newRow("鸽主资料") << 4 << 0 << 0;
        QTest::newRow("关赛成绩") << 5 << 0 << 0;
    }

    void everyKindCellByCell() {
        QFETCH(int, kind);
        QFETCH(int, race);
        QFETCH(int, batch);
        QVERIFY(openClubWindow());
        choose(kind, race, batch);
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("list")));
        clickExport();
        QCOMPARE(dialogs().texts(), QStringList{QStringLiteral("文件转存成功!")});
        checkSheet(file, kind, race, batch);
    }

    void numberAboveTheMaximumThenMouseClickExports10000() {
        QVERIFY(openClubWindow());
        choose(1, 0, 0);
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("race")));
        TFlatSpinEditInteger* box = raceBox();
        QTest::mouseClick(box->editor(), Qt::LeftButton);
        QTest::keyClick(box->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box->editor(), QStringLiteral("25000"));
        QVERIFY(box->editor()->hasFocus());
        QCOMPARE(box->text(), QStringLiteral("25000"));
        // The click takes the focus from the box before the button acts.
        clickExport();
        QCOMPARE(box->text(), QStringLiteral("10000"));
        QCOMPARE(dialogs().texts(), QStringList{QStringLiteral("文件转存成功!")});
        QCOMPARE(form()->ADOQuery1.commandText(), *data::connection::exportQueryText(1, 10000, 0));
        checkSheet(file, 1, 10000, 0);
    }

    void emptyRaceBoxExportsRace0AndStaysEmpty_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("比赛成绩") << 1;
        QTest::newRow("交鸽资料") << 2;
    }

    void emptyRaceBoxExportsRace0AndStaysEmpty() {
        QFETCH(int, kind);
        QVERIFY(openClubWindow());
        choose(kind, 5, 0);
        const QString file = chooseFile(prefix().outputPath(QStringLiteral("empty")));
        TFlatSpinEditInteger* box = raceBox();
        QTest::mouseClick(box->editor(), Qt::LeftButton);
        QTest::keyClick(box->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box->editor(), Qt::Key_Delete);
        QCOMPARE(box->text(), QString());
        clickExport();
        QCOMPARE(box->text(), QString());
        QCOMPARE(form()->ADOQuery1.commandText(), *data::connection::exportQueryText(kind, 0, 0));
        if (expectedRows(kind, 0, 0).isEmpty()) {
            QCOMPARE(dialogs().texts(), QStringList{QStringLiteral("当前没有数据可供导出")});
            QVERIFY(!QFile::exists(file));
        } else {
            QCOMPARE(dialogs().texts(), QStringList{QStringLiteral("文件转存成功!")});
            checkSheet(file, kind, 0, 0);
        }
    }

    void holdingAnArrowButton_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("sign");
        QTest::newRow("up") << true << 1 << 1;
        QTest::newRow("down") << false << 20 << -1;
    }

    void holdingAnArrowButton() {
        QFETCH(bool, up);
        QFETCH(int, start);
        QFETCH(int, sign);
        QVERIFY(openClubWindow());
        TFlatSpinEditInteger* box = raceBox();
        box->setValue(start);
        QAbstractButton* button = up ? box->upButton() : box->downButton();
        QList<qint64> steps;
        QElapsedTimer clock;
        connect(box, &TFlatSpinEditInteger::changed, this, [&] { steps << clock.elapsed(); });
        clock.start();
        QTest::mousePress(button, Qt::LeftButton);
        // The press itself steps.
        QCOMPARE(box->value(), start + sign);
        QTRY_VERIFY_WITH_TIMEOUT(steps.size() >= 4, 5000);
        const int held = box->value();
        QTest::mouseRelease(button, Qt::LeftButton);
        const qsizetype atRelease = steps.size();
        QTest::qWait(300);
        QCOMPARE(steps.size(), atRelease);  // nothing at or after the release
        QCOMPARE(box->value(), held);
        QCOMPARE(box->value(), start + sign * int(atRelease));
        // A pause of about 400 ms before the first repeat, then about 100 ms between repeats.
        QVERIFY2(steps[1] - steps[0] >= 350, qPrintable(QString::number(steps[1] - steps[0])));
        for (qsizetype i = 2; i < steps.size(); ++i)
            QVERIFY2(steps[i] - steps[i - 1] >= 80,
                     qPrintable(QString::number(steps[i] - steps[i - 1])));
        // The exported race is the one shown.
        QCOMPARE(box->text(), QString::number(start + sign * int(atRelease)));
    }
};

QTEST_MAIN(TestWindowExports)
#include "tst_windowexports.moc"
