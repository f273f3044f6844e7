// The window on a screen of more than 96 pixels per inch, with the toolkit's own scaling on
// (QT_SCALE_FACTOR) or off (QT_FONT_DPI with QT_ENABLE_HIGHDPI_SCALING=0); CTest runs it at 120,
// 144 and 192 pixels per inch both ways. Every line of the race box is drawn, one screen pixel
// wide, and the radio marks, the batch list's arrow and the race box's arrows grow with the rest.
#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QStyleOptionButton>

#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "app/Unit1.h"
#include "support/WindowTest.h"

namespace {

// The race box's line colour, and its smoothed neighbours.
bool isLine(const QColor& c) {
    const QColor line = TFlatSpinEditInteger::borderColor();
    return qAbs(c.red() - line.red()) <= 12 && qAbs(c.green() - line.green()) <= 12 &&
           qAbs(c.blue() - line.blue()) <= 12;
}

// Dark ink: arrows and text.
bool isInk(const QColor& c) { return qGray(c.rgb()) < 110; }

}  // namespace

class TestScaledWindow : public testsupport::WindowTest {
    Q_OBJECT

    QImage picture_;
    qreal ratio_ = 1;

    // Screen pixels per pixel given for 96 pixels per inch: the toolkit's scale times the
    // window's own.
    double scale() const { return ratio_ * TForm1::screenScale(); }
    // Where `widget` lies in the picture, in screen pixels.
    QRect rectOf(const QWidget* widget) const {
        const QPoint at = widget->mapTo(form(), QPoint(0, 0));
        return QRect(QPoint(qRound(at.x() * ratio_), qRound(at.y() * ratio_)),
                     QSize(qRound(widget->width() * ratio_), qRound(widget->height() * ratio_)));
    }
    // The runs of line-coloured pixels along row `y` between `left` and `right`: their widths.
    QList<int> lineRuns(int y, int left, int right) const {
        QList<int> runs;
        int run = 0;
        for (int x = left; x <= right + 1; ++x) {
            if (x <= right && isLine(picture_.pixelColor(x, y))) {
                ++run;
            } else if (run > 0) {
                runs << run;
                run = 0;
            }
        }
        return runs;
    }
    // The width and height of the ink inside `area`.
    QSize inkSize(const QRect& area) const {
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (isInk(picture_.pixelColor(x, y))) ink |= QRect(x, y, 1, 1);
        return ink.size();
    }

  private slots:
    void init() {
        QVERIFY(setUpWindowTest());
        QVERIFY(openClubWindow());
        QTest::mouseMove(form(), QPoint(2, 2));
        picture_ = form()->grab().toImage();
        ratio_ = form()->devicePixelRatio();
        QVERIFY2(scale() > 1.2, qPrintable(QString::number(scale())));
        const QString path = qEnvironmentVariable("RACEEXPORT_SCREENSHOT");
        if (!path.isEmpty()) QVERIFY(picture_.save(path, "PNG"));
    }
    void cleanup() { tearDownWindowTest(); }

    void windowGrowsInProportion() {
        const QSize wanted(qRound(315 * scale()), qRound(252 * scale()));
        QVERIFY2(qAbs(picture_.width() - wanted.width()) <= 2 &&
                     qAbs(picture_.height() - wanted.height()) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(picture_.width()).arg(picture_.height())));
    }

    // Across the box: its left border, the lines left of the two buttons and its right border,
    // each one screen pixel; along it, its top and bottom borders.
    void everyLineOfTheRaceBoxIsDrawn() {
        auto* box = control<TFlatSpinEditInteger>("r1");
        const QRect r = rectOf(box);
        for (const int y : {r.top() + r.height() / 3, r.center().y(), r.bottom() - 3})
            QCOMPARE(lineRuns(y, r.left(), r.right()), QList<int>({1, 1, 1, 1}));
        // The lines stand where the buttons begin.
        for (QAbstractButton* button : {box->upButton(), box->downButton()}) {
            const int x = rectOf(button).left();
            QVERIFY(isLine(picture_.pixelColor(x, r.center().y())) ||
                    isLine(picture_.pixelColor(x - 1, r.center().y())));
        }
        for (const int x : {r.left() + 4, r.left() + r.width() / 2}) {
            QVERIFY2(isLine(picture_.pixelColor(x, r.top())), "top border");
            QVERIFY2(isLine(picture_.pixelColor(x, r.bottom())), "bottom border");
            QVERIFY2(!isLine(picture_.pixelColor(x, r.top() + 1)), "top border doubled");
            QVERIFY2(!isLine(picture_.pixelColor(x, r.bottom() - 1)), "bottom border doubled");
        }
    }

    // Sizes given for 96 pixels per inch (the mark 13 pixels with its frame, the buttons 11,
    // the list's arrow 7 by 4), in proportion.
    void marksAndArrowsGrowWithTheRest() {
        auto* group = control<TRadioGroup>("RadioGroup1");
        QRadioButton* item = group->button(1);
        QStyleOptionButton option;
        option.initFrom(item);
        const QRect mark =
            item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item);
        QVERIFY2(qAbs(mark.width() * ratio_ - 13 * scale()) <= 2,
                 qPrintable(QString::number(mark.width())));

        auto* box = control<TFlatSpinEditInteger>("r1");
        for (QAbstractButton* button : {box->upButton(), box->downButton()}) {
            QVERIFY2(qAbs(button->width() * ratio_ - 11 * scale()) <= 2,
                     qPrintable(QString::number(button->width())));
            const QSize arrow = inkSize(rectOf(button).adjusted(2, 2, -1, -1));
            QVERIFY2(arrow.width() >= qRound(4 * scale()),
                     qPrintable(QStringLiteral("%1x%2").arg(arrow.width()).arg(arrow.height())));
        }

        auto* list = control<QComboBox>("p1");
        const QRect r = rectOf(list);
        const int dropDown = qRound(15 * scale());
        const QSize arrow =
            inkSize(QRect(r.right() - dropDown + 2, r.top() + 2, dropDown - 3, r.height() - 4));
        QVERIFY2(qAbs(arrow.width() - 7 * scale()) <= 2 && qAbs(arrow.height() - 4 * scale()) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(arrow.width()).arg(arrow.height())));
    }
};

QTEST_MAIN(TestScaledWindow)
#include "tst_scaledwindow.moc"
