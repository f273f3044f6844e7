#include "app/TFlatSpinButton.h"

#include <QPainter>
#include <QPolygon>

TFlatSpinButton::TFlatSpinButton(Arrow arrow, const QColor& lineColor, QWidget* parent)
    : QAbstractButton(parent), arrow_(arrow), lineColor_(lineColor) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // The toolkit's own repeat is coarse and clicks at the release too: the button keeps its own
    // time. `pressed` also comes when the mouse, still held, comes back onto the button.
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(this, &QAbstractButton::pressed, this, &TFlatSpinButton::startStepping);
    connect(this, &QAbstractButton::released, &repeat_, &QTimer::stop);
    connect(&repeat_, &QTimer::timeout, this, &TFlatSpinButton::repeat);
}

void TFlatSpinButton::startStepping() {
    emit stepped();
    repeat_.start(repeatDelay);
}

void TFlatSpinButton::repeat() {
    if (!isDown()) {
        repeat_.stop();
        return;
    }
    repeat_.setInterval(repeatInterval);
    emit stepped();
}

QSize TFlatSpinButton::sizeHint() const {
    // 11 by 16 pixels at 96 pixels per inch, in proportion on other screens.
    return {qRound(11 * logicalDpiX() / 96.0), qRound(16 * logicalDpiY() / 96.0)};
}

void TFlatSpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    // The line on the left that separates the button from its neighbour is the box's.
    if (isDown()) painter.fillRect(area.adjusted(1, 0, 0, 0), lineColor_.lighter(140));

    // Two pixels either side of the middle at 96 pixels per inch, in proportion elsewhere.
    const int half =
        qMax(qRound(2 * logicalDpiX() / 96.0), qMin(area.width() - 4, area.height()) / 4);
    const int cx = area.left() + 1 + (area.width() - 1) / 2;
    const int cy = area.top() + area.height() / 2;
    const int shift = isDown() ? 1 : 0;
    QPolygon arrow;
    if (arrow_ == Arrow::Up)
        arrow << QPoint(cx - half, cy + half / 2) << QPoint(cx + half, cy + half / 2)
              << QPoint(cx, cy - half / 2 - 1);
    else
        arrow << QPoint(cx - half, cy - half / 2) << QPoint(cx + half, cy - half / 2)
              << QPoint(cx, cy + half / 2 + 1);
    arrow.translate(shift, shift);
    const QColor ink =
        isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid);
    painter.setPen(ink);
    painter.setBrush(ink);
    painter.drawPolygon(arrow);
}
