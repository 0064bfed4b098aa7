/*
 * Draws the application icon with QPainter at five sizes and gathers the results in one QIcon.
 */
#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velora {
namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    // The transparent fill keeps the corners outside the rounded frame clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every coordinate is a fraction of the side, so each size is drawn fresh rather than scaled.
    const qreal s = size;

    // The film frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2b, 0x4a, 0x7a));
    painter.drawRoundedRect(QRectF(s * 0.06, s * 0.14, s * 0.88, s * 0.72), s * 0.1, s * 0.1);
    // Its sprocket holes.
    painter.setBrush(QColor(0xe8, 0xee, 0xf6));
    const qreal hole = s * 0.08;
    for (int i = 0; i < 5; ++i) {
        // For a 48-pixel icon the holes start at x 6.72, 14.4, 22.08, 29.76 and 37.44. The last
        // one ends at 41.28, inside the frame's right edge at 45.12.
        const qreal x = s * 0.14 + i * s * 0.16;
        painter.drawRect(QRectF(x, s * 0.19, hole, hole * 0.8));
        painter.drawRect(QRectF(x, s * 0.75, hole, hole * 0.8));
    }
    // The play mark.
    QPainterPath play;
    play.moveTo(s * 0.40, s * 0.34);
    play.lineTo(s * 0.66, s * 0.50);
    play.lineTo(s * 0.40, s * 0.66);
    play.closeSubpath();
    painter.setBrush(QColor(0xf5, 0xb7, 0x2b));
    painter.drawPath(play);
    return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace velora
