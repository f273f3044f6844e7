// The window and the message boxes under a real window manager, which frames them: the window is
// centred on the work area by its frame, and every box is wide enough for its whole caption.
// Runs on a display of its own (Xvfb with openbox); skipped when those are not installed.
#include <QtTest>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <functional>

#include "FramedDisplay.h"
#include "app/Dialogs.h"
#include "support/ModalWindows.h"
#include "support/WindowTest.h"

using testsupport::FramedDisplay;
using testsupport::whenModalOpens;

namespace {

// The output of `program` run with `arguments`; empty when it fails.
QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A window's frame as the X server and the window manager have it: the client window's place
// from xwininfo, grown by the frame extents that the manager states on it.
QRect frameOnScreen(const QWidget* window) {
    const QString id = QString::number(window->winId());
    const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto field = [&info](const char* name) {
        const QRegularExpression pattern(QString::fromLatin1(name) +
                                         QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                       field("Width"), field("Height"));
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(output(QStringLiteral("xprop"),
                          {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (!extents.hasMatch()) return client;
    // left, right, top, bottom
    return client.adjusted(-extents.captured(1).toInt(), -extents.captured(3).toInt(),
                           extents.captured(2).toInt(), extents.captured(4).toInt());
}

// The title font of the test display's window manager: sans, 8 points, bold.
QFont windowManagerTitleFont() {
    QFont font(QStringLiteral("Sans"));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

}  // namespace

class TestFramedWindow : public testsupport::WindowTest {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void theDisplayHasAPanel() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(),
                 QRect(0, 0, FramedDisplay::screenWidth, FramedDisplay::screenHeight));
        QCOMPARE(area, QRect(0, 0, FramedDisplay::screenWidth,
                             FramedDisplay::screenHeight - FramedDisplay::panelHeight));
    }

    void windowIsCentredByItsFrame() {
        QVERIFY(openClubWindow());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The frame as the X server has it, once the window manager has framed the window.
        QRect frame;
        QTRY_VERIFY_WITH_TIMEOUT((frame = frameOnScreen(form())).height() > form()->height(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (frame = frameOnScreen(form()), qAbs(frame.center().y() - area.center().y()) <= 2 &&
                                                qAbs(frame.center().x() - area.center().x()) <= 2),
            5000);
        QVERIFY2(qAbs(frame.center().x() - area.center().x()) <= 2,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
        QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 2);
        const QString shot = qEnvironmentVariable("RACEEXPORT_SCREENSHOT_DIR");
        if (!shot.isEmpty())
            form()->screen()->grabWindow(0).save(shot + QStringLiteral("/window.png"));
        // The client area inside it keeps its size.
        QCOMPARE(form()->size(), QSize(315, 252));
        QVERIFY(frame.contains(form()->geometry()));
    }

    // The window manager and a taskbar read the icon name from the window's properties.
    void iconNameIsTheCaption() {
        QVERIFY(openClubWindow());
        const QString id = QString::number(form()->winId());
        QTRY_VERIFY_WITH_TIMEOUT(
            output(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ICON_NAME")})
                .contains(QStringLiteral("\"EXCEL格式导出工具9-4-21\"")),
            5000);
        QVERIFY(output(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")})
                    .contains(QStringLiteral("\"EXCEL格式导出工具9-4-21\"")));
    }

    // The program's messages have no icon: their text sits in the middle of the box, as far from
    // its left edge as from its right.
    void messageTextIsCentred_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("success message") << "文件转存成功!";
        QTest::newRow("no rows message") << "当前没有数据可供导出";
        QTest::newRow("no file name message") << "请输入你要保存的文件名!";
    }

    void messageTextIsCentred() {
        QFETCH(QString, text);
        QVERIFY(openClubWindow());
        bool seen = false;
        int left = -1, right = -1;
        whenModalOpens(
            [&](QWidget* widget) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                QVERIFY(box);
                QVERIFY(QTest::qWaitForWindowExposed(box));
                QTRY_VERIFY_WITH_TIMEOUT(!box->windowHandle()->frameMargins().isNull(), 10000);
                QTest::qWait(100);
                auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                QVERIFY(label);
                const QImage image = box->grab().toImage();
                const qreal ratio = box->devicePixelRatio();
                // The ink of the text's band across the whole width of the box.
                const int top = qRound(label->geometry().top() * ratio);
                const int bottom = qRound(label->geometry().bottom() * ratio);
                int first = -1, last = -1;
                for (int x = 0; x < image.width(); ++x)
                    for (int y = top; y <= bottom; ++y)
                        if (qGray(image.pixel(x, y)) < 170) {
                            if (first < 0) first = x;
                            last = x;
                            break;
                        }
                QVERIFY(first >= 0);
                left = first;
                right = image.width() - 1 - last;
                box->accept();
            },
            &seen);
        QtDialogs().message(form(), text);
        QVERIFY(seen);
        QVERIFY2(
            qAbs(left - right) <= 2,
            qPrintable(
                QStringLiteral("%1 px from the left, %2 from the right").arg(left).arg(right)));
    }

    void messageBoxShowsItsWholeCaption_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("success message") << false << "系统提示"
                                         << "文件转存成功!";
        QTest::newRow("no rows message") << false << "系统提示"
                                         << "当前没有数据可供导出";
        QTest::newRow("error box") << true << "raceexport"
                                   << "不能创建文件 a.xls.";
        QTest::newRow("long caption") << true << "a-rather-long-program-name-for-a-caption"
                                      << "x.";
    }

    void messageBoxShowsItsWholeCaption() {
        QFETCH(bool, error);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QVERIFY(openClubWindow());
        bool seen = false;
        QRect frame;
        QMargins margins;
        QString title;
        whenModalOpens(
            [&](QWidget* widget) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                QVERIFY(box);
                title = box->windowTitle();
                QTRY_VERIFY_WITH_TIMEOUT(!(margins = box->windowHandle()->frameMargins()).isNull(),
                                         10000);
                QTRY_VERIFY_WITH_TIMEOUT((frame = frameOnScreen(box)).width() > 0, 10000);
                const QString shot = qEnvironmentVariable("RACEEXPORT_SCREENSHOT_DIR");
                if (!shot.isEmpty() && (QTest::qWait(300), true))
                    box->screen()->grabWindow(0).save(
                        shot + QStringLiteral("/box-%1.png").arg(QTest::currentDataTag()));
                box->accept();
            },
            &seen);
        QtDialogs real;
        if (error)
            real.errorBox(form(), caption, text);
        else
            real.message(form(), text);
        QVERIFY(seen);
        QCOMPARE(title, caption);
        // The title bar holds the window's icon, the caption and up to three buttons, each about
        // as wide as the bar is high; the caption needs its width in the manager's font.
        const int bar = margins.top() - margins.bottom();
        const int needed =
            QFontMetrics(windowManagerTitleFont()).horizontalAdvance(caption) + 4 * bar + 8;
        QVERIFY2(
            frame.width() >= needed,
            qPrintable(QStringLiteral("frame %1 wide, needs %2").arg(frame.width()).arg(needed)));
    }
};

int main(int argc, char** argv) {
    FramedDisplay display;
    if (!display.ready()) {
        std::printf("SKIP   : tst_framedwindow: %s\n", display.problem().c_str());
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    TestFramedWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_framedwindow.moc"
