/*
 * Turns the digits of a text into POSTNET symbols and works out where those bars sit in a box. The
 * two halves share no state: a caller encodes once, keeps the symbols, and passes their count to
 * place whenever it draws. Placement is computed in 64 bits, so coordinates near the 32-bit limits
 * do not wrap.
 */
#include "labelctl/engine/postnet.h"

#include "platform/runtime/numbers.h"

namespace vulbl {

namespace {

// The five symbols of each digit, two full bars in each.
constexpr const char16_t* DigitBars[10] = {
    u"11...", u"...11", u"..1.1", u"..11.", u".1..1",
    u".1.1.", u".11..", u"1...1", u"1..1.", u"1.1..",
};

// Ties go to the even number: 185 gives 92.5 and so 92, while 187 gives 93.5 and so 94.
int64_t halfOf(int64_t value)
{
    return int64_t(pendrel::roundHalfEven(double(value) * 0.5));
}

} // namespace

QString EncodePostnet(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QString symbols;
    symbols.reserve(text.size() * 5 + 12);
    symbols.append(postnet::FullBar);
    int sum = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            continue;
        const int digit = c.unicode() - u'0';
        symbols.append(QStringView(DigitBars[digit]));
        sum = (sum + digit) % 10;
    }
    // The check digit lifts the sum to a multiple of ten. For 45678 the sum is 30, kept as 0; the
    // outer modulo turns 10 into 0, which stays inside the table.
    symbols.append(QStringView(DigitBars[(10 - sum) % 10]));
    symbols.append(postnet::FullBar);
    // Frame bars and a check digit alone (7 symbols) are no code.
    return symbols.size() > 10 ? symbols : QString();
}

namespace postnet {

Placement place(int32_t left, int32_t top, int32_t width, int32_t height, int alignHorizontal,
                int alignVertical, int symbolCount)
{
    const int64_t span = int64_t(Pitch) * symbolCount;
    Placement at;
    switch (alignVertical) {
    case 0: at.baseline = int64_t(top) + FullHeight; break;
    case 1: at.baseline = int64_t(top) + FullHeight + halfOf(int64_t(height) - FullHeight); break;
    case 2: at.baseline = int64_t(top) + height; break;
    default: break;
    }
    if (at.baseline < top)
        at.baseline = top;
    switch (alignHorizontal) {
    case 0: at.firstSlot = left; break;
    case 1: at.firstSlot = int64_t(left) + width - span + PrintedWidth; break;
    case 2: at.firstSlot = int64_t(left) + halfOf(int64_t(width) - span); break;
    default: break;
    }
    if (at.firstSlot < left)
        at.firstSlot = left;
    at.lastSlot = int64_t(left) + width;
    return at;
}

} // namespace postnet

} // namespace vulbl
