// The worksheet layer's catalogue: the text of every error code, with its argument, exactly as
// the user reads it. The other suites compare codes; the texts are checked here, once.
#include <QtTest>

#include "worksheet/WorksheetError.h"

using worksheet::ErrorCode;
using worksheet::WorksheetError;

Q_DECLARE_METATYPE(worksheet::ErrorCode)
Q_DECLARE_METATYPE(WorksheetError)

class TestWorksheetTexts : public QObject {
    Q_OBJECT

  private slots:
    void textOfEachCode_data() {
        QTest::addColumn<WorksheetError>("error");
        QTest::addColumn<ErrorCode>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("cannot create")
            << worksheet::cannotCreateFile("/tmp/第3场.xls") << ErrorCode::CannotCreateFile
            << "不能创建文件 /tmp/第3场.xls";
        QTest::newRow("file name as passed")
            << worksheet::cannotCreateFile(" a.xls ") << ErrorCode::CannotCreateFile
            << "不能创建文件  a.xls ";
        QTest::newRow("write failed")
            << worksheet::writeFailed() << ErrorCode::WriteFailed << "写流出错";
        QTest::newRow("text too long") << worksheet::textTooLong("备注") << ErrorCode::TextTooLong
                                       << "字段 '备注' 的文本超过 65527 字节,无法写入工作表";
        QTest::newRow("too many rows") << worksheet::tooManyRows() << ErrorCode::TooManyRows
                                       << "数据行数超过工作表上限 65536 行,无法导出";
    }
    void textOfEachCode() {
        QFETCH(WorksheetError, error);
        QFETCH(ErrorCode, code);
        QFETCH(QString, text);
        QCOMPARE(error.code(), code);
        QCOMPARE(QString::fromUtf8(error.what()), text);
        QCOMPARE(QString::fromStdString(worksheet::worksheetErrorText(code, error.arguments())),
                 text);
    }
};

QTEST_GUILESS_MAIN(TestWorksheetTexts)
#include "tst_worksheettexts.moc"
