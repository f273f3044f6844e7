// The race box and the six kinds driven through the window as a user would, every exported cell
// checked against the club database's JSON dump: a race number above the maximum, an empty race
// box, each kind cell by cell, and an arrow button held down.
#include <QtTest>

#include <QAbstractButton>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "app/TFlatSpinEditInteger.h"
#include "data/connection/ExportQueries.h"
#include "support/Dump.h"
#include "support/WindowTest.h"
#include "support/WorksheetCells.h"

namespace {

using data::values::JetType;
using data::values::Value;

// One table of the club database's dump.
const testsupport::DumpTable& dumpTable(const QString& name) {
    return testsupport::fixtureDump(QStringLiteral("club.json")).table(name);
}

// The declared type of column `name` of `table`.
JetType columnType(const testsupport::DumpTable& table, const QString& name) {
    return table.columns[static_cast<std::size_t>(table.column(name))].type;
}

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

// The rows a kind gives, each as its cells, worked out from the dump by the kind's conditions
// (NULL satisfies no comparison; Jet compares text without regard to case).
QList<QStringList> expectedRows(int kind, int race, int batch) {
    QList<QStringList> rows;
    const auto take = [](const testsupport::DumpTable& table, int row, const QStringList& columns) {
        QStringList cells;
        for (const QString& column : columns)
            cells << expectedCell(columnType(table, column), table.value(row, column));
        return cells;
    };
    const auto equals = [](const Value& v, qint64 number) {
        return !v.isNull() && v.number() == number;
    };
    const auto nonZero = [](const Value& v) { return !v.isNull() && v.number() != 0; };
    const QStringList pools = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"};
    switch (kind) {
        case 0: {
            const testsupport::DumpTable& xldj = dumpTable(QStringLiteral("xldj"));
            for (int r = 0; r < xldj.rowCount; ++r) {
                const Value& arrive = xldj.value(r, QStringLiteral("arrive"));
                if (arrive.isNull() ||
                    QString::fromStdString(arrive.bytes())
                            .compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ||
                    !nonZero(xldj.value(r, QStringLiteral("MC"))))
                    continue;
                rows << take(
                    xldj, r,
                    {"MC", "area", "name", "foot", "color", "arrive", "speed", "ring", "pnumber"});
            }
            break;
        }
        case 1:
        case 2: {
            const testsupport::DumpTable& handp = dumpTable(QStringLiteral("handp"));
            for (int r = 0; r < handp.rowCount; ++r) {
                if (!equals(handp.value(r, QStringLiteral("rid")), race)) continue;
                if (kind == 1 && !nonZero(handp.value(r, QStringLiteral("mc")))) continue;
                if (kind == 1)
                    rows << take(handp, r,
                                 QStringList{"mc", "name", "area", "foot", "color", "arrive", "ms",
                                             "speed", "ring"} +
                                     pools + QStringList{"pnumber"});
                else
                    rows << take(
                        handp, r,
                        QStringList{"name", "area", "foot", "color", "ring", "hostid", "pnumber"} +
                            pools + QStringList{"htime"});
            }
            break;
        }
        case 3: {
            const testsupport::DumpTable& pigeons = dumpTable(
                batch == 0 ? QStringLiteral("pigeon") : QStringLiteral("pigeon%1").arg(batch + 1));
            const testsupport::DumpTable& host = dumpTable(QStringLiteral("host"));
            for (int p = 0; p < pigeons.rowCount; ++p) {
                const Value& id = pigeons.value(p, QStringLiteral("hostid"));
                for (int h = 0; h < host.rowCount; ++h) {
                    if (id.isNull() ||
                        !equals(host.value(h, QStringLiteral("hostid")), id.number()))
                        continue;
                    rows << (take(host, h, {"name", "area"}) +
                             take(pigeons, p,
                                  QStringList{"foot", "color", "ring", "hostid", "pnumber", "htime",
                                              "remark"} +
                                      pools));
                }
            }
            break;
        }
        case 4: {
            const testsupport::DumpTable& host = dumpTable(QStringLiteral("host"));
            for (int r = 0; r < host.rowCount; ++r)
                rows << take(host, r,
                             {"hostid", "area", "name", "address", "tel", "pcode", "remark"});
            break;
        }
        case 5: {
            const testsupport::DumpTable& series = dumpTable(QStringLiteral("gsresult"));
            QStringList columns = {"mc", "name", "foot"};
            for (int i = 1; i <= 6; ++i)
                columns << QStringLiteral("mc%1").arg(i) << QStringLiteral("speed%1").arg(i);
            columns << QStringLiteral("speed");
            for (int r = 0; r < series.rowCount; ++r) rows << take(series, r, columns);
            break;
        }
    }
    return rows;
}

// Whether the kind's query orders its rows by the first column (名次).
bool orderedByRank(int kind) { return kind == 0 || kind == 1 || kind == 5; }

}  // namespace

class TstWindowExports : public testsupport::WindowTest {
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

QTEST_MAIN(TstWindowExports)
#include "tst_windowexports.moc"
