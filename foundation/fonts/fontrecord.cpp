/*
 * Converts between the stored font record and Qt's font, replacing sizes and weights that the
 * other side cannot take.
 */
#include "foundation/fonts/fontrecord.h"

#include <algorithm>

namespace pendrel {

QFont FontRecord::toQFont() const
{
    // A size of zero or less is not passed on; the font then keeps Qt's default size.
    QFont font(mName);
    if (mSize > 0)
        font.setPointSizeF(mSize);
    // Qt's weights run on the same 1 to 1000 scale.
    font.setWeight(QFont::Weight(std::clamp(mWeight, 1, 1000)));
    font.setItalic(mItalic);
    font.setUnderline(mUnderline);
    font.setStrikeOut(mStrikethrough);
    return font;
}

FontRecord FontRecord::fromQFont(const QFont& font, int charset)
{
    FontRecord record;
    record.setName(font.family());
    // Qt reports -1 points for a font sized in pixels; such a font is recorded as 10.
    record.setSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10);
    record.setWeight(int(font.weight()));
    record.setItalic(font.italic());
    record.setUnderline(font.underline());
    record.setStrikethrough(font.strikeOut());
    record.setCharset(charset);
    return record;
}

} // namespace pendrel
