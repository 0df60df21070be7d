/*
 * Resizes a copy of the application font, leaving the application's own unchanged.
 */
#include "platform/forms/formfont.h"

#include <QGuiApplication>

namespace pendrel {

QFont formFont(double points)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    return font;
}

} // namespace pendrel
