/*
 * Works out the size and place of the envelope pictures and paints them, in twips throughout. Size
 * and drawing both take their orientation from landscape(), so an envelope's outline and its
 * contents agree.
 */
#include "labels/preferences/envelopepicture.h"

#include <QPainter>

namespace pendrel {

namespace {

bool landscape(int position)
{
    return position <= 3;
}

} // namespace

QSize envelopeSize(int position)
{
    const QSize upright(615, 1095);
    return landscape(position) ? upright : upright.transposed();
}

QPoint envelopePlace(int position, int offset, QSize frame, int currentTop)
{
    const QSize size = envelopeSize(position);
    int top = currentTop;
    if (offset < 1)
        top = 0;
    else if (offset == kOffsetBottom)
        top = frame.height() - size.height();
    int left = 0;
    // Positions repeat left, centre, right in threes: 5 gives 4 % 3 = 1, centred. In a frame 1455
    // wide the turned picture is 1095 wide, so left is 727 - 547 = 180.
    switch ((position - 1) % 3) {
    case 1:
        left = frame.width() / 2 - size.width() / 2;
        break;
    case 2:
        left = frame.width() - size.width();
        break;
    default:
        break;
    }
    return {left, top};
}

void paintEnvelope(QPainter& painter, int position, const QColor& background, const QColor& ink)
{
    const QSize size = envelopeSize(position);
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    // A pen of width 0 is cosmetic: its lines stay one device pixel wide however the painter is
    // scaled.
    painter.setPen(QPen(ink, 0));
    painter.setBrush(Qt::NoBrush);
    if (landscape(position)) {
        painter.drawRect(QRect(15, 15, 130, 130));
        for (int x : {220, 280, 340})
            painter.drawLine(QPoint(x, 700), QPoint(x, 400));
    } else {
        painter.drawRect(QRect(size.width() - 185, 15, 130, 130));
        for (int y : {220, 280, 340})
            painter.drawLine(QPoint(700, y), QPoint(400, y));
    }
    painter.restore();
}

} // namespace pendrel
