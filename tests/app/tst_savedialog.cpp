// The save dialog's own texts: Chinese whatever the locale (the suites run under C.UTF-8), in the
// labels and buttons, and in the file list's sizes, types and dates, whose columns show them
// whole at the dialog's first size, also at 144 pixels per inch without the toolkit's scaling.
#include <QtTest>

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>

#include "app/TApplication.h"
#include "app/TSaveDialog.h"
#include "support/WindowTest.h"

namespace {

// Whether `text` holds a Latin letter (an English word, a month's name).
bool hasLatinLetters(const QString& text) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return latin.match(text).hasMatch();
}

}  // namespace

class TestSaveDialog : public testsupport::WindowTest {
    Q_OBJECT

    QString folder_;
    QFileDialog* dialog_ = nullptr;
    QTreeView* list_ = nullptr;

    // The row of `name` in the shown folder.
    QModelIndex rowOf(const QString& name) const {
        const QAbstractItemModel* model = list_->model();
        const QModelIndex root = list_->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            if (model->index(r, 0, root).data().toString() == name) return model->index(r, 0, root);
        return {};
    }
    QString cell(const QString& name, int column) const {
        const QModelIndex row = rowOf(name);
        return row.sibling(row.row(), column).data().toString();
    }

  private slots:
    void init() {
        QVERIFY(setUpWindowTest());
        QVERIFY(openClubWindow());
        // The dialog is made at the first choice of a file.
        chooseFile(QString());
        dialog_ = form()->SaveDialog1;
        QVERIFY(dialog_);
        folder_ = QFileInfo(prefix().outputPath(QStringLiteral("a.xls"))).absolutePath();
        QFile sheet(folder_ + QStringLiteral("/周报.xls"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        QCOMPARE(sheet.write(QByteArray(2048, 'x')), qint64(2048));
        sheet.close();
        QVERIFY(QDir(folder_).mkpath(QStringLiteral("存档")));
        dialog_->setDirectory(folder_);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_));
        list_ = dialog_->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(list_);
        QTRY_VERIFY(rowOf(QStringLiteral("周报.xls")).isValid() &&
                    rowOf(QStringLiteral("存档")).isValid());
    }
    void cleanup() {
        if (dialog_) dialog_->hide();
        dialog_ = nullptr;
        tearDownWindowTest();
    }

    void labelsAndButtonsAreChinese() {
        for (QLabel* label : dialog_->findChildren<QLabel*>())
            QVERIFY2(!hasLatinLetters(label->text().remove(QRegularExpression("\\(&?[A-Z]\\)"))) ||
                         label->text().contains(QLatin1Char('/')),
                     qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
        for (QPushButton* button : dialog_->findChildren<QPushButton*>())
            QVERIFY2(!hasLatinLetters(button->text().remove(QRegularExpression("\\(&?[A-Z]\\)"))),
                     qPrintable(button->text()));
        // The toolkit's own title for a save dialog.
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("另存为"));
    }

    void fileListTextsAreChinese() {
        QCOMPARE(cell(QStringLiteral("周报.xls"), 2), QStringLiteral("EXCEL文件"));
        QCOMPARE(cell(QStringLiteral("存档"), 2), QStringLiteral("文件夹"));
        QCOMPARE(cell(QStringLiteral("周报.xls"), 1), QStringLiteral("2.00 KiB"));
        QCOMPARE(cell(QStringLiteral("存档"), 1), QString());
        const QDateTime modified = QFileInfo(folder_ + QStringLiteral("/周报.xls")).lastModified();
        QCOMPARE(
            cell(QStringLiteral("周报.xls"), 3),
            QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
        QVERIFY(!hasLatinLetters(cell(QStringLiteral("周报.xls"), 3)));
        for (int column = 0; column < 4; ++column)
            QVERIFY(
                !hasLatinLetters(list_->model()->headerData(column, Qt::Horizontal).toString()));
    }

    // At the dialog's first size every column shows its longest text whole, and the columns fit
    // the list's width.
    void columnsShowTheirTextsWhole() {
        const QFontMetrics metrics(list_->font());
        QHeaderView* header = list_->header();
        for (const QString& name : {QStringLiteral("周报.xls"), QStringLiteral("存档")}) {
            for (int column = 1; column < 4; ++column) {
                const QString text = cell(name, column);
                QVERIFY2(
                    header->sectionSize(column) > metrics.horizontalAdvance(text) + 8,
                    qPrintable(
                        QStringLiteral("%1 in %2 px").arg(text).arg(header->sectionSize(column))));
            }
        }
        // The name column has room for a usual file name beside its icon, also where the fonts
        // grow without the toolkit's scaling (CTest runs this suite at 144 pixels per inch so).
        const int name =
            metrics.horizontalAdvance(TSaveDialog::sampleFileName()) + list_->iconSize().width();
        QVERIFY2(header->sectionSize(0) > name,
                 qPrintable(QStringLiteral("%1 px for %2").arg(header->sectionSize(0)).arg(name)));
        int total = 0;
        for (int column = 0; column < 4; ++column) total += header->sectionSize(column);
        QVERIFY2(total <= list_->viewport()->width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(total).arg(list_->viewport()->width())));
    }
};

// The program's own application object, which loads the toolkit's Chinese texts.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TestSaveDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_savedialog.moc"
