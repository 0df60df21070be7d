/*
 * Rounds doubles to integers and reads numbers from text. CLng and CInt both round through
 * roundHalfEven and raise error 6 when the result does not fit. Val takes as much of the front of
 * a text as reads as a number, while IsNumeric accepts or rejects the text as a whole. The two
 * keep separate grammars and share only the digit helpers: "1,234" is numeric, yet Val stops at
 * the comma and gives 1.
 */
#include "platform/runtime/numbers.h"

#include "platform/errors/apperror.h"

#include <cmath>
#include <limits>

namespace pendrel {

double roundHalfEven(double value)
{
    // NaN and infinities pass through unchanged, so the callers test for them again.
    if (!std::isfinite(value))
        return value;
    const double floorValue = std::floor(value);
    const double diff = value - floorValue;
    if (diff > 0.5)
        return floorValue + 1.0;
    if (diff < 0.5)
        return floorValue;
    // Exactly half way: the even neighbour wins. 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3,
    // odd) gives -2.
    return std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
}

int32_t CLng(double value)
{
    // The range is checked after rounding and before the cast, which would be undefined for a
    // value out of range. 2147483647.4 still fits; 2147483647.5 rounds up and raises.
    const double r = roundHalfEven(value);
    if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min()
        || r > std::numeric_limits<int32_t>::max())
        raiseError(6);
    return static_cast<int32_t>(r);
}

int16_t CInt(double value)
{
    // As in CLng, the rounded value decides: -32768.5 rounds to -32768 and fits, 32767.5 rounds to
    // 32768 and raises.
    const double r = roundHalfEven(value);
    if (!std::isfinite(r) || r < std::numeric_limits<int16_t>::min()
        || r > std::numeric_limits<int16_t>::max())
        raiseError(6);
    return static_cast<int16_t>(r);
}

namespace {

bool isSkippedBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Numbers are written in ASCII digits only.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The value of a digit in the given base (10 or below, or 16), or -1.
int radixDigit(QChar c, int base)
{
    const char16_t lower = c.toLower().unicode();
    const int digit = isAsciiDigit(c) ? c.unicode() - u'0'
                    : (base == 16 && lower >= u'a' && lower <= u'f') ? lower - u'a' + 10
                    : -1;
    // Turns away decimal digits too large for the base, such as 8 in octal.
    return digit < base ? digit : -1;
}

// Reads digits of the given base from the text, blanks skipped.
double readRadix(const QString& text, qsizetype pos, int base)
{
    // Summed in a double, so a long run of digits cannot overflow an integer on the way.
    double result = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (isSkippedBlank(c))
            continue;
        const int digit = radixDigit(c, base);
        if (digit < 0)
            break;
        result = result * base + digit;
    }
    // Hexadecimal and octal texts name 16- or 32-bit values; high bit means negative.
    if (result > 32767 && result <= 65535)
        result -= 65536;
    else if (result > 2147483647.0 && result <= 4294967295.0)
        result -= 4294967296.0;
    // &HFFFF gives -1 and &H10000 stays 65536. Values above 32 bits are returned as they are, and
    // no digits at all give 0.
    return result;
}

} // namespace

double Val(const QString& text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isSkippedBlank(text.at(pos)))
        ++pos;
    // With any other letter after the "&", the loop below stops at once and the result is 0.
    if (pos + 1 < text.size() && text.at(pos) == u'&') {
        const QChar kind = text.at(pos + 1).toUpper();
        if (kind == u'H')
            return readRadix(text, pos + 2, 16);
        if (kind == u'O')
            return readRadix(text, pos + 2, 8);
    }

    // Collect sign, mantissa and exponent as plain characters, blanks dropped.
    std::string number;
    bool seenDigit = false, seenPoint = false, seenExp = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        // Blanks inside a number do not end it: "1 234" reads as 1234.
        if (isSkippedBlank(c))
            continue;
        if (isAsciiDigit(c)) {
            number += char(c.unicode());
            seenDigit = true;
        } else if ((c == u'+' || c == u'-') && number.empty()) {
            // A sign counts only ahead of everything else, so "12-3" reads as 12.
            number += char(c.unicode());
        } else if (c == u'.' && !seenPoint && !seenExp) {
            number += '.';
            seenPoint = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && seenDigit && !seenExp) {
            // An exponent counts only when digits follow (after an optional sign).
            qsizetype look = pos + 1;
            while (look < text.size() && isSkippedBlank(text.at(look)))
                ++look;
            if (look < text.size() && (text.at(look) == u'+' || text.at(look) == u'-'))
                ++look;
            while (look < text.size() && isSkippedBlank(text.at(look)))
                ++look;
            // The look-ahead leaves pos alone; without a digit the mantissa stands by itself, and
            // "5 eggs" reads as 5.
            if (look >= text.size() || !isAsciiDigit(text.at(look)))
                break;
            // A "d" exponent is written as "e", the form strtod understands: "1d3" gives 1000.
            number += 'e';
            seenExp = true;
            ++pos;
            for (; pos < text.size(); ++pos) {
                const QChar e = text.at(pos);
                if (isSkippedBlank(e))
                    continue;
                // One sign at most, directly after the "e"; "1e5-3" ends at the 5.
                if ((e == u'+' || e == u'-') && number.back() == 'e')
                    number += char(e.unicode());
                else if (isAsciiDigit(e))
                    number += char(e.unicode());
                else
                    break;
            }
            break;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0.0;
    // A number too large for a double comes back as infinity, which CLng and CInt answer with
    // error 6.
    return std::strtod(number.c_str(), nullptr);
}

bool IsNumeric(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.size() > 2 && t.at(0) == u'&') {
        // Digits of the base only (no sign, prefix or blanks after "&H" or
        // "&O"), naming a value of at most 32 bits.
        const QChar kind = t.at(1).toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base == 0)
            return false;
        double value = 0;
        for (qsizetype i = 2; i < t.size(); ++i) {
            const int digit = radixDigit(t.at(i), base);
            if (digit < 0)
                return false;
            value = value * base + digit;
        }
        // &HFFFFFFFF passes, &H100000000 does not.
        return value <= 4294967295.0;
    }
    // Sign before or after the number, not both.
    bool signSeen = false;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        t = t.mid(1).trimmed();
        signSeen = true;
    }
    // The sign may stand on either side of the "$": "-$5" and "$-5" both pass, "-$-5" fails at its
    // second sign.
    if (t.startsWith(u'$'))
        t = t.mid(1).trimmed();
    if (!signSeen && (t.startsWith(u'+') || t.startsWith(u'-'))) {
        t = t.mid(1).trimmed();
        signSeen = true;
    }
    if (!signSeen && (t.endsWith(u'+') || t.endsWith(u'-')))
        t = t.chopped(1).trimmed();
    if (t.isEmpty())
        return false;

    qsizetype i = 0;
    bool digits = false;
    bool lastWasComma = false;
    for (; i < t.size() && (isAsciiDigit(t.at(i)) || t.at(i) == u','); ++i) {
        if (t.at(i) == u',') {
            // A comma needs a digit before it and no comma next to it, but group sizes are not
            // checked: "1,2,34" passes.
            if (!digits || lastWasComma)
                return false;
            lastWasComma = true;
        } else {
            digits = true;
            lastWasComma = false;
        }
    }
    if (lastWasComma)
        return false;
    if (i < t.size() && t.at(i) == u'.') {
        ++i;
        for (; i < t.size() && isAsciiDigit(t.at(i)); ++i)
            digits = true;
    }
    // Digits on either side of the point are enough: ".5" and "5." pass, "." alone does not.
    if (!digits)
        return false;
    if (i < t.size() && (t.at(i).toLower() == u'e' || t.at(i).toLower() == u'd')) {
        ++i;
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
            ++i;
        const qsizetype start = i;
        for (; i < t.size() && isAsciiDigit(t.at(i)); ++i) {
        }
        if (i == start)
            return false;
    }
    // Anything left over makes the text not numeric, inner blanks included: "1 2" fails here
    // though Val reads 12.
    return i == t.size();
}

} // namespace pendrel
