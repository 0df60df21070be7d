/*
 * Paints the About box's picture in code, in fixed logical units of AboutPictureWidth by
 * AboutPictureHeight that are mapped onto whatever rectangle the caller gives. The pixmap version
 * runs the same painting on an image enlarged by the screen's pixel ratio. The edition flag
 * chooses the icon, through it the band's colour, and two of the text lines.
 */
#include "shell/aboutpicture.h"

#include <QFont>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Draws one line of text at a pixel size, left-aligned in the box.
void drawLine(QPainter& painter, const QRect& box, int pixelSize, bool bold, const QColor& colour,
              const QString& text)
{
    QFont font(u"Liberation Sans"_s);
    // Counts in the painter's logical units, so the text grows and shrinks with the rest of the
    // picture.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace

void paintAboutPicture(QPainter& painter, const QRect& target, bool officeEdition)
{
    const QImage icon(officeEdition ? u":/icons/pno-32.png"_s : u":/icons/pnd-32.png"_s);
    // The band takes the colour of the icon's card border, so that each
    // edition's box looks like its icon.
    const QColor band = icon.isNull() ? QColor(47, 109, 181) : icon.pixelColor(3, 16);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Viewport and window together do the scaling; a target of other proportions stretches the
    // picture.
    painter.setViewport(target);
    painter.setWindow(0, 0, AboutPictureWidth, AboutPictureHeight);

    painter.fillRect(QRect(0, 0, AboutPictureWidth, AboutPictureHeight), Qt::white);
    painter.fillRect(QRect(0, 0, AboutPictureWidth, 60), band);

    // The icon on a white tile at the band's left.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(14, 8, 44, 44), 6, 6);
    // Four units of tile show on each side of the icon (14 + 4 = 18, 8 + 4 = 12); without an icon
    // the tile stays blank.
    if (!icon.isNull())
        painter.drawImage(QRect(18, 12, 36, 36), icon);

    drawLine(painter, QRect(72, 6, 340, 30), 24, true, Qt::white, u"Korvex Pendrel"_s);
    drawLine(painter, QRect(72, 36, 340, 18), 14, false, Qt::white,
             officeEdition ? u"Office Edition"_s : u"Home Edition"_s);

    const QColor text(64, 64, 64);
    drawLine(painter, QRect(16, 104, 395, 18), 13, false, text,
             u"Addresses, labels, envelopes and reports"_s);
    drawLine(painter, QRect(16, 122, 395, 18), 13, false, text,
             officeEdition ? u"shared by several users on a network."_s
                           : u"for one user on this computer."_s);

    // drawLine left its text colour in the pen, so the rule needs its own.
    painter.setPen(QPen(QColor(200, 200, 200), 1));
    painter.drawLine(16, 190, AboutPictureWidth - 16, 190);
    drawLine(painter, QRect(16, 194, 395, 18), 11, false, QColor(110, 110, 110),
             u"Copyright \u00A9 Quillon Software. All rights reserved."_s);
    painter.restore();
}

QPixmap aboutPicture(bool officeEdition, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QImage image(qRound(AboutPictureWidth * ratio), qRound(AboutPictureHeight * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is changed and converted.
        QPainter painter(&image);
        paintAboutPicture(painter, image.rect(), officeEdition);
    }
    // Set only after painting: image.rect() is in device pixels, and with a ratio of 2 already set
    // the painter would double everything again.
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

} // namespace pendrel
