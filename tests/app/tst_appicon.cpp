// The program's own icon, as shipped in the resources.
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTest>

#include "app/AppIcon.h"

// Fetches the program's icon anew in each test and checks it down to single pixels. One test pins
// the only size on offer; the other two turn the 32 by 32 pixmap into Format_ARGB32, so that each
// pixel reads as a QRgb that compares exactly, then count colours or measure the drawing.
class TestAppIcon : public QObject {
    Q_OBJECT

  private slots:
    void isOne32By32Image();
    void usesAtMostSixteenColours();
    void showsTheDiskAndTheCyanArrow();
};

void TestAppIcon::isOne32By32Image() {
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
}

void TestAppIcon::usesAtMostSixteenColours() {
    const QImage image =
        programIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    bool transparent = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                transparent = true;
                continue;
            }
            // Clear pixels were skipped above, so their colour does not count toward the sixteen.
            // The rest must be fully opaque: a smoothed edge with alpha 128 fails here.
            QCOMPARE(qAlpha(pixel), 255);
            colours.insert(pixel);
        }
    }
    QVERIFY(transparent);
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
}

void TestAppIcon::showsTheDiskAndTheCyanArrow() {
    const QImage image =
        programIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    int cyan = 0;
    int blue = 0;
    // Both start outside rows 0 to 31, so the first cyan pixel replaces them; with none, the count
    // check below ends the test before cyanTop serves as a row.
    int cyanTop = 32;
    int cyanBottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == qRgb(0, 255, 255)) {
                ++cyan;
                cyanTop = qMin(cyanTop, y);
                cyanBottom = qMax(cyanBottom, y);
            }
            if (pixel == qRgb(0, 0, 255)) ++blue;
        }
    }
    QVERIFY(blue > 100);
    QVERIFY(cyan > 20);
    // The arrow points up: its top row is its narrowest.
    int topWidth = 0;
    int lowWidth = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, cyanTop) == qRgb(0, 255, 255)) ++topWidth;
        if (image.pixel(x, cyanTop + 3) == qRgb(0, 255, 255)) ++lowWidth;
    }
    QVERIFY(topWidth < lowWidth);
    // A difference of 8 means at least nine rows, both ends counted.
    QVERIFY(cyanBottom - cyanTop >= 8);
}

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
