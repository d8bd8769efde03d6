/*
 * Draws a three-quarter arc that turns while the widget is visible. The timer starts on show and
 * stops on hide, so a hidden spinner does no work. Each tick advances the angle and schedules a
 * repaint.
 */
#include "ui/report/Spinner.h"

#include <QPainter>

namespace trevlin::ui {

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size, size);
    timer_.setInterval(33);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 30 degrees every 33 ms, so a full turn takes 12 ticks, about 0.4 seconds.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(0.7f);
    // For the default size of 14, the pen is 2 px. The box is inset by one pen width so the round
    // caps stay inside the widget.
    const qreal pen = width() / 7.0;
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt measures arc angles in sixteenths of a degree. Negating the angle turns the arc's start
    // clockwise.
    p.drawArc(box, -angle_ * 16, 270 * 16);
}

} // namespace trevlin::ui
