#pragma once

#include <QPixmap>
#include <QRect>

class QPainter;

namespace pendrel {

// The about box's background picture of one edition: a band in the colour of
// the edition's icon with the icon, the program's name and the edition, a
// line on what the edition is for and the maker's copyright. It is laid out
// on the box's design size, 427 x 312 pixels (6405 x 4680 twips), leaving the
// places of the version, the link and OK free.
constexpr int AboutPictureWidth = 427;
constexpr int AboutPictureHeight = 312;

// Paints the picture stretched over `target` of any paint device.
void paintAboutPicture(QPainter& painter, const QRect& target, bool officeEdition);

// The picture as a pixmap of the design size at the given pixel ratio.
QPixmap aboutPicture(bool officeEdition, qreal devicePixelRatio);

} // namespace pendrel
