// The skin: which kinds of control and which windows take its look, and which keep their own.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "app/TFlatSpinEditInteger.h"
#include "app/TSkinData.h"

namespace {

// One control of the kind named `kind`, with some content so that its look shows.
QWidget* makeControl(const QString& kind, QWidget* parent) {
    // Each branch compares the whole name, so a kind listed in kinds_data() or tag99Exempt_data()
    // must be spelled exactly as it is here. The new control belongs to `parent`; callers must not
    // delete it.
    if (kind == QLatin1String("push button"))
        return new QPushButton(QStringLiteral("导数据"), parent);
    if (kind == QLatin1String("tool button")) {
        auto* button = new QToolButton(parent);
        button->setText(QStringLiteral("……"));
        return button;
    }
    if (kind == QLatin1String("check box")) {
        auto* box = new QCheckBox(QStringLiteral("选择"), parent);
        box->setChecked(true);
        return box;
    }
    if (kind == QLatin1String("radio button")) {
        auto* button = new QRadioButton(QStringLiteral("训放成绩"), parent);
        button->setChecked(true);
        return button;
    }
    if (kind == QLatin1String("combo box")) {
        auto* box = new QComboBox(parent);
        box->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        return box;
    }
    if (kind == QLatin1String("group box"))
        return new QGroupBox(QStringLiteral("导出类型选择"), parent);
    if (kind == QLatin1String("scroll bar")) {
        auto* bar = new QScrollBar(Qt::Vertical, parent);
        bar->setRange(0, 100);
        return bar;
    }
    if (kind == QLatin1String("progress bar")) {
        auto* bar = new QProgressBar(parent);
        // A new bar runs from 0 to 100, so 40 fills part of it and leaves both the filled and the
        // empty part in the picture.
        bar->setValue(40);
        return bar;
    }
    if (kind == QLatin1String("tab bar")) {
        auto* bar = new QTabBar(parent);
        bar->addTab(QStringLiteral("一"));
        bar->addTab(QStringLiteral("二"));
        return bar;
    }
    if (kind == QLatin1String("menu bar")) {
        auto* bar = new QMenuBar(parent);
        bar->addMenu(QStringLiteral("文件"));
        return bar;
    }
    if (kind == QLatin1String("tool bar")) {
        auto* bar = new QToolBar(parent);
        bar->addAction(QStringLiteral("导出"));
        return bar;
    }
    if (kind == QLatin1String("status bar")) {
        auto* bar = new QStatusBar(parent);
        bar->showMessage(QStringLiteral("就绪"));
        return bar;
    }
    if (kind == QLatin1String("edit box"))
        return new QLineEdit(QStringLiteral("report.xls"), parent);
    if (kind == QLatin1String("spin box")) return new QSpinBox(parent);
    if (kind == QLatin1String("race-number box")) return new TFlatSpinEditInteger(parent);
    if (kind == QLatin1String("slider")) return new QSlider(Qt::Horizontal, parent);
    if (kind == QLatin1String("label")) return new QLabel(QStringLiteral("文件保存为:"), parent);
    // An unknown name gives null. Sample uses the result at once without testing it, so a new kind
    // needs its branch here before any data row names it.
    return nullptr;
}

// The size each control is shown at.
QSize controlSize(const QString& kind) {
    // The scroll bar is vertical, hence narrow and tall; the group box needs height for its title
    // and frame. The other kinds share 120 by 26.
    if (kind == QLatin1String("scroll bar")) return {16, 120};
    if (kind == QLatin1String("group box")) return {120, 60};
    return {120, 26};
}

// A shown window holding one control of `kind`, with or without a tag.
struct Sample {
    Sample(const QString& kind, const QVariant& tag) {
        control = makeControl(kind, &window);
        // An invalid QVariant means the property is never set, which is not the same as tag 0:
        // QVariant(0) is valid and is stored. The tag is in place before the window is shown, so
        // the first drawing already takes it into account.
        if (tag.isValid()) control->setProperty("tag", tag);
        control->setGeometry(QRect(QPoint(4, 4), controlSize(kind)));
        // The window starts at (300, 200), clear of the pointer that init() parks at (0, 0).
        window.setGeometry(300, 200, 200, 140);
        window.show();
        window.activateWindow();
        // Styles may draw active and inactive windows differently, so pictures are comparable only
        // when both were taken in the same state. A timeout here only warns, and the test goes on
        // with the window as it is.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the sample window did not become active");
    }
    // grab() renders the control itself rather than copying the screen, so a window lying on top
    // does not get into the picture.
    QImage look() const { return control->grab().toImage(); }

    QWidget window;
    // Owned by `window` as its child and deleted with it, so it must not be used once the Sample
    // is gone.
    QWidget* control = nullptr;
};

// The look of a control of `kind` with the skin on, and with no skin at all.
std::pair<QImage, QImage> looksOf(const QString& kind, const QVariant& tag = QVariant()) {
    // Two separate samples are built with the same kind, tag, size and place, so the skin is the
    // only intended difference. Each is a temporary that dies at the end of its statement: the
    // skinned one is gone before the skin is switched off, and the plain one never sees the skin.
    TSkinData skin;
    skin.setActive(true);
    QImage skinned = Sample(kind, tag).look();
    skin.setActive(false);
    QImage plain = Sample(kind, tag).look();
    return {skinned, plain};
}

}  // namespace

// QtTest runs the private slots in the order declared, with init() before and cleanup() after each
// test and each data row; a slot ending in _data supplies the rows for the test of that name. What
// the tests share is the style sheet of the application, so one that changes it relies on
// cleanup() to keep it from the next.
class TestSkin : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void installsApplicationWide();
    void restoresThePreviousStyleSheet();
    void kinds_data();
    void kinds();
    void racenumberBoxPartsUntouched();
    void controlsMadeBeforeActivationAreCovered();
    void tag99Exempt_data();
    void tag99Exempt();
    void tagSetLaterTakesEffect();
    void reachesMessageBox();
    void marksTheDefaultButton();
    void reachesFileDialog();
    void destroyedSkinLeavesNoSheet();
    void nextWindowKeepsItsFont();
};

// Keeps the pointer off the samples, so that no control is drawn as hovered.
void TestSkin::init() { QCursor::setPos(0, 0); }

// Also runs when a failed check has returned early from a test, and after tests that end with a
// sheet of their own still set, such as restoresThePreviousStyleSheet().
void TestSkin::cleanup() { qApp->setStyleSheet(QString()); }

void TestSkin::installsApplicationWide() {
    TSkinData skin;
    QVERIFY(!skin.active());
    // The sheet can be read without activating the skin; nextWindowKeepsItsFont() relies on this
    // to get the expected text from a temporary.
    QVERIFY(!skin.styleSheet().isEmpty());
    skin.setActive(true);
    QVERIFY(skin.active());
    QCOMPARE(qApp->styleSheet(), skin.styleSheet());
    skin.setActive(false);
    QVERIFY(!skin.active());
    QCOMPARE(qApp->styleSheet(), QString());
}

void TestSkin::restoresThePreviousStyleSheet() {
    const QString previous = QStringLiteral("QLabel { color: #123456; }");
    qApp->setStyleSheet(previous);
    TSkinData skin;
    skin.setActive(true);
    // The second activation must not take the skin's own sheet for the previous one; otherwise
    // switching off would put the skin back instead of `previous`.
    skin.setActive(true);
    skin.setActive(false);
    QCOMPARE(qApp->styleSheet(), previous);
}

void TestSkin::kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("skinned");
    const char* covered[] = {"push button", "tool button", "check box",  "radio button",
                             "combo box",   "group box",   "scroll bar", "progress bar",
                             "tab bar",     "menu bar",    "tool bar",   "status bar"};
    // The name serves both as the row's title and as the key that makeControl() looks up.
    for (const char* kind : covered) QTest::newRow(kind) << QString::fromLatin1(kind) << true;
    const char* kept[] = {"edit box", "spin box", "race-number box", "slider", "label"};
    for (const char* kind : kept) QTest::newRow(kind) << QString::fromLatin1(kind) << false;
}

void TestSkin::kinds() {
    QFETCH(QString, kind);
    QFETCH(bool, skinned);
    const auto [withSkin, plain] = looksOf(kind);
    // Two null images compare equal, so without this check a row that expects no change could pass
    // with nothing drawn.
    QVERIFY(!plain.isNull());
    if (skinned)
        QVERIFY2(withSkin != plain, "the skin should change this control's look");
    else
        QVERIFY2(withSkin == plain, "the skin should leave this control's look alone");
}

void TestSkin::racenumberBoxPartsUntouched() {
    TSkinData skin;
    skin.setActive(true);
    QWidget window;
    auto* other = new QLineEdit(&window);
    other->setGeometry(4, 40, 100, 24);
    auto* box = new TFlatSpinEditInteger(&window);
    box->setGeometry(4, 4, 70, 23);
    window.setGeometry(300, 200, 200, 100);
    window.show();
    window.activateWindow();
    // Focus events reach a widget only in an active window; without this wait the setFocus() calls
    // below might not change how the box is drawn.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Puts the focus elsewhere first, so that the box is seen without it before the editor gets
    // it.
    other->setFocus(Qt::OtherFocusReason);
    // A property that was never set reads as false, so this holds whether the mark is missing or
    // set to false. The box is checked together with its inner parts, as each is a widget that the
    // skin could mark by itself.
    for (QWidget* part :
         {static_cast<QWidget*>(box), static_cast<QWidget*>(box->editor()),
          static_cast<QWidget*>(box->upButton()), static_cast<QWidget*>(box->downButton())})
        QVERIFY(!part->property(TSkinData::skinProperty()).toBool());
    // Its own flat look: the border, the window's colour inside, white once it has the focus.
    const auto inside = [box] {
        // Takes a point near the right end of the editor, in row 3: an editor at x 1 and 50 wide
        // gives column 49. Every call grabs the box anew, so the call after setFocus() sees the
        // new state.
        return box->grab().toImage().pixelColor(box->editor()->x() + box->editor()->width() - 2, 3);
    };
    QCOMPARE(box->grab().toImage().pixelColor(0, 0), QColor(160, 150, 131));
    QCOMPARE(inside(), box->palette().color(QPalette::Window));
    box->editor()->setFocus(Qt::TabFocusReason);
    QCOMPARE(inside(), QColor(Qt::white));
}

void TestSkin::controlsMadeBeforeActivationAreCovered() {
    Sample early(QStringLiteral("push button"), QVariant());
    // Taken before any skin exists, this picture is the reference for both the change and the
    // exact return to the old look.
    const QImage plain = early.look();
    TSkinData skin;
    skin.setActive(true);
    QCoreApplication::processEvents();
    QVERIFY(early.look() != plain);
    skin.setActive(false);
    QCOMPARE(early.look(), plain);
}

void TestSkin::tag99Exempt_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("tag");
    QTest::addColumn<bool>("exempt");
    // Each kind gets four rows: 99 as a number and as text, both exempt, and 98 and 0, both
    // skinned. The last two show that a tag has to equal 99, not merely be present.
    for (const char* kind : {"push button", "check box", "combo box", "group box", "tool button"}) {
        QTest::addRow("%s, tag 99", kind) << QString::fromLatin1(kind) << QVariant(99) << true;
        QTest::addRow("%s, tag \"99\"", kind)
            << QString::fromLatin1(kind) << QVariant(QStringLiteral("99")) << true;
        QTest::addRow("%s, tag 98", kind) << QString::fromLatin1(kind) << QVariant(98) << false;
        QTest::addRow("%s, tag 0", kind) << QString::fromLatin1(kind) << QVariant(0) << false;
    }
    // Text has to match as a whole: reading only the leading digits would turn "99x" into 99 and
    // exempt the button.
    QTest::newRow("push button, tag \"99x\"")
        << QStringLiteral("push button") << QVariant(QStringLiteral("99x")) << false;
}

void TestSkin::tag99Exempt() {
    QFETCH(QString, kind);
    QFETCH(QVariant, tag);
    QFETCH(bool, exempt);
    // Both pictures carry the same tag, so the tag itself cannot account for a difference between
    // them.
    const auto [withSkin, plain] = looksOf(kind, tag);
    if (exempt)
        QVERIFY2(withSkin == plain, "a control with tag 99 keeps its ordinary look");
    else
        QVERIFY2(withSkin != plain, "only tag 99 exempts a control");
}

void TestSkin::tagSetLaterTakesEffect() {
    Sample sample(QStringLiteral("push button"), QVariant());
    const QImage plain = sample.look();
    TSkinData skin;
    skin.setActive(true);
    const QImage skinned = sample.look();
    QVERIFY(skinned != plain);
    // The same control is grabbed throughout and the test runs no event loop in between, so a
    // changed tag has to show by the next grab. Going back to 0 must give the very picture seen
    // before, not just some skinned look.
    sample.control->setProperty("tag", 99);
    QCOMPARE(sample.look(), plain);
    sample.control->setProperty("tag", 0);
    QCOMPARE(sample.look(), skinned);
}

void TestSkin::reachesMessageBox() {
    const auto boxLook = [] {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("系统提示"),
                        QStringLiteral("文件转存成功!"), QMessageBox::Ok);
        // show() is used because exec() would block until somebody closed the box. The result
        // pairs one background pixel near the corner with the whole picture of the OK button, so
        // the window and its button are checked separately.
        box.show();
        QCoreApplication::processEvents();
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        return std::make_pair(box.grab().toImage().pixelColor(2, 2), ok->grab().toImage());
    };
    const auto plain = boxLook();
    TSkinData skin;
    skin.setActive(true);
    const auto withSkin = boxLook();
    QVERIFY(withSkin.first != plain.first);
    QVERIFY(withSkin.second != plain.second);
}

// A dialog's default button (Enter presses it) has a frame of its own under the skin, as it has
// without one.
void TestSkin::marksTheDefaultButton() {
    TSkinData skin;
    skin.setActive(true);
    QDialog dialog;
    auto* other = new QPushButton(QStringLiteral("测试"), &dialog);
    auto* chosen = new QPushButton(QStringLiteral("保存"), &dialog);
    for (QPushButton* button : {other, chosen}) {
        // In a dialog, an auto-default button that gets the focus takes over as the default. With
        // that off and no focus allowed, the two buttons differ only in the setDefault() below and
        // in their text.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    chosen->setDefault(true);
    other->setGeometry(4, 4, 80, 26);
    chosen->setGeometry(90, 4, 80, 26);
    dialog.show();
    QCoreApplication::processEvents();
    const auto frame = [](QPushButton* button) {
        // The middle of the top edge, (40, 0) for a button 80 wide, lies on the frame, away from
        // the corners and the text.
        return button->grab().toImage().pixelColor(button->width() / 2, 0);
    };
    QVERIFY(frame(chosen) != frame(other));
}

void TestSkin::reachesFileDialog() {
    TSkinData skin;
    skin.setActive(true);
    QFileDialog dialog;
    // A native dialog has no Qt child widgets to find or to mark, so Qt's own must be forced.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QCoreApplication::processEvents();
    QVERIFY(dialog.property(TSkinData::skinProperty()).toBool());
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    // The loops over buttons, lists and edits would pass without checking anything if the search
    // found none, hence a check before each.
    QVERIFY(!buttons.isEmpty());
    for (QPushButton* button : buttons)
        QVERIFY(button->property(TSkinData::skinProperty()).toBool());
    const QList<QComboBox*> lists = dialog.findChildren<QComboBox*>();
    QVERIFY(!lists.isEmpty());
    for (QComboBox* list : lists) QVERIFY(list->property(TSkinData::skinProperty()).toBool());
    const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
    QVERIFY(!edits.isEmpty());
    for (QLineEdit* edit : edits) QVERIFY(!edit->property(TSkinData::skinProperty()).toBool());

    const QColor skinnedBackground = dialog.grab().toImage().pixelColor(1, 1);
    skin.setActive(false);
    QCoreApplication::processEvents();
    QVERIFY(dialog.grab().toImage().pixelColor(1, 1) != skinnedBackground);
}

void TestSkin::destroyedSkinLeavesNoSheet() {
    auto owner = std::make_unique<QWidget>();
    auto* skin = new TSkinData(owner.get());
    skin->setActive(true);
    QCOMPARE(qApp->styleSheet(), skin->styleSheet());
    // Deletes the skin as a child of the widget while it is still active; `skin` dangles from here
    // on.
    owner.reset();
    // The sheet is only expected to be gone once pending events have run, not at the moment the
    // skin is deleted.
    QCoreApplication::processEvents();
    QCOMPARE(qApp->styleSheet(), QString());

    // A skin installed before the old one has cleaned up keeps its sheet, and later puts back the
    // original.
    qApp->setStyleSheet(QStringLiteral("QLabel { color: #123456; }"));
    owner = std::make_unique<QWidget>();
    (new TSkinData(owner.get()))->setActive(true);
    owner.reset();
    TSkinData next;
    // No events run between the deletion above and this call, so the new skin starts while the old
    // one's sheet may still be set. The events processed next must not take the new sheet away.
    next.setActive(true);
    QCoreApplication::processEvents();
    QCOMPARE(qApp->styleSheet(), next.styleSheet());
    // The temporary Sample lives until the end of the whole expression, so its control is still
    // valid while the property is read.
    QVERIFY(Sample(QStringLiteral("push button"), QVariant())
                .control->property(TSkinData::skinProperty())
                .toBool());
    // What comes back must be the sheet set before either skin, not the one left by the deleted
    // skin.
    next.setActive(false);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: #123456; }"));
}

void TestSkin::nextWindowKeepsItsFont() {
    // A window with its own font and a skin of its own, made again right after the first one is
    // gone.
    struct Window : QWidget {
        // The font is set before the children are made and before the skin goes on, so a label or
        // button with another font points to the style sheet change. The skin is a child of the
        // window and is deleted with it.
        Window() {
            QFont font(QStringLiteral("宋体"));
            font.setPixelSize(16);
            setFont(font);
            label = new QLabel(QStringLiteral("文件保存为:"), this);
            button = new QPushButton(QStringLiteral("退出"), this);
            (new TSkinData(this))->setActive(true);
            show();
        }
        QLabel* label;
        QPushButton* button;
    };
    // The window dies at the end of each round and the next is built straight away, so from the
    // second round on a skin starts just after another was deleted while active.
    for (int round = 0; round < 3; ++round) {
        auto window = std::make_unique<Window>();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->label->font(), window->font());
        QCOMPARE(window->button->font(), window->font());
        QVERIFY(window->button->property(TSkinData::skinProperty()).toBool());
        // A temporary skin that is never activated supplies the expected text without touching the
        // application.
        QCOMPARE(qApp->styleSheet(), TSkinData().styleSheet());
    }
    // Lets the clean-up after the last window finish before checking that no sheet is left.
    QCoreApplication::processEvents();
    QCOMPARE(qApp->styleSheet(), QString());
}

// Supplies main() with a QApplication, which widgets need. The include after it has to stay, since
// a Q_OBJECT class defined in a .cpp file gets its generated code that way.
QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
