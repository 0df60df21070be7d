#pragma once

// Pages of PDF files as a reader draws them, compared ink for ink: whether
// two documents show the same glyphs at the same places on paper.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <string>

namespace pendrel::test {

// The resolution pages are drawn at.
constexpr int kPageDpi = 150;

// Every page of a PDF file as Poppler's pdftoppm draws it at kPageDpi, first
// to last; empty when it cannot be drawn.
QList<QImage> pdfPageImages(const QString& path);

// How far two drawings of a page differ: the dark pixels (ink) and the
// pixels in colour of each that have none of their kind in the other within
// a reach of pixels.
struct PageMismatch
{
    bool sameSize = false;
    int ink[2] = {0, 0};
    int strayInk[2] = {0, 0};
    int colour[2] = {0, 0};
    int strayColour[2] = {0, 0};

    // The larger share of either drawing's ink, or of its colour, that the
    // other does not have; 1 for pages of different sizes.
    double worst() const;
    std::string describe() const;
};

PageMismatch comparePages(const QImage& first, const QImage& second, int reach = 2);

// The dark pixels of a page drawn at kPageDpi that lie outside every one of
// those boxes (points from the page's top left corner).
int inkOutside(const QImage& page, const QList<QRectF>& boxes);

} // namespace pendrel::test
