#pragma once

#include "platform/runtime/numbers.h"

#include <QWidget>

namespace pendrel {

// Geometry is kept in twips: 1440 to the inch, 15 to a pixel at 96 dpi.
constexpr int TwipsPerInch = 1440;
constexpr int TwipsPerPixel = 15;

// Whole twips, a half to the even number.
inline int roundTwips(double twips)
{
    return static_cast<int>(roundHalfEven(twips));
}

inline int pixelsToTwips(double pixels)
{
    return roundTwips(pixels * TwipsPerPixel);
}

// Whole pixels for a length in twips, a half to the even number.
inline int twipsToPixels(double twips)
{
    return static_cast<int>(roundHalfEven(twips / TwipsPerPixel));
}

// Places a control by a rectangle in twips, as designed windows give it.
inline void setGeometryTwips(QWidget* control, double left, double top, double width,
                             double height)
{
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                         twipsToPixels(height));
}

} // namespace pendrel
