/*
 * Measures text line by line with metrics made from the stored font on each call, and turns pixels
 * into twips last.
 */
#include "platform/runtime/textmeasure.h"

#include "platform/runtime/twips.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>

namespace pendrel {

QStringList splitTextLines(const QString& text)
{
    // CR LF comes first so it counts as one break: "a\r\nb" gives two lines, not three.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

FontTextMeasurer::FontTextMeasurer(const QFont& font) : mFont(font) {}

double FontTextMeasurer::textWidth(const QString& text) const
{
    const QFontMetricsF metrics(mFont);
    double widest = 0;
    for (const QString& line : splitTextLines(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest * TwipsPerPixel;
}

double FontTextMeasurer::textHeight(const QString& text) const
{
    const QFontMetricsF metrics(mFont);
    // An empty text splits into one empty line, so it is still one line high.
    return double(splitTextLines(text).size()) * metrics.height() * TwipsPerPixel;
}

} // namespace pendrel
