// The window as it opens: every control's place, text and settings, the tab order and focus,
// the keys that start something, and the save dialog flow.
#include <QtTest>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "app/Unit1.h"
#include "support/WindowTest.h"

using testsupport::ScriptedDialogs;

namespace {

const QStringList controlNames = {"RadioGroup1", "Label2", "r1",           "Label3",  "p1",
                                  "Label1",      "Edit1",  "SpeedButton1", "Button1", "Button5"};

// A size given for 96 pixels per inch, on this screen.
int px(int pixels) { return qRound(pixels * TForm1::screenScale()); }

// The text a control shows (its caption, its current item or its contents).
QString controlText(QWidget* control) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* spin = qobject_cast<TFlatSpinEditInteger*>(control)) return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return QStringLiteral("<unknown kind>");
}

// The window's control that `widget` is or lies in; empty when none.
QString ownerName(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (controlNames.contains(w->objectName())) return w->objectName();
        if (qobject_cast<TForm1*>(w)) return w->objectName();
    }
    return QString();
}

// Two colours a viewer would not tell apart (each channel within 24).
bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 &&
           qAbs(a.blue() - b.blue()) <= 24;
}

// The skin's blue of the group's title, or its smoothed edges.
bool isTitleBlue(const QColor& c) { return c.blue() - c.red() > 60 && c.blue() - c.green() > 30; }

// Text ink: the dark colours captions are drawn in, and their smoothed edges.
bool isInk(const QColor& c) { return qGray(c.rgb()) < 170; }

// The window's grabbed picture, looked at in the window's own coordinates.
struct Picture {
    QImage image;
    qreal ratio = 1;
    QWidget* window = nullptr;

    // Where `widget` lies in the picture.
    QRect rectOf(const QWidget* widget) const {
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        return QRect((inWindow.topLeft() * ratio), (inWindow.size() * ratio));
    }
    QColor pixel(int x, int y) const { return image.pixelColor(x, y); }
    // The colour at a point given in window coordinates.
    QColor at(const QPoint& p) const { return image.pixelColor(p * ratio); }
    // The pixels of `area` that `test` accepts.
    template <typename Test>
    int count(const QRect& area, Test test) const {
        int n = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    // The columns of `area` that hold ink, from the first to the last.
    int inkWidth(const QRect& area) const {
        int first = -1, last = -1;
        const QRect r = area.intersected(image.rect());
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (isInk(image.pixelColor(x, y))) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    }
};

// The caption `text` of `widget` is drawn inside it, within its frame (or inside `area` of the
// picture, where the control draws more than its text): ink there, about as wide as the text.
void checkCaption(const Picture& picture, QWidget* widget, const QString& text,
                  QRect area = QRect()) {
    if (area.isNull()) area = picture.rectOf(widget);
    const int frame = qRound(3 * picture.ratio);
    area.adjust(frame, frame, -frame, -frame);
    const int ink = picture.count(area, isInk);
    const int width = picture.inkWidth(area);
    const int textWidth =
        qRound(QFontMetrics(widget->font()).horizontalAdvance(text.trimmed()) * picture.ratio);
    const QString what = QStringLiteral("%1 \"%2\": %3 ink pixels, %4 wide for %5")
                             .arg(widget->objectName(), text)
                             .arg(ink)
                             .arg(width)
                             .arg(textWidth);
    QVERIFY2(ink >= 8, qPrintable(what));
    // A radio button's mark comes before its text.
    QVERIFY2(width >= textWidth / 2 && width <= textWidth + qRound(24 * picture.ratio),
             qPrintable(what));
}

}  // namespace

class TestWindow : public testsupport::WindowTest {
    Q_OBJECT

  private slots:
    void init() {
        QVERIFY(setUpWindowTest());
        QVERIFY(openClubWindow());
    }

    void cleanup() { tearDownWindowTest(); }

    void opensWithoutMessageWhenTheDatabaseOpens() {
        QCOMPARE(dialogs().texts(), QStringList());
        QVERIFY(form_->ADOConnection1.connected());
    }

    void layout_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("RadioGroup1") << "QGroupBox" << QRect(23, 4, 272, 83) << "导出类型选择";
        QTest::newRow("Label2") << "QLabel" << QRect(41, 111, 110, 16) << " 赛事编号选择";
        QTest::newRow("r1") << "TFlatSpinEditInteger" << QRect(184, 108, 70, 23) << "0";
        QTest::newRow("Label3") << "QLabel" << QRect(42, 136, 111, 16) << "赛鸽批次选择";
        QTest::newRow("p1") << "QComboBox" << QRect(184, 134, 73, 24) << "1";
        QTest::newRow("Label1") << "QLabel" << QRect(25, 164, 88, 16) << "文件保存为:";
        QTest::newRow("Edit1") << "QLineEdit" << QRect(22, 186, 249, 24) << "";
        QTest::newRow("SpeedButton1") << "QToolButton" << QRect(271, 187, 23, 22) << "……";
        QTest::newRow("Button1") << "QPushButton" << QRect(54, 216, 75, 25) << "导数据";
        QTest::newRow("Button5") << "QPushButton" << QRect(182, 216, 72, 25) << "退出";
    }

    void layout() {
        QFETCH(QString, kind);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QWidget* widget = form_->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(widget);
        QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
        QCOMPARE(widget->parentWidget(), form_.data());
        QCOMPARE(widget->geometry(),
                 QRect(px(place.x()), px(place.y()), px(place.width()), px(place.height())));
        QCOMPARE(controlText(widget), text);
        QVERIFY(widget->isVisible());
        QVERIFY(widget->isEnabled());
        QCOMPARE(widget->toolTip(), QString());
        QVERIFY(!widget->property("tag").isValid());
        // All controls use the window's font.
        QVERIFY(!widget->testAttribute(Qt::WA_SetFont));
        QCOMPARE(widget->font(), form_->font());
    }

    void windowSettings() {
        QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("EXCEL格式导出工具9-4-21"));
        // A taskbar that shows the icon text shows the caption, also after a change of it.
        QCOMPARE(form_->windowIconText(), form_->windowTitle());
        form_->setWindowTitle(QStringLiteral("x"));
        QCOMPARE(form_->windowIconText(), QStringLiteral("x"));
        form_->setWindowTitle(QStringLiteral("EXCEL格式导出工具9-4-21"));
        QCOMPARE(form_->size(), QSize(px(315), px(252)));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(form_->font().family(), QStringLiteral("宋体"));
        QCOMPARE(form_->font().pixelSize(), px(16));
        QVERIFY(!form_->font().bold());
        QVERIFY(!form_->font().italic());
        QVERIFY(!form_->windowIcon().isNull());
        // Centred on the desktop.
        const QRect desktop = form_->screen()->availableGeometry();
        QVERIFY(qAbs(form_->geometry().center().x() - desktop.center().x()) <= px(40));
        QVERIFY(qAbs(form_->geometry().center().y() - desktop.center().y()) <= px(40));
    }

    void substituteFontIsASongStyleFont() {
        // Where "宋体" is missing a Ming/Song face draws the Chinese texts.
        const QString family = QFontInfo(form_->font()).family();
        QVERIFY2(family == QStringLiteral("宋体") || family.contains(QStringLiteral("Ming")) ||
                     family.contains(QStringLiteral("SimSun")) ||
                     family.contains(QStringLiteral("Song")) ||
                     family.contains(QStringLiteral("Serif CJK")),
                 qPrintable(family));
    }

    void radioGroupItems() {
        auto* group = control<TRadioGroup>("RadioGroup1");
        QVERIFY(group);
        const QStringList items = {"训放成绩", "比赛成绩", "交鸽资料",
                                   "赛鸽资料", "鸽主资料", "关赛成绩"};
        QCOMPARE(group->count(), items.size());
        QCOMPARE(group->findChildren<QRadioButton*>().size(), items.size());
        for (int i = 0; i < items.size(); ++i) QCOMPARE(group->button(i)->text(), items[i]);
        QCOMPARE(group->itemIndex(), 0);
        QVERIFY(group->button(0)->isChecked());
        // Two columns of three, filled column by column.
        for (int i = 0; i < 3; ++i) {
            const QRect left = group->button(i)->geometry();
            const QRect right = group->button(i + 3)->geometry();
            QCOMPARE(left.y(), right.y());
            QVERIFY(left.right() < right.left());
            QVERIFY(group->rect().contains(left));
            QVERIFY(group->rect().contains(right));
            if (i > 0) QVERIFY(group->button(i - 1)->geometry().bottom() < left.top());
        }
        QVERIFY(group->button(0)->geometry().top() >= QFontMetrics(group->font()).height() / 2);
        // A click selects the item and only it.
        QTest::mouseClick(group->button(4), Qt::LeftButton);
        QCOMPARE(group->itemIndex(), 4);
        QCOMPARE(group->findChildren<QRadioButton*>().count(), 6);
        int checked = 0;
        for (int i = 0; i < group->count(); ++i) checked += group->button(i)->isChecked() ? 1 : 0;
        QCOMPARE(checked, 1);
    }

    void radioGroupItemsShowWithTheGroup() {
        // Items given before the group is shown appear with it; items given again while it is
        // shown appear at once.
        TRadioGroup group;
        group.resize(272, 83);
        group.setColumns(2);
        group.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        for (int i = 0; i < group.count(); ++i) QVERIFY(group.button(i)->isVisible());
        group.setItems({QStringLiteral("d"), QStringLiteral("e")});
        QCOMPARE(group.count(), 2);
        for (int i = 0; i < group.count(); ++i) QVERIFY(group.button(i)->isVisible());
    }

    void controlSettings() {
        auto* spin = control<TFlatSpinEditInteger>("r1");
        QVERIFY(spin);
        QCOMPARE(spin->minValue(), 0);
        QCOMPARE(spin->maxValue(), 10000);
        QCOMPARE(spin->value(), 0);

        auto* batch = control<QComboBox>("p1");
        QVERIFY(batch);
        QVERIFY(!batch->isEditable());
        QCOMPARE(batch->count(), 3);
        QCOMPARE(batch->itemText(0), QStringLiteral("1"));
        QCOMPARE(batch->itemText(1), QStringLiteral("2"));
        QCOMPARE(batch->itemText(2), QStringLiteral("3"));
        QCOMPARE(batch->currentIndex(), 0);
        // The list is made, with its items 16 pixels high, once the first frame is drawn.
        QTRY_COMPARE(batch->view()->sizeHintForRow(0), px(16));

        auto* edit = control<QLineEdit>("Edit1");
        QVERIFY(edit);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());

        auto* speed = control<QToolButton>("SpeedButton1");
        QVERIFY(speed);
        QCOMPARE(speed->focusPolicy(), Qt::NoFocus);
        QCOMPARE(speed->text(), QString(2, QChar(0x2026)));

        for (const char* name : {"Button1", "Button5"}) {
            auto* button = control<QPushButton>(name);
            QVERIFY(button);
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
        }
        QVERIFY(control<QLabel>("Label3")->alignment() & Qt::AlignHCenter);
        QVERIFY(!(control<QLabel>("Label2")->alignment() & Qt::AlignHCenter));
    }

    // The batch box's list is made after the first frame; a box used before that frame sizes its
    // items at once, before its list can open.
    void batchItemsSizedWhenTheBoxIsUsedBeforeTheFirstFrame() {
        delete form_.data();
        QTRY_COMPARE(qApp->styleSheet(), QString());
        for (const bool mouse : {false, true}) {
            TForm1 unshown;
            auto* batch = unshown.findChild<QComboBox*>(QStringLiteral("p1"));
            QVERIFY(batch);
            if (mouse)
                QTest::mousePress(batch, Qt::LeftButton, {}, batch->rect().center());
            else
                QTest::keyClick(batch, Qt::Key_Down);
            QCOMPARE(batch->view()->sizeHintForRow(0), px(16));
        }
    }

    void initialFocusIsOnTheExitButton() {
        QCOMPARE(QApplication::focusWidget(), control<QWidget>("Button5"));
    }

    void tabOrder() {
        const QStringList expected = {"Button5", "Button1", "RadioGroup1", "Edit1",
                                      "r1",      "p1",      "Button5"};
        QStringList forward;
        forward << ownerName(QApplication::focusWidget());
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << ownerName(QApplication::focusWidget());
        }
        QCOMPARE(forward, expected);
        QStringList backward;
        backward << ownerName(QApplication::focusWidget());
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << ownerName(QApplication::focusWidget());
        }
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, expected);
    }

    void tabIntoTheGroupLandsOnTheSelectedItem() {
        auto* group = control<TRadioGroup>("RadioGroup1");
        QTest::mouseClick(group->button(5), Qt::LeftButton);
        control<QWidget>("Button1")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), group->button(5));
    }

    void keyOnTheExitButtonEndsTheProgram_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void keyOnTheExitButtonEndsTheProgram() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QWidget* exit = QApplication::focusWidget();
        QCOMPARE(exit, control<QWidget>("Button5"));
        QTest::keyClick(exit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!form_->isVisible());
        QVERIFY(!form_->ADOConnection1.connected());
        QTRY_VERIFY(form_.isNull());
        QCOMPARE(dialogs().texts(), QStringList());
    }

    void closeButtonOfTheCaptionEndsTheProgram() {
        // Closing the last window that quits on close ends the message loop.
        QVERIFY(form_->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(qApp->quitOnLastWindowClosed());
        QVERIFY(form_->close());
        QVERIFY(!form_->isVisible());
        QTRY_VERIFY(form_.isNull());
    }

    void enterElsewhereStartsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("RadioGroup1") << "RadioGroup1";
        QTest::newRow("Edit1") << "Edit1";
        QTest::newRow("r1") << "r1";
        QTest::newRow("p1") << "p1";
    }

    void enterElsewhereStartsNothing() {
        QFETCH(QString, name);
        // With a file chosen, an export started by mistake would show a message.
        dialogs().nextFileNames << prefix().outputPath(QStringLiteral("report"));
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        const QString file = prefix().outputPath(QStringLiteral("report.xls"));
        QCOMPARE(control<QLineEdit>("Edit1")->text(), file);

        QWidget* target = form_->findChild<QWidget*>(name);
        QVERIFY(target);
        if (auto* group = qobject_cast<TRadioGroup*>(target))
            target = group->button(group->itemIndex());
        target->setFocus();
        QTRY_COMPARE(ownerName(QApplication::focusWidget()), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!form_.isNull());
        QVERIFY(form_->isVisible());
        QCOMPARE(dialogs().texts(), QStringList());
        QCOMPARE(dialogs().dialogRuns.size(), 1);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!form_->ADOQuery1.active());
    }

    void enterOnTheExportButtonRunsTheExport() {
        control<QWidget>("Button1")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>("Button1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialogs().texts(), QStringList{QStringLiteral("请输入你要保存的文件名!")});
        QCOMPARE(dialogs().boxes.first().owner.data(), form_.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(dialogs().texts().size(), 2);
    }

    void saveDialogSettings() {
        // Built when first needed: the first press of "……".
        QVERIFY(!form_->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")));
        dialogs().nextFileNames << std::nullopt;
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        QFileDialog* dialog = form_->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
        QVERIFY(dialog);
        QCOMPARE(dialog, form_->SaveDialog1);
        QCOMPARE(dialog->parentWidget(), form_.data());
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("EXCEL文件 (*.xls)")});
        QCOMPARE(dialog->defaultSuffix(), QString());
        QVERIFY(dialog->isSizeGripEnabled());
    }

    void chosenNameGetsTheSuffix_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("shown");
        QTest::newRow("new name") << "report" << false << "report.xls";
        QTest::newRow("existing report.xls") << "report.xls" << true << "report.xls.xls";
        QTest::newRow("Chinese name") << "成绩 表" << false << "成绩 表.xls";
    }

    void chosenNameGetsTheSuffix() {
        QFETCH(QString, chosen);
        QFETCH(bool, exists);
        QFETCH(QString, shown);
        if (exists) {
            QFile file(prefix().outputPath(chosen));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        dialogs().nextFileNames << prefix().outputPath(chosen);
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(dialogs().dialogRuns.size(), 1);
        QCOMPARE(control<QLineEdit>("Edit1")->text(), prefix().outputPath(shown));
        QCOMPARE(dialogs().texts(), QStringList());
    }

    void cancelKeepsTheName() {
        dialogs().nextFileNames << prefix().outputPath(QStringLiteral("first"));
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>("Edit1")->text(),
                 prefix().outputPath(QStringLiteral("first.xls")));
        dialogs().nextFileNames << std::nullopt;
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(dialogs().dialogRuns.size(), 2);
        QCOMPARE(control<QLineEdit>("Edit1")->text(),
                 prefix().outputPath(QStringLiteral("first.xls")));
    }

    void dialogOpensOnTheLastChosenPath() {
        QVERIFY(QDir().mkpath(prefix().outputPath(QStringLiteral("sub"))));
        const QString chosen = prefix().outputPath(QStringLiteral("sub/report"));
        dialogs().nextFileNames << chosen << std::nullopt;
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(dialogs().dialogRuns.size(), 2);
        const ScriptedDialogs::DialogRun second = dialogs().dialogRuns[1];
        QCOMPARE(second.directory, QFileInfo(chosen).absolutePath());
        QCOMPARE(second.selected, QStringList{chosen});
    }

    void longFileNameIsKeptWhole() {
        const QString chosen = prefix().outputPath(QString(40000, QLatin1Char('n')));
        dialogs().nextFileNames << chosen;
        QTest::mouseClick(control<QWidget>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>("Edit1")->text(), chosen + QStringLiteral(".xls"));
    }

    void editBoxTakesNoTyping() {
        auto* edit = control<QLineEdit>("Edit1");
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(edit->text(), QString());
    }

    // The window as the user sees it: every caption drawn where its control is, the blank
    // edit box, the chosen item marked, and the skin's colours.
    void picture() {
        // The pointer rests on a bare part of the window, so that no control shows a hover.
        QTest::mouseMove(form_, QPoint(px(5), px(5)));
        const QImage image = form_->grab().toImage();
        const qreal ratio = form_->devicePixelRatio();
        QCOMPARE(image.size(), form_->size() * ratio);
        const QString path = qEnvironmentVariable("RACEEXPORT_SCREENSHOT");
        // RACEEXPORT_SCREENSHOT names a file to keep the picture in.
        if (!path.isEmpty()) QVERIFY(image.save(path, "PNG"));
        const Picture picture{image, ratio, form_.data()};

        // The window's face: the button colour, wherever no control is.
        const QColor face = form_->palette().color(QPalette::Window);
        QCOMPARE(face, form_->palette().color(QPalette::Button));
        for (const QPoint& blank : {QPoint(px(5), px(5)), QPoint(px(5), px(100)),
                                    QPoint(px(300), px(150)), QPoint(px(160), px(246))})
            QCOMPARE(picture.at(blank), face);

        // Each caption is drawn inside its control, about as wide as its text.
        for (const char* name :
             {"Label1", "Label2", "Label3", "Button1", "Button5", "SpeedButton1"})
            checkCaption(picture, control<QWidget>(name), controlText(control<QWidget>(name)));
        // The number and the batch, left of their arrows.
        auto* spin = control<TFlatSpinEditInteger>("r1");
        checkCaption(picture, spin->editor(), spin->text());
        auto* batch = control<QComboBox>("p1");
        checkCaption(picture, batch, batch->currentText(),
                     picture.rectOf(batch).adjusted(0, 0, -qRound(px(20) * picture.ratio), 0));
        auto* group = control<TRadioGroup>("RadioGroup1");
        for (int i = 0; i < group->count(); ++i)
            checkCaption(picture, group->button(i), group->button(i)->text());

        // The group's title in the skin's blue, set into the frame above the first item.
        const QRect title = picture.rectOf(group).adjusted(0, 0, 0, -group->height() * 2 / 3);
        QVERIFY(picture.count(title, isTitleBlue) > 20);
        QCOMPARE(picture.count(picture.rectOf(group).adjusted(0, group->height() / 3, 0, 0),
                               isTitleBlue),
                 0);
        // Only the chosen item's mark is green.
        for (int i = 0; i < group->count(); ++i) {
            const int green = picture.count(picture.rectOf(group->button(i)), [](const QColor& c) {
                return near(c, QColor(0x3f9142));
            });
            QVERIFY2((green > 0) == (i == group->itemIndex()), qPrintable(QString::number(i)));
        }

        // The file name box is empty: white inside its frame, nothing written.
        auto* edit = control<QLineEdit>("Edit1");
        const QRect inside = picture.rectOf(edit).adjusted(3, 3, -3, -3);
        QCOMPARE(picture.count(inside, [](const QColor& c) { return c != Qt::white; }), 0);

        // The buttons wear the skin: a light face over a darker foot inside a khaki frame, the
        // one with the focus framed in blue.
        for (const char* name : {"Button1", "Button5"}) {
            auto* button = control<QPushButton>(name);
            const QRect r = picture.rectOf(button);
            const QColor top = picture.pixel(r.left() + r.width() / 8, r.top() + 2);
            const QColor foot = picture.pixel(r.left() + r.width() / 8, r.bottom() - 2);
            QVERIFY2(near(top, QColor(0xfefefb)), qPrintable(top.name()));
            QVERIFY2(near(foot, QColor(0xe3ded0)), qPrintable(foot.name()));
            const QColor frame = picture.pixel(r.left(), r.center().y());
            const QColor wanted = button->hasFocus() ? QColor(0x5a7fb8) : QColor(0xa09683);
            QVERIFY2(near(frame, wanted), qPrintable(QString(name) + " " + frame.name()));
        }
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
