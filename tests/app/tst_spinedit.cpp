// The race-number spin box driven by keys and the mouse as the user would.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/TFlatSpinEditInteger.h"

namespace {

// The window around the box: an edit before it and one after it, and a count of the keys that reach
// it.
class Host : public QWidget {
  public:
    // The widgets are children of the window, so they are deleted with it and the raw pointers
    // need no cleanup. Creation, geometry and tab order all run top to bottom.
    Host() {
        QPalette colours = palette();
        // The pixel checks in lookAtRest and whiteWhileFocusedOrHovered compare with exactly this
        // colour, so it is fixed here instead of left to the desktop's theme.
        colours.setColor(QPalette::Window, QColor(212, 208, 200));
        setPalette(colours);
        before = new QLineEdit(this);
        box = new TFlatSpinEditInteger(this);
        after = new QLineEdit(this);
        before->setGeometry(10, 10, 100, 24);
        box->setGeometry(10, 50, 70, 23);
        after->setGeometry(10, 90, 100, 24);
        // Each call links one pair, so the two together give before, box, after. The keyboard
        // entry tests walk this chain in both directions.
        setTabOrder(before, box);
        setTabOrder(box, after);
        resize(200, 130);
    }

    QLineEdit* before;
    TFlatSpinEditInteger* box;
    QLineEdit* after;
    // Qt passes a key that a child widget ignores on to its parent, so 0 means the box consumed
    // every key sent to it, the refused ones included.
    int keysReceived = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++keysReceived;
        QWidget::keyPressEvent(event);
    }
};

// Types `text` into `widget`, one key per character, also characters beyond Latin-1.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The char overload of keyClick works out a key code from an ASCII character. Anything
        // beyond that, such as a full-width digit, has to travel as the event's text with an
        // unknown key.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// What holding an arrow button showed: the value right after the press, the times of the repeats
// (milliseconds after the press), the value at the release and the steps that came after it.
struct HeldButton {
    int valueAtPress = 0;
    // Holds only auto-repeats: holdButton clears the entry left by the press itself, so index 0 is
    // the first repeat after the initial delay.
    QList<qint64> repeats;
    int valueAtRelease = 0;
    int stepsAfterRelease = 0;
};

// Presses `button` of `box`, holds it until `repeats` repeats have come (or 5 s have passed),
// releases it and watches a while longer.
HeldButton holdButton(TFlatSpinEditInteger* box, QAbstractButton* button, int repeats) {
    HeldButton held;
    QElapsedTimer clock;
    // Tells the lambda below which phase it is in. It is captured by reference, so flipping it
    // later redirects the counting without a new connection.
    bool released = false;
    // The lambda refers to locals of this function. The connection is kept so that it can be cut
    // before they go out of scope.
    const QMetaObject::Connection watch =
        QObject::connect(box, &TFlatSpinEditInteger::changed, box, [&] {
            if (released)
                ++held.stepsAfterRelease;
            else if (clock.isValid())
                held.repeats << clock.elapsed();
        });
    // Started before the press, so a step made during the press finds a valid clock.
    clock.start();
    QTest::mousePress(button, Qt::LeftButton);
    // Read before any waiting, so it shows the step of the press alone and not one of a later
    // repeat.
    held.valueAtPress = box->value();
    held.repeats.clear();  // the press's own step
    (void)QTest::qWaitFor([&] { return held.repeats.size() >= repeats; }, 5000);
    // Taken before the release is sent, so that a step caused by the release would show up as a
    // difference from the value read later.
    held.valueAtRelease = box->value();
    // Must be set before mouseRelease: a step sent while the release is handled then counts as one
    // after it, not as another repeat.
    released = true;
    QTest::mouseRelease(button, Qt::LeftButton);
    // Three times the repeat interval of about 100 ms, so a repeat timer left running would show
    // itself in stepsAfterRelease.
    QTest::qWait(300);
    // Without this, the next change of the box would write into locals that no longer exist.
    QObject::disconnect(watch);
    return held;
}

// The gaps between successive times.
QList<qint64> gaps(const QList<qint64>& times) {
    QList<qint64> result;
    // n times give n - 1 gaps: 400, 500, 605 become 100, 105. An empty list or a single time gives
    // an empty list.
    for (int i = 1; i < times.size(); ++i) result << times[i] - times[i - 1];
    return result;
}

// Takes its list by value because sorting reorders it. With an even count it returns the upper of
// the two middle values: 90, 100, 110, 300 gives index 4 / 2 = 2, so 110. An empty list gives 0,
// which would pass an upper limit, so callers check the size first.
qint64 median(QList<qint64> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// Every test function, and every row of its _data function, runs between its own init and cleanup,
// so each starts with a new window and a box at its initial value. Inputs go to the inner editor
// or the buttons, as real events would, and results are read from the box.
class TestSpinEdit : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startsAtZeroWithTheBounds();
    void typedCharacters_data();
    void typedCharacters();
    void decimalSeparatorFollowsTheLocale();
    void editingKeysPassThrough();
    void arrowKeys_data();
    void arrowKeys();
    void arrowButtons_data();
    void arrowButtons();
    void buttonsRepeatWhileHeld_data();
    void buttonsRepeatWhileHeld();
    void heldButtonStopsAtTheBound_data();
    void heldButtonStopsAtTheBound();
    void buttonsTakeNoFocus();
    void cutAndPasteUnfiltered();
    void keyboardEntrySelectsAll_data();
    void keyboardEntrySelectsAll();
    void mouseEntryDoesNotSelectAll();
    void value_data();
    void value();
    void setValueClamps_data();
    void setValueClamps();
    void clampOnLeaving_data();
    void clampOnLeaving();
    void switchingWindowsDoesNotClamp();
    void enterRefused_data();
    void enterRefused();
    void changedSignal();
    void lookAtRest();
    void whiteWhileFocusedOrHovered();
    void buttonsSitInsideTheRightEnd();

  private:
    // Gives the box the focus the way the Tab key does, with an empty text.
    void enterEmpty();

    // Valid between init and cleanup. Qt Test also calls cleanup after a failed check, so a
    // failing test leaves no window behind for the next.
    std::unique_ptr<Host> host_;
};

void TestSpinEdit::init() {
    host_ = std::make_unique<Host>();
    host_->show();
    host_->activateWindow();
    // Only a widget in the active window can hold the keyboard focus, so hasFocus() checks would
    // fail at random without this wait. If it fails here, the test function itself is not run.
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
}

void TestSpinEdit::cleanup() { host_.reset(); }

void TestSpinEdit::enterEmpty() {
    // The Tab reason matters: focus by keyboard is treated differently from focus by mouse, as the
    // two entry tests show.
    host_->box->editor()->setFocus(Qt::TabFocusReason);
    host_->box->setText(QString());
    // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test carries on, so this check stands last, after the setup is done.
    QVERIFY(host_->box->editor()->hasFocus());
}

void TestSpinEdit::startsAtZeroWithTheBounds() {
    TFlatSpinEditInteger* box = host_->box;
    QCOMPARE(box->text(), QStringLiteral("0"));
    QCOMPARE(box->value(), 0);
    QCOMPARE(box->minValue(), 0);
    QCOMPARE(box->maxValue(), 10000);
    // Host gives the box no object name, so these names come from the box itself.
    QCOMPARE(box->editor()->objectName(), QStringLiteral("r1_edit"));
    QCOMPARE(box->upButton()->objectName(), QStringLiteral("r1_up"));
    QCOMPARE(box->downButton()->objectName(), QStringLiteral("r1_down"));
}

void TestSpinEdit::typedCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // The row name and the typed text are both built from the loop character, giving ten rows from
    // "digit 0" to "digit 9".
    for (char digit = '0'; digit <= '9'; ++digit)
        QTest::addRow("digit %c", digit) << QString(QLatin1Char(digit)) << true;
    QTest::newRow("plus") << QStringLiteral("+") << true;
    QTest::newRow("minus") << QStringLiteral("-") << true;
    // Taken from the default locale instead of written as a point, so the row holds on a machine
    // that uses a comma.
    QTest::newRow("decimal separator") << QLocale().decimalPoint() << true;
    QTest::newRow("small letter") << QStringLiteral("a") << false;
    QTest::newRow("capital letter") << QStringLiteral("Z") << false;
    QTest::newRow("space") << QStringLiteral(" ") << false;
    QTest::newRow("slash") << QStringLiteral("/") << false;
    QTest::newRow("star") << QStringLiteral("*") << false;
    QTest::newRow("equals") << QStringLiteral("=") << false;
    // A letter that could belong to a number such as 1e3 is still refused.
    QTest::newRow("letter e") << QStringLiteral("e") << false;
    // QChar::isDigit accepts this character, so the row would fail if the box filtered with that
    // test instead of a narrower one.
    QTest::newRow("full-width digit") << QStringLiteral("５") << false;
    QTest::newRow("Chinese character") << QStringLiteral("赛") << false;
}

void TestSpinEdit::typedCharacters() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    enterEmpty();
    QSignalSpy beeps(host_->box, &TFlatSpinEditInteger::beeped);
    // The count belongs to the class and not to one box, so it runs on across tests. Only the
    // difference from this starting point means anything.
    const int beepsBefore = TFlatSpinEditInteger::beepCount();

    // The leading 1 is always accepted, so a refused character must leave exactly "1": it is
    // neither inserted nor allowed to wipe what was there.
    typeText(host_->box->editor(), QStringLiteral("1") + typed);

    QCOMPARE(host_->box->text(), accepted ? QStringLiteral("1") + typed : QStringLiteral("1"));
    QCOMPARE(beeps.count(), accepted ? 0 : 1);
    QCOMPARE(TFlatSpinEditInteger::beepCount() - beepsBefore, accepted ? 0 : 1);
    // Refused keys stop at the box too; they do not travel on to the window.
    QCOMPARE(host_->keysReceived, 0);
}

void TestSpinEdit::decimalSeparatorFollowsTheLocale() {
    // A default-constructed QLocale is the current default, so this keeps it for restoring.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    enterEmpty();
    QSignalSpy beeps(host_->box, &TFlatSpinEditInteger::beeped);
    // In the German locale the comma is the separator, so "1,5" goes in without a beep and the
    // point that follows is the one refused key.
    QTest::keyClicks(host_->box->editor(), QStringLiteral("1,5"));
    QTest::keyClicks(host_->box->editor(), QStringLiteral("."));
    // Restored before the comparisons, because a failed QCOMPARE returns at once and would leave
    // the German locale set for the tests that follow.
    QLocale::setDefault(saved);

    QCOMPARE(host_->box->text(), QStringLiteral("1,5"));
    QCOMPARE(beeps.count(), 1);
}

void TestSpinEdit::editingKeysPassThrough() {
    enterEmpty();
    QSignalSpy beeps(host_->box, &TFlatSpinEditInteger::beeped);
    QLineEdit* editor = host_->box->editor();
    // The text goes from 1234 to 123 by Backspace, then to 23 by Home and Delete. Shift+Left from
    // the end selects the 3, and Ctrl+A selects both digits.
    QTest::keyClicks(editor, QStringLiteral("1234"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(host_->box->text(), QStringLiteral("123"));
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    QCOMPARE(host_->box->text(), QStringLiteral("23"));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(editor->selectedText(), QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(editor->selectedText(), QStringLiteral("23"));
    QCOMPARE(beeps.count(), 0);
}

void TestSpinEdit::arrowKeys_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up from 0") << "0" << int(Qt::Key_Up) << 1 << "1";
    QTest::newRow("up three times") << "7" << int(Qt::Key_Up) << 3 << "10";
    QTest::newRow("down from 5") << "5" << int(Qt::Key_Down) << 2 << "3";
    QTest::newRow("down stops at 0") << "1" << int(Qt::Key_Down) << 3 << "0";
    QTest::newRow("down at 0, no wrap") << "0" << int(Qt::Key_Down) << 1 << "0";
    QTest::newRow("up stops at 10000") << "9999" << int(Qt::Key_Up) << 3 << "10000";
    QTest::newRow("up at 10000, no wrap") << "10000" << int(Qt::Key_Up) << 1 << "10000";
    // Text that is no number counts as 0, so one step up gives 1.
    QTest::newRow("up from text") << "abc" << int(Qt::Key_Up) << 1 << "1";
    QTest::newRow("down from empty") << "" << int(Qt::Key_Down) << 1 << "0";
    // The step is taken first and the result clamped: 99999 - 1 = 99998, which is still too high
    // and becomes 10000.
    QTest::newRow("down from above the maximum") << "99999" << int(Qt::Key_Down) << 1 << "10000";
    // The same at the lower end: -5 + 1 = -4, which is clamped to 0.
    QTest::newRow("up from below the minimum") << "-5" << int(Qt::Key_Up) << 1 << "0";
    // A step writes the plain number, so the typed plus sign is gone afterwards.
    QTest::newRow("up from a signed number") << "+41" << int(Qt::Key_Up) << 1 << "42";
}

void TestSpinEdit::arrowKeys() {
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(QString, expected);
    host_->box->editor()->setFocus(Qt::TabFocusReason);
    // setText does not go through the key filter, which is how "abc" gets into the box at all.
    host_->box->setText(start);
    for (int i = 0; i < presses; ++i) QTest::keyClick(host_->box->editor(), Qt::Key(key));
    QCOMPARE(host_->box->text(), expected);
    QCOMPARE(host_->keysReceived, 0);
}

void TestSpinEdit::arrowButtons_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up from 0") << "0" << true << 1 << "1";
    QTest::newRow("up twice") << "10" << true << 2 << "12";
    QTest::newRow("down") << "10" << false << 1 << "9";
    QTest::newRow("down stops at 0") << "1" << false << 4 << "0";
    // The first two of the five clicks reach 10000 and the other three change nothing.
    QTest::newRow("up stops at 10000") << "9998" << true << 5 << "10000";
    QTest::newRow("up from text") << "x" << true << 1 << "1";
    QTest::newRow("down from above the maximum") << "12345" << false << 1 << "10000";
}

void TestSpinEdit::arrowButtons() {
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(int, clicks);
    QFETCH(QString, expected);
    host_->box->setText(start);
    QAbstractButton* button = up ? host_->box->upButton() : host_->box->downButton();
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(host_->box->text(), expected);
}

void TestSpinEdit::buttonsRepeatWhileHeld_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("sign");
    // Starting at 100 keeps both directions well away from 0 and 10000, so clamping cannot hide a
    // missing or an extra step.
    QTest::newRow("up") << true << 100 << 1;
    QTest::newRow("down") << false << 100 << -1;
}

void TestSpinEdit::buttonsRepeatWhileHeld() {
    QFETCH(bool, up);
    QFETCH(int, start);
    QFETCH(int, sign);
    TFlatSpinEditInteger* box = host_->box;
    // Set before holdButton connects to the changed signal, so this change is not taken for a
    // step.
    box->setValue(start);
    QAbstractButton* button = up ? box->upButton() : box->downButton();
    const HeldButton held = holdButton(box, button, 4);
    // Comes first because the checks below index repeats[0] and take a median, both of which need
    // entries.
    QVERIFY2(held.repeats.size() >= 4, "fewer than four repeats while held");
    // The press steps at once; the value shown is never one behind.
    QCOMPARE(held.valueAtPress, start + sign);
    // The first repeat after the delay (about 400 ms), the next ones about 100 ms apart.
    QVERIFY2(held.repeats[0] >= 350, qPrintable(QString::number(held.repeats[0])));
    // Each gap has a lower limit, but only the median has an upper one: a busy machine may deliver
    // a single repeat late, and one long gap should not fail the test.
    for (int i = 1; i < held.repeats.size(); ++i) {
        const qint64 gap = held.repeats[i] - held.repeats[i - 1];
        QVERIFY2(gap >= 80, qPrintable(QString::number(gap)));
    }
    QVERIFY2(median(gaps(held.repeats)) <= 250, "repeats far slower than every 100 ms");
    // One step per press and per repeat; the release adds none.
    QCOMPARE(held.valueAtRelease, start + sign * (1 + int(held.repeats.size())));
    // For the "up" row with four repeats: 101 at the press, 105 at the release, and still 105
    // after the wait.
    QCOMPARE(held.stepsAfterRelease, 0);
    QCOMPARE(box->value(), held.valueAtRelease);
}

void TestSpinEdit::heldButtonStopsAtTheBound_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("bound");
    // Both rows start exactly two steps from their bound, which is why the test can expect two
    // changes in either direction.
    QTest::newRow("up stops at 10000") << true << 9998 << 10000;
    QTest::newRow("down stops at 0") << false << 2 << 0;
}

void TestSpinEdit::heldButtonStopsAtTheBound() {
    QFETCH(bool, up);
    QFETCH(int, start);
    QFETCH(int, bound);
    TFlatSpinEditInteger* box = host_->box;
    box->setValue(start);
    QAbstractButton* button = up ? box->upButton() : box->downButton();
    // Created after setValue, so it counts only the steps of the held button: 9998 to 9999 by the
    // press, then 10000 by the first repeat.
    QSignalSpy changes(box, &TFlatSpinEditInteger::changed);
    QTest::mousePress(button, Qt::LeftButton);
    // Keeps the event loop running while it polls, which the repeat timer needs in order to fire.
    QTRY_COMPARE_WITH_TIMEOUT(box->value(), bound, 5000);
    QTest::qWait(450);  // several more repeats while held at the bound
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(box->value(), bound);
    QCOMPARE(box->text(), QString::number(bound));
    QCOMPARE(changes.count(), 2);  // no wrap-around, no change once at the bound
}

void TestSpinEdit::buttonsTakeNoFocus() {
    // The focus starts outside the box, so finding it in the editor afterwards proves that the
    // clicks moved it.
    host_->after->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(host_->box->upButton(), Qt::LeftButton);
    QTest::mouseClick(host_->box->downButton(), Qt::LeftButton);
    // The click passes the focus to the box's edit, never to the buttons themselves.
    QCOMPARE(QApplication::focusWidget(), host_->box->editor());
    QCOMPARE(host_->box->upButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(host_->box->downButton()->focusPolicy(), Qt::NoFocus);
}

void TestSpinEdit::cutAndPasteUnfiltered() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    enterEmpty();
    QSignalSpy beeps(host_->box, &TFlatSpinEditInteger::beeped);
    // Holds letters and a space, which the box would refuse if they were typed.
    clipboard->setText(QStringLiteral("ab 1,2x"));
    QTest::keyClick(host_->box->editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(host_->box->text(), QStringLiteral("ab 1,2x"));
    // The pasted text is not a whole number, so it reads as 0 although it stays in the box.
    QCOMPARE(host_->box->value(), 0);

    QTest::keyClick(host_->box->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(host_->box->editor(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(host_->box->text(), QString());
    QCOMPARE(clipboard->text(), QStringLiteral("ab 1,2x"));
    QCOMPARE(beeps.count(), 0);
}

void TestSpinEdit::keyboardEntrySelectsAll_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

void TestSpinEdit::keyboardEntrySelectsAll() {
    QFETCH(bool, backwards);
    host_->box->setText(QStringLiteral("1234"));
    // Tab enters from the edit above and Shift+Tab from the one below. The last check then expects
    // the opposite neighbour.
    QLineEdit* from = backwards ? host_->after : host_->before;
    from->setFocus(Qt::OtherFocusReason);
    // QWidget treats Tab with Shift as a backward move, just like Backtab, so one key code serves
    // both rows.
    QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(host_->box->editor()->hasFocus());
    QCOMPARE(host_->box->editor()->selectedText(), QStringLiteral("1234"));

    // Typing replaces the whole selected text.
    QTest::keyClicks(host_->box->editor(), QStringLiteral("56"));
    QCOMPARE(host_->box->text(), QStringLiteral("56"));

    // The box is one stop in the tab order.
    QTest::keyClick(host_->box->editor(), Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY((backwards ? host_->before : host_->after)->hasFocus());
}

void TestSpinEdit::mouseEntryDoesNotSelectAll() {
    host_->box->setText(QStringLiteral("1234"));
    // Puts the focus elsewhere first, so that the click is what brings it into the box.
    host_->before->setFocus(Qt::OtherFocusReason);
    QLineEdit* editor = host_->box->editor();
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier,
                      QPoint(editor->width() / 2, editor->height() / 2));
    QVERIFY(editor->hasFocus());
    QVERIFY(!editor->hasSelectedText());
}

void TestSpinEdit::value_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("number") << "12" << 12;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("minus sign") << "-3" << -3;
    // A fraction is not cut down to 1: only a text that is a whole number as it stands has a
    // value.
    QTest::newRow("fraction") << "1.5" << 0;
    // Reading does not clamp. The value can lie outside the bounds until a step or leaving the box
    // corrects the text.
    QTest::newRow("above the maximum") << "99999" << 99999;
    QTest::newRow("leading zeros") << "007" << 7;
    // The leading digits are not salvaged; one stray character makes the whole text count as 0.
    QTest::newRow("digits then letter") << "12a" << 0;
    QTest::newRow("two signs") << "+-1" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("hexadecimal") << "0x10" << 0;
    QTest::newRow("exponent") << "1e3" << 0;
}

void TestSpinEdit::value() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    host_->box->setText(text);
    QCOMPARE(host_->box->value(), expected);
    // Reading the value must not rewrite the text, so "007" stays "007".
    QCOMPARE(host_->box->text(), text);
}

void TestSpinEdit::setValueClamps_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside") << 42 << "42";
    QTest::newRow("minimum") << 0 << "0";
    QTest::newRow("maximum") << 10000 << "10000";
    QTest::newRow("below") << -5 << "0";
    QTest::newRow("above") << 20000 << "10000";
}

void TestSpinEdit::setValueClamps() {
    QFETCH(int, value);
    QFETCH(QString, expected);
    // Unlike setText, which stores what it is given, setValue brings the number into the bounds at
    // once: 20000 shows as 10000.
    host_->box->setValue(value);
    QCOMPARE(host_->box->text(), expected);
}

void TestSpinEdit::clampOnLeaving_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterLeaving");
    QTest::newRow("above the maximum") << "99999"
                                       << "10000";
    QTest::newRow("just above") << "10001"
                                << "10000";
    QTest::newRow("signed, above") << "+20000"
                                   << "10000";
    // Too big for a 32-bit int, yet expected to end at the maximum. It must not be handled like a
    // text that is no number, which would be left as it is.
    QTest::newRow("too long for a number") << "99999999999"
                                           << "10000";
    QTest::newRow("below the minimum") << "-3"
                                       << "0";
    QTest::newRow("far below") << "-99999999999"
                               << "0";
    QTest::newRow("the maximum") << "10000"
                                 << "10000";
    QTest::newRow("the minimum") << "0"
                                 << "0";
    // A number inside the bounds keeps its spelling: the sign here, and the zeros in the next row,
    // are not normalised.
    QTest::newRow("inside, signed") << "+7"
                                    << "+7";
    QTest::newRow("inside, leading zeros") << "0042"
                                           << "0042";
    // This row and the two after it hold no whole number, so there is nothing to clamp and the
    // text is left alone.
    QTest::newRow("empty stays empty") << ""
                                       << "";
    // Typing this needs a default locale whose decimal separator is the point; otherwise the key
    // is refused and the check before leaving fails.
    QTest::newRow("fraction stays") << "1.5"
                                    << "1.5";
    QTest::newRow("sign alone stays") << "-"
                                      << "-";
}

void TestSpinEdit::clampOnLeaving() {
    QFETCH(QString, typed);
    QFETCH(QString, afterLeaving);
    enterEmpty();
    QTest::keyClicks(host_->box->editor(), typed);
    // While the focus stays in the box, even an out-of-range number stands as typed. The
    // correction comes only with the Tab below.
    QCOMPARE(host_->box->text(), typed);
    QTest::keyClick(host_->box->editor(), Qt::Key_Tab);
    QVERIFY(host_->after->hasFocus());
    QCOMPARE(host_->box->text(), afterLeaving);
}

void TestSpinEdit::switchingWindowsDoesNotClamp() {
    enterEmpty();
    QTest::keyClicks(host_->box->editor(), QStringLiteral("20000"));
    // A hand-made event with the reason Qt gives when another window becomes active. The editor
    // keeps the real focus, so the click further down is a genuine change of focus.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(host_->box->editor(), &away);
    QCOMPARE(host_->box->text(), QStringLiteral("20000"));
    // Leaving by the mouse for another control does clamp.
    QTest::mouseClick(host_->after, Qt::LeftButton);
    QVERIFY(host_->after->hasFocus());
    QCOMPARE(host_->box->text(), QStringLiteral("10000"));
}

void TestSpinEdit::enterRefused_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestSpinEdit::enterRefused() {
    QFETCH(int, key);
    enterEmpty();
    QTest::keyClicks(host_->box->editor(), QStringLiteral("12"));
    // Made after the digits are typed, so the single beep expected below can only come from the
    // Enter key.
    QSignalSpy beeps(host_->box, &TFlatSpinEditInteger::beeped);
    QSignalSpy returns(host_->box->editor(), &QLineEdit::returnPressed);
    QTest::keyClick(host_->box->editor(), Qt::Key(key));
    QCOMPARE(beeps.count(), 1);
    // The key has to be caught before QLineEdit handles it, since QLineEdit would emit
    // returnPressed.
    QCOMPARE(returns.count(), 0);
    QCOMPARE(host_->keysReceived, 0);
    QCOMPARE(host_->box->text(), QStringLiteral("12"));
    QVERIFY(host_->box->editor()->hasFocus());
}

void TestSpinEdit::changedSignal() {
    QSignalSpy changes(host_->box, &TFlatSpinEditInteger::changed);
    enterEmpty();
    // Emptying the box in enterEmpty may itself report a change, so the count starts again from
    // here.
    changes.clear();
    QTest::keyClicks(host_->box->editor(), QStringLiteral("4"));
    QTest::keyClick(host_->box->editor(), Qt::Key_Up);
    QTest::mouseClick(host_->box->upButton(), Qt::LeftButton);
    QTest::keyClicks(host_->box->editor(), QStringLiteral("x"));  // refused: no change
    // Typing gives 4, the Up key 5 and the button 6: one signal each, whichever way the change was
    // made.
    QCOMPARE(changes.count(), 3);
    QCOMPARE(host_->box->text(), QStringLiteral("6"));
}

void TestSpinEdit::lookAtRest() {
    // Moves the focus out of the box, since a focused box is drawn highlighted.
    host_->after->setFocus(Qt::OtherFocusReason);
    TFlatSpinEditInteger* box = host_->box;
    QVERIFY(!box->highlighted());
    const QImage image = box->grab().toImage();
    const QColor border(160, 150, 131);
    QCOMPARE(image.pixelColor(0, 0), border);
    QCOMPARE(image.pixelColor(box->width() - 1, box->height() - 1), border);
    QCOMPARE(image.pixelColor(box->width() / 2, 0), border);
    QCOMPARE(image.pixelColor(0, box->height() / 2), border);
    // Inside the border, away from the digits: the window's colour.
    QCOMPARE(image.pixelColor(1, 1), QColor(212, 208, 200));
    // Two pixels inside the editor's right edge and near its top, where a short left-hand number
    // leaves the background bare.
    QCOMPARE(image.pixelColor(box->editor()->x() + box->editor()->width() - 2, 2),
             QColor(212, 208, 200));
}

void TestSpinEdit::whiteWhileFocusedOrHovered() {
    TFlatSpinEditInteger* box = host_->box;
    const QColor white(Qt::white);
    // Grabs a new picture on every call, because the look changes between the checks.
    const auto inside = [box] {
        return box->grab().toImage().pixelColor(box->editor()->x() + box->editor()->width() - 2, 2);
    };

    box->editor()->setFocus(Qt::TabFocusReason);
    QVERIFY(box->highlighted());
    QCOMPARE(inside(), white);
    // Highlighting changes only the inside; the border keeps its colour.
    QCOMPARE(box->grab().toImage().pixelColor(0, 0), QColor(160, 150, 131));

    host_->after->setFocus(Qt::TabFocusReason);
    QVERIFY(!box->highlighted());
    QCOMPARE(inside(), QColor(212, 208, 200));

    // Sent straight to the box instead of moving the real pointer. The focus is on the other edit
    // by now, so the hover alone must turn the box white.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(box, &enter);
    QVERIFY(box->highlighted());
    QCOMPARE(inside(), white);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    QVERIFY(!box->highlighted());
    QCOMPARE(inside(), QColor(212, 208, 200));
}

void TestSpinEdit::buttonsSitInsideTheRightEnd() {
    TFlatSpinEditInteger* box = host_->box;
    const QRect up = box->upButton()->geometry();
    const QRect down = box->downButton()->geometry();
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the column where
    // the neighbour must start: no gap and no overlap.
    QCOMPARE(up.right() + 1, down.left());
    // With a width of 70 the border is column 69, so the button ends at column 68. In the same
    // way, a height of 23 leaves rows 1 to 21 for the buttons.
    QCOMPARE(down.right(), box->width() - 2);
    QCOMPARE(up.top(), 1);
    QCOMPARE(down.top(), 1);
    QCOMPARE(up.bottom(), box->height() - 2);
    // Strictly less, so the editor and the up button share no column and a click near the edge
    // reaches only one of them.
    QVERIFY(box->editor()->geometry().right() < up.left());
    QVERIFY(up.width() >= 7);
    QVERIFY(up.width() <= 16);
}

// Creates the QApplication and runs the private slots as tests. The .moc include after it is
// needed because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
