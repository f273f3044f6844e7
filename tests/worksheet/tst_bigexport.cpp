// The race-results list of the large club database written whole: the largest race that fits a
// worksheet, and one that does not, which fits an xlsx sheet.
#include <QtTest>

#include "data/connection/ExportQueries.h"
#include "worksheet/ExportFile.h"
#include "worksheet/ExportToWorksheet.h"
#include "worksheet/XlsxFile.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"
#include "support/UnchangedFixtures.h"
#include "support/WorksheetCells.h"

// The cases share one connection to the large database, opened once for the whole class. A skip in
// initTestCase skips the cases too, so they may rely on the connection being open.
class TestBigExport : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // The loader has to be set before the case that writes an xlsx file runs.
        worksheet::setXlsxFileLoader(&worksheet::linkedXlsxFile);
        big_ = fixtures_.sharedPath(QStringLiteral("fixtures/big.mdb"));
        if (big_.isEmpty())
            QSKIP("../shared/fixtures/big.mdb is absent: the large export is not checked");
        // The connection asks for read mode, since the database is a watched fixture that must
        // keep its bytes, size and time.
        connection_.setConnectionString(
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + big_.toStdString() + ";Mode=Read");
        connection_.open();
    }

    // Runs after each case, so a change of the database is reported with the case that made it.
    // The returned value is not needed, because check() itself fails the running test.
    void cleanup() { fixtures_.check(); }

    void fullestRaceFillsEveryWorksheetRow() {
        data::connection::TADOQuery query(connection_);
        data::connection::SelectQuery(query, 1, 1, 0);
        query.open();
        // With the heading this makes 65535 + 1 = 65536 rows, exactly the worksheet's limit.
        QCOMPARE(query.recordCount(), 65535);
        const QString path = dir_.filePath(QStringLiteral("race1.xls"));
        worksheet::ExportToWorksheet(path.toStdString(), worksheet::ExportOptions{}, query);

        const testsupport::WorksheetCells cells = testsupport::readWorksheetCells(path);
        QVERIFY(cells.readable && cells.startsWithBof && cells.endsWithEof);
        QCOMPARE(cells.duplicateCells, 0);
        QCOMPARE(cells.rows.size(), 65536);
        QCOMPARE(cells.cell(0, 0).toString(), QStringLiteral("名次"));
        QCOMPARE(cells.cell(0, 17).toString(), QStringLiteral("参赛卡号"));
        // Sorted by placing, and the speed falls as the placing rises.
        double previousSpeed = 1e300;
        // Row 0 is the heading, so the data begins at 1 and the placing must equal the row number,
        // without gaps or repeats. The speed must fall strictly: two equal neighbours would fail
        // as well.
        for (int r = 1; r < cells.rows.size(); ++r) {
            QCOMPARE(cells.cell(r, 0).toInt(), r);
            const double speed = cells.cell(r, 7).toDouble();
            QVERIFY2(speed < previousSpeed, qPrintable(QString::number(r)));
            previousSpeed = speed;
        }
        // The export walks the query to its end, and these two checks require that it is
        // afterwards on a valid row again.
        QVERIFY(query.bookmarkValid(query.bookmark()));
        QVERIFY(!query.eof());
    }

    void raceBeyondTheRowLimitLeavesTheOldFile() {
        const QString path = dir_.filePath(QStringLiteral("race2.xls"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        data::connection::TADOQuery query(connection_);
        data::connection::SelectQuery(query, 1, 2, 0);
        query.open();
        // 70000 rows and the heading exceed the 65536 rows of a worksheet.
        QCOMPARE(query.recordCount(), 70000);
        try {
            worksheet::ExportToWorksheet(path.toStdString(), worksheet::ExportOptions{}, query);
            QFAIL("a race of 70,000 rows was written");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("数据行数超过工作表上限 65536 行,无法导出"));
        }
        // The three bytes of the old content are too short for a record head, so a readable result
        // would mean that worksheet records had been written over them.
        QCOMPARE(testsupport::readWorksheetCells(path).readable, false);
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // The race that does not fit a worksheet goes whole into an xlsx sheet, as openpyxl reads it.
    void raceBeyondTheWorksheetGoesWholeIntoXlsx() {
        const QString path = dir_.filePath(QStringLiteral("race2.xlsx"));
        data::connection::TADOQuery query(connection_);
        data::connection::SelectQuery(query, 1, 2, 0);
        query.open();
        worksheet::ExportOptions options;
        options.format = worksheet::OutputFormat::Xlsx;
        worksheet::exportToFile(path.toStdString(), options, query);
        QProcess reader;
        // An independent library reads the result. The count starts at 1 for the heading already
        // taken, giving 70000 + 1 = 70001, and the last row read must carry placing 70000.
        reader.start("/usr/bin/python3",
                     {"-c",
                      "import sys, openpyxl\n"
                      "rows = openpyxl.load_workbook(sys.argv[1], read_only=True)"
                      ".worksheets[0].iter_rows(values_only=True)\n"
                      "first = next(rows); count = 1; last = None\n"
                      "for last in rows: count += 1\n"
                      "print(count, first[0], first[17], last[0], sep='|')\n",
                      path});
        // The limit is in milliseconds, five minutes, as reading this many rows takes a while.
        QVERIFY(reader.waitForFinished(300000));
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
                 QStringLiteral("70001|名次|参赛卡号|70000"));
    }

  private:
    // Declared first and so destroyed last, after the connection to the database it watches has
    // gone.
    testsupport::UnchangedFixtures fixtures_;
    QString big_;
    QTemporaryDir dir_;
    data::connection::TADOConnection connection_;
};

QTEST_GUILESS_MAIN(TestBigExport)
#include "tst_bigexport.moc"
