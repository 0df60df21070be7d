/*
 * Converts between QColor and packed numbers with red in the lowest byte: 255 is pure red,
 * 16711680 pure blue.
 */
#include "platform/runtime/colors.h"

namespace pendrel {

QColor colorFromNumber(int32_t number)
{
    if (number < 0 || number > 0xFFFFFF)
        return {};
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

int32_t colorNumber(const QColor& color)
{
    if (!color.isValid())
        return 0;
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

} // namespace pendrel
