// The worksheet layer's catalogue: the text of every error code, with its argument, exactly as
// the user reads it. The other suites compare codes; the texts are checked here, once.
#include <QtTest>

#include "worksheet/WorksheetError.h"

using worksheet::ErrorCode;
using worksheet::WorksheetError;

// Checks what each worksheet error says to the user, word for word. A data table pairs errors
// built by the worksheet functions with the code and text expected of them, and one test body runs
// once per row; a second test walks libxlsxwriter's numeric codes without a table. The metatype
// declarations let Qt Test store both types as table cells.
Q_DECLARE_METATYPE(worksheet::ErrorCode)
Q_DECLARE_METATYPE(WorksheetError)

class TestWorksheetTexts : public QObject {
    Q_OBJECT

  private slots:
    void textOfEachCode_data() {
        // The column names and types must match the QFETCH calls in textOfEachCode(), which look
        // the values up by name.
        QTest::addColumn<WorksheetError>("error");
        QTest::addColumn<ErrorCode>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("cannot create")
            << worksheet::cannotCreateFile("/tmp/第3场.xls") << ErrorCode::CannotCreateFile
            << "不能创建文件 /tmp/第3场.xls";
        // The name is neither trimmed nor quoted, so the message's own space and the name's
        // leading one stand side by side.
        QTest::newRow("file name as passed")
            << worksheet::cannotCreateFile(" a.xls ") << ErrorCode::CannotCreateFile
            << "不能创建文件  a.xls ";
        QTest::newRow("write failed")
            << worksheet::writeFailed() << ErrorCode::WriteFailed << "写流出错";
        QTest::newRow("text too long") << worksheet::textTooLong("备注") << ErrorCode::TextTooLong
                                       << "字段 '备注' 的文本超过 65527 字节,无法写入工作表";
        QTest::newRow("too many rows") << worksheet::tooManyRows() << ErrorCode::TooManyRows
                                       << "数据行数超过工作表上限 65536 行,无法导出";
        QTest::newRow("too many rows for xlsx")
            << worksheet::tooManyRows(1048576) << ErrorCode::TooManyRows
            << "数据行数超过工作表上限 1048576 行,无法导出";
        QTest::newRow("text too long for xlsx")
            << worksheet::xlsxTextTooLong("备注") << ErrorCode::XlsxTextTooLong
            << "字段 '备注' 的文本超过 32767 个字符,无法写入 xlsx 工作表";
        // Code 2 must come out as CannotCreateFile, with the file name, rather than as XlsxFailed
        // like the two codes below.
        QTest::newRow("libxlsxwriter cannot create the file")
            << worksheet::xlsxFailed(2, "/tmp/第3场.xlsx") << ErrorCode::CannotCreateFile
            << "不能创建文件 /tmp/第3场.xlsx";
        QTest::newRow("libxlsxwriter's zip error")
            << worksheet::xlsxFailed(5, "a.xlsx") << ErrorCode::XlsxFailed
            << "写 xlsx 文件出错,磁盘可能已满";
        QTest::newRow("a code libxlsxwriter did not have")
            << worksheet::xlsxFailed(99, "a.xlsx") << ErrorCode::XlsxFailed
            << "写 xlsx 文件出错 (错误码 99)";
    }
    void textOfEachCode() {
        QFETCH(WorksheetError, error);
        QFETCH(ErrorCode, code);
        QFETCH(QString, text);
        QCOMPARE(error.code(), code);
        QCOMPARE(QString::fromUtf8(error.what()), text);
        // The text rebuilt from the code and the stored arguments must equal what(), so the
        // arguments have to survive in the error.
        QCOMPARE(QString::fromStdString(worksheet::worksheetErrorText(code, error.arguments())),
                 text);
    }

    // Each of libxlsxwriter's error codes has a Chinese text of its own.
    void textOfEachXlsxCode() {
        QSet<QString> seen;
        for (int code = 1; code < 27; ++code) {
            const QString text = QString::fromStdString(worksheet::xlsxErrorText(code));
            // The text for 99 above shows that "错误码" marks a bare number, so finding it here means
            // a code without its own text; a text already in seen means two codes share one.
            QVERIFY2(!text.contains("错误码") && !seen.contains(text), qPrintable(text));
            seen.insert(text);
        }
    }
};

QTEST_GUILESS_MAIN(TestWorksheetTexts)
#include "tst_worksheettexts.moc"
