/*
 * Runs the real window on a temporary prefix and works its controls with simulated mouse and key
 * events. setUpWindowTest() must come first, since installClub() and chooseFile() use the prefix
 * and dialogs it makes; installClub() comes before openWindow() so that start-up finds the
 * database. tearDownWindowTest() removes the window before it checks the database and drops the
 * prefix.
 */
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"

namespace testsupport {

bool WindowTest::setUpWindowTest() {
    prefix_ = std::make_unique<ClubPrefix>();
    if (!prefix_->isValid()) {
        QTest::qFail("cannot make the temporary prefix", __FILE__, __LINE__);
        return false;
    }
    dialogs_ = std::make_unique<ScriptedDialogs>();
    // QVERIFY2 returns from this lambda only: the test is marked as failed, but the box goes on.
    dialogs_->whileShown = [](const ScriptedDialogs::Box&) {
        QVERIFY2(!QApplication::overrideCursor(), "a box is shown with the wait cursor on");
    };
    return true;
}

void WindowTest::tearDownWindowTest() {
    // form_ is a QPointer, so it turns null by itself; when no window was opened this deletes
    // null, which does nothing.
    delete form_.data();
    // The skin leaves the application once control is back in the event loop.
    QTRY_COMPARE(qApp->styleSheet(), QString());
    if (prefix_) prefix_->databaseUnchanged();
    dialogs_.reset();
    prefix_.reset();
}

bool WindowTest::installClub(const QString& fixture, const QByteArray& password) {
    if (!prefix_->installDatabase(fixture)) return false;
    // Only a null password skips the settings file; an empty one that is not null is still
    // written.
    return password.isNull() || prefix_->writePassword(password);
}

bool WindowTest::openWindow() {
    form_ = new TForm1;
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_)) return false;
    form_->activateWindow();
    return QTest::qWaitForWindowActive(form_);
}

// A failed check returns from choose() alone, so the caller carries on with the test already
// marked as failed.
void WindowTest::choose(int kind, int race, int batch) {
    auto* group = control<TRadioGroup>("RadioGroup1");
    QVERIFY(group);
    QTest::mouseClick(group->button(kind), Qt::LeftButton);
    QCOMPARE(group->itemIndex(), kind);

    auto* spin = control<TFlatSpinEditInteger>("r1");
    QVERIFY(spin);
    QTest::mouseClick(spin->editor(), Qt::LeftButton);
    // Select everything first, so that the typed digits replace the old number instead of joining
    // it.
    QTest::keyClick(spin->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin->editor(), QString::number(race));
    QTest::keyClick(spin->editor(), Qt::Key_Tab);
    QCOMPARE(spin->value(), race);

    auto* list = control<QComboBox>("p1");
    QVERIFY(list);
    list->setFocus();
    // Home gives a known start at index 0, so `batch` presses of Down end at index `batch`: for 2,
    // 0 then 1 then 2.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < batch; ++i) QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), batch);
}

QString WindowTest::chooseFile(const QString& path) {
    // The answer is queued before the click, because mouseClick() delivers its events before it
    // returns.
    dialogs_->nextFileNames << path;
    QTest::mouseClick(control<QToolButton>("SpeedButton1"), Qt::LeftButton);
    return control<QLineEdit>("Edit1")->text();
}

void WindowTest::clickExport() {
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
}

void WindowTest::clickExit() { QTest::mouseClick(control<QPushButton>("Button5"), Qt::LeftButton); }

}  // namespace testsupport
