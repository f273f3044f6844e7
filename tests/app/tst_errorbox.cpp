// The generic error box (its caption and text rules) and the real modal windows: message boxes,
// the error box and the save dialog, each closed by a timer as a person would close it.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "support/ClubPrefix.h"
#include "app/Dialogs.h"
#include "support/FixturePasswords.h"
#include "support/ModalWindows.h"
#include "support/ScriptedDialogs.h"
#include "app/TApplication.h"
#include "app/Unit1.h"

using testsupport::ClubPrefix;
using testsupport::kClubPassword;
using testsupport::ScriptedDialogs;
using testsupport::whenModalOpens;

// Lets a test table hold exceptions: errorMessage_data() stores std::exception_ptr values in a
// column and errorMessage() fetches them back, and both go through Qt's meta-type system. It has
// to stand at global scope, ahead of the test class.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// An error of a layer of the program's own, which says what went wrong.
struct LayerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a message box showed while it was open.
struct SeenBox {
    // Written out because the constructor below suppresses the implicit one, and the tests need an
    // unfilled SeenBox before their callback runs.
    SeenBox() = default;
    // Takes values out of the box while it is still open, since the box may be gone once the click
    // or key press has closed it.
    explicit SeenBox(const QMessageBox& box)
        : title(box.windowTitle()),
          text(box.text()),
          icon(box.icon()),
          buttons(static_cast<int>(box.buttons().size())),
          width(box.width()),
          owner(box.parentWidget()),
          modal(box.isModal()) {}

    QString title, text;
    // This default equals what realMessageBox() expects, so only the separate seen flag proves
    // that a box was really read.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // No box can have -1 buttons, so a snapshot that was not filled in fails the comparison with
    // 1.
    int buttons = -1;
    int width = 0;
    // Serves for comparing identity with the form; it does not keep the widget alive.
    QWidget* owner = nullptr;
    bool modal = false;
};

}  // namespace

// Checks the error path from its text rules up to the windows on screen. The table-driven tests
// call the plain functions for title, text and message. One test then sends thrown errors through
// the dispatcher into ScriptedDialogs, which records boxes instead of showing them. The
// real-window tests work without that recorder: they arm a callback with whenModalOpens() first
// and trigger the window afterwards, because the triggering call does not return until the
// callback has closed it.
class TestErrorBox : public QObject {
    Q_OBJECT

  private slots:
    // The title is the last path part, cut at its first dot, with the first character kept and the
    // rest in lower case.
    void applicationTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("program") << "/usr/local/bin/raceexport"
                                 << "raceexport";
        // Cut at the dot this leaves RACEEXPORT; R stays and ACEEXPORT is lowered, giving
        // Raceexport.
        QTest::newRow("upper case with suffix") << "C:/Tools/RACEEXPORT.EXE"
                                                << "Raceexport";
        // The dot in the folder v1.2 does not count, as only the last path part is cut.
        QTest::newRow("cut at the first dot") << "/opt/v1.2/race.export.bin"
                                              << "race";
        QTest::newRow("first letter kept") << "/bin/RaceExport"
                                           << "Raceexport";
        QTest::newRow("no folder") << "raceexport"
                                   << "raceexport";
        QTest::newRow("one letter") << "/bin/x"
                                    << "x";
        // The first dot is the first character, so nothing is left and the title is empty.
        QTest::newRow("leading dot") << "/bin/.hidden"
                                     << "";
        QTest::newRow("Chinese name") << "/bin/导出ABC"
                                      << "导出abc";
    }

    void applicationTitle() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        // The leading :: is needed because the test slot of the same name hides the program's
        // function. errorBoxText() and errorMessage() below do the same.
        QCOMPARE(::applicationTitle(path), title);
    }

    // A full stop is added only when the last character sorts after it by code. The full stop is
    // 0x2E, so "!" (0x21), "-" (0x2D) and a space (0x20) get none, while "/" (0x2F), digits,
    // letters and Chinese characters do.
    void errorBoxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "abc"
                                << "abc.";
        QTest::newRow("full stop") << "abc."
                                   << "abc.";
        QTest::newRow("Chinese sorts after the full stop") << "数据库"
                                                           << "数据库.";
        QTest::newRow("exclamation mark sorts before it") << "x!"
                                                          << "x!";
        QTest::newRow("hyphen sorts before it") << "x-"
                                                << "x-";
        QTest::newRow("slash sorts after it") << "a/b/"
                                              << "a/b/.";
        QTest::newRow("digit") << "错误 42"
                               << "错误 42.";
        QTest::newRow("trailing space") << "abc "
                                        << "abc ";
        // In UTF-16 the bird is the pair D83D DD4A. Both halves are above 0x2E, so the stop is
        // added, and it must follow the whole pair.
        QTest::newRow("outside the BMP") << "信鸽🕊"
                                         << "信鸽🕊.";
        // There is no last character to compare, so the text stays empty and gets no lone full
        // stop.
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorBoxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(::errorBoxText(message), shown);
    }

    // The standard library's own errors carry its English texts; the user sees the program's.
    void errorMessage_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("shown");
        // Wraps a value of any type as an exception_ptr, so that different error classes, and even
        // an int, fit one column.
        const auto error = [](auto e) { return std::make_exception_ptr(e); };
        QTest::newRow("a layer's error") << error(LayerError("写流出错")) << "写流出错";
        QTest::newRow("out of memory") << error(std::bad_alloc()) << "内存不足";
        // This class derives from std::bad_alloc, so it shares the memory text.
        QTest::newRow("an array too large") << error(std::bad_array_new_length()) << "内存不足";
        // A length_error is a logic_error and not a bad_alloc, so it needs its own case to count
        // as lack of memory.
        QTest::newRow("a vector too large")
            << error(std::length_error("vector::reserve")) << "内存不足";
        QTest::newRow("out of range")
            << error(std::out_of_range("vector::_M_range_check: __n (which is 7)")) << "未知错误";
        // LayerError derives from runtime_error and keeps its text, while runtime_error itself
        // does not: the exact type decides.
        QTest::newRow("a bare runtime_error")
            << error(std::runtime_error("locale::facet::_S_create_c_locale name not valid"))
            << "未知错误";
        // system_error also derives from runtime_error, so being a derived class is not enough for
        // a text to be shown.
        QTest::newRow("a system error")
            << error(std::system_error(std::make_error_code(std::errc::io_error))) << "未知错误";
        QTest::newRow("a bad cast") << error(std::bad_cast()) << "未知错误";
        QTest::newRow("an empty optional") << error(std::bad_optional_access()) << "未知错误";
        QTest::newRow("not an exception") << error(42) << "未知错误";
        // Control characters become visible as \x and two upper-case hex digits: the line feed
        // turns into \x0A and 0x1B into \x1B. The rest, "[31m" included, stays as it is.
        QTest::newRow("a control character in a name")
            << error(LayerError("不能创建文件 a\nb\x1b[31m.xls"))
            << "不能创建文件 a\\x0Ab\\x1B[31m.xls";
    }

    void errorMessage() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, shown);
        QCOMPARE(::errorMessage(error), shown);
    }

    void handlerErrorGoesToTheGenericBox() {
        ScriptedDialogs dialogs;
        QWidget window;
        window.show();
        window.activateWindow();
        // The boxes are expected to belong to this window, so it must be the active one before
        // anything is thrown.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Three calls, of which the middle one throws nothing, must leave exactly two boxes. An
        // exception that escaped the dispatcher would end the test here.
        dispatchGuarded([] { throw LayerError("打开数据库失败"); });
        dispatchGuarded([] {});
        dispatchGuarded([] { throw 42; });
        QCOMPARE(dialogs.boxes.size(), 2);
        for (const ScriptedDialogs::Box& box : dialogs.boxes) {
            QVERIFY(box.error);
            // The caption expected is this test program's own name, already in the form
            // applicationTitle() gives.
            QCOMPARE(box.caption, QStringLiteral("tst_errorbox"));
            QCOMPARE(box.owner.data(), &window);
        }
        QCOMPARE(dialogs.boxes[0].text, QStringLiteral("打开数据库失败."));
        QVERIFY(!dialogs.boxes[1].text.isEmpty());
    }

    void realMessageBox() {
        ClubPrefix prefix;
        QVERIFY(prefix.installDatabase());
        QVERIFY(prefix.writePassword(kClubPassword));
        QPointer<TForm1> form;
        {
            // The recorder lives only in this block. It has to be gone before the button is
            // clicked, or the click would be recorded and no real box would open.
            ScriptedDialogs startUp;  // the start-up must not open a real box here
            form = new TForm1;
            QCOMPARE(startUp.texts(), QStringList());
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));

        // Both are captured by reference and filled while the click below is still running, so
        // they must outlive that click.
        SeenBox box;
        bool seen = false;
        whenModalOpens(
            [&](QWidget* widget) {
                auto* shown = qobject_cast<QMessageBox*>(widget);
                QVERIFY(shown);
                // The snapshot comes before the click on OK, which closes the box.
                box = SeenBox(*shown);
                QAbstractButton* ok = shown->button(QMessageBox::Ok);
                QVERIFY(ok);
                QTest::mouseClick(ok, Qt::LeftButton);
            },
            &seen);
        // Export with no file chosen: the program's own message.
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        // Checked first, since without a box the comparisons below would only see the defaults of
        // SeenBox.
        QVERIFY(seen);
        QCOMPARE(box.title, QStringLiteral("系统提示"));
        QCOMPARE(box.text, QStringLiteral("请输入你要保存的文件名!"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, 1);
        // Wide enough for a window manager to draw the whole caption beside its buttons.
        QVERIFY2(box.width >= captionFitWidth(box.title), qPrintable(QString::number(box.width)));
        QCOMPARE(box.owner, form.data());
        QVERIFY(box.modal);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(form->isVisible());
        // QPointer does not own the form. It is deleted here, while the prefix it was started on
        // still exists.
        delete form.data();
    }

    void realErrorBox() {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SeenBox box;
        bool seen = false;
        whenModalOpens(
            [&](QWidget* widget) {
                auto* shown = qobject_cast<QMessageBox*>(widget);
                QVERIFY(shown);
                box = SeenBox(*shown);
                // Return presses the default button, so the box must be closable from the keyboard
                // too.
                QTest::keyClick(shown, Qt::Key_Return);
            },
            &seen);
        // Called directly, without a handler that throws. It blocks until the callback has closed
        // the box.
        handleException(std::make_exception_ptr(LayerError("数据库")));
        QVERIFY(seen);
        QCOMPARE(box.title, QStringLiteral("tst_errorbox"));
        QCOMPARE(box.text, QStringLiteral("数据库."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, 1);
        QVERIFY2(box.width >= captionFitWidth(box.title), qPrintable(QString::number(box.width)));
        QVERIFY(window.isVisible());
    }

    // The two real-box tests hold their boxes to this width as a minimum, so a result that ignored
    // the caption would make those checks empty.
    void captionFitWidthGrowsWithTheCaption() {
        // Room for the buttons even with no caption, and more for each character.
        const int none = captionFitWidth(QString());
        QVERIFY(none >= 60);
        QVERIFY(captionFitWidth(QStringLiteral("系统提示")) > none);
        QVERIFY(captionFitWidth(QStringLiteral("raceexport")) > none);
        QVERIFY(captionFitWidth(QStringLiteral("系统提示系统提示")) >
                captionFitWidth(QStringLiteral("系统提示")));
        // The short success message's box used to be 120 pixels wide and lost its caption.
        QVERIFY(captionFitWidth(QStringLiteral("系统提示")) > 120);
    }

    void realSaveDialog() {
        ClubPrefix prefix;
        QVERIFY(prefix.installDatabase());
        QVERIFY(prefix.writePassword(kClubPassword));
        {
            // The name typed later must already exist, otherwise the dialog would have no reason
            // to ask about overwriting. The block closes the file again.
            QFile existing(prefix.outputPath(QStringLiteral("report.xls")));
            QVERIFY(existing.open(QIODevice::WriteOnly));
        }
        QPointer<TForm1> form;
        {
            ScriptedDialogs startUp;  // the start-up must not open a real box here
            form = new TForm1;
            QCOMPARE(startUp.texts(), QStringList());
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* speed = form->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("Edit1"));

        // An existing file is taken without a question, and still gets the suffix.
        bool seen = false;
        QStringList filters;
        QStringList filtersShown;
        // Starts as true, so the check below fails unless the callback has looked at the dialog.
        bool native = true;
        whenModalOpens(
            [&](QWidget* widget) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                QVERIFY(dialog);
                filters = dialog->nameFilters();
                // The filter box shows the description alone, as the platform's dialog does.
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                // The type box and the name box are found by the object names Qt gives them inside
                // its own dialog. A native dialog has no such child widgets.
                QVERIFY(types);
                for (int i = 0; i < types->count(); ++i) filtersShown << types->itemText(i);
                native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
                // Typed into the name box and confirmed with Enter, as a person would.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(prefix.outputPath(QStringLiteral("report.xls")));
                QTest::keyClick(name, Qt::Key_Return);
            },
            &seen);
        QTest::mouseClick(speed, Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(!native);
        QCOMPARE(filters, QStringList{QStringLiteral("EXCEL文件 (*.xls)")});
        QCOMPARE(filtersShown, QStringList{QStringLiteral("EXCEL文件")});
        // The suffix is added to whatever was typed: report.xls becomes report.xls.xls.
        QCOMPARE(edit->text(), prefix.outputPath(QStringLiteral("report.xls.xls")));
        QVERIFY(!QApplication::activeModalWidget());

        // Opened again, it shows the last choice; cancelling changes nothing.
        seen = false;
        QStringList selected;
        whenModalOpens(
            [&](QWidget* widget) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                QVERIFY(dialog);
                selected = dialog->selectedFiles();
                dialog->reject();
            },
            &seen);
        QTest::mouseClick(speed, Qt::LeftButton);
        QVERIFY(seen);
        // The dialog remembers the name as typed, with one suffix, while the edit field keeps the
        // name with two.
        QCOMPARE(selected, QStringList{prefix.outputPath(QStringLiteral("report.xls"))});
        QCOMPARE(edit->text(), prefix.outputPath(QStringLiteral("report.xls.xls")));
        delete form.data();
    }
};

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
