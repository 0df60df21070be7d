/*
 * Damages a copy of a byte array with a few random edits in a row, each at an offset that leans
 * towards the given stretches. All choices come from one seeded generator, so a result depends on
 * the seed and on the calls made before it. Adding or reordering a draw changes all later damage
 * for the same seed.
 */
#include "tests/mutation/mutator.h"

#include <QtEndian>

namespace pendrel::mutation {

qint64 Mutator::position(const QByteArray& bytes, const QList<Stretch>& hot)
{
    if (!hot.isEmpty() && below(2) == 0) {
        const Stretch& stretch = hot.at(below(hot.size()));
        // Earlier edits may have shortened the array, so the end is clamped: stretch 2048 to 4096
        // in 3000 bytes yields offsets 2048 to 2999. A stretch wholly past the end falls through
        // to the whole array.
        const qint64 end = qMin<qint64>(stretch.end, bytes.size());
        if (end > stretch.begin)
            return stretch.begin + below(end - stretch.begin);
    }
    return below(bytes.size());
}

char Mutator::interestingByte()
{
    static const unsigned char values[] = {0x00, 0x01, 0x02, 0x7f, 0x80, 0xfe, 0xff, 0x10, 0x20};
    return char(values[below(sizeof values)]);
}

QByteArray Mutator::interestingText()
{
    static const char* const pieces[] = {
        ",", "\"", "\"\"", "\r\n", "\n", "\r", ";", "\t", " ", "=", "[", "]",
        "\xef\xbb\xbf", "\xff\xfe", "\xfe\xff", "\xc3\xa9", "\xe5\xbc\xa0", "\xf0\x9f\x98\x80",
        "\xc3", "\xe5\xbc", "\xff", "\x80", "0", "-1", "99999999999999999999", "1e39", "nan",
        "Col1=", "Width 2147483647", "Format=", "CharacterSet=", "ColNameHeader=",
        "MaxScanRows=", "Text Width -5", "Delimited(\")", "Delimited()",
    };
    QByteArray text(pieces[below(std::size(pieces))]);
    if (text.isEmpty())
        text = QByteArray(1, '\0');
    if (below(8) == 0)   // a long run of one piece
        text = text.repeated(1 + below(4000));
    return text;
}

QByteArray Mutator::mutate(const QByteArray& original, const QList<Stretch>& hot, bool text)
{
    QByteArray bytes = original;
    const int edits = 1 + int(below(4));
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qint64 at = position(bytes, hot);
        // Without text the draw stops at 5, so the array never grows. Text adds 6 to 8, which
        // makes insertion twice as likely as removal.
        switch (below(text ? 9 : 6)) {
        case 0: // one random byte
            bytes[at] = char(below(256));
            break;
        case 1: // a byte of a value formats give meaning to
            bytes[at] = interestingByte();
            break;
        case 2: // one bit
            bytes[at] = char(bytes.at(at) ^ (1 << below(8)));
            break;
        case 3: { // a 16- or 32-bit number of a value formats give meaning to
            static const quint32 values[] = {0, 1, 0xff, 0x100, 0x7fff, 0x8000, 0xffff,
                                             0x7fffffff, 0x80000000, 0xffffffff, 2048, 4096};
            const quint32 value = values[below(std::size(values))];
            // The 16-bit write keeps only the low half, so 0x80000000 becomes 0. A number that
            // would run past the end is dropped and this edit changes nothing.
            if (below(2) == 0 && at + 2 <= bytes.size())
                qToLittleEndian<quint16>(quint16(value), bytes.data() + at);
            else if (at + 4 <= bytes.size())
                qToLittleEndian<quint32>(value, bytes.data() + at);
            break;
        }
        case 4: // cut short
            if (below(3) == 0)
                bytes.truncate(at);
            break;
        case 5: { // a stretch copied over another
            const qint64 from = below(bytes.size());
            // Source and target must both fit: with 1000 bytes, from 900 and at 200, at most 100
            // bytes are copied. The size stays the same.
            const qint64 length = qMin<qint64>(1 + below(512), bytes.size() - qMax(from, at));
            if (length > 0)
                bytes.replace(at, length, bytes.mid(from, length));
            break;
        }
        case 6: // text that means something to a reader, inserted
        case 7:
            bytes.insert(at, interestingText());
            break;
        case 8: // a run removed
            bytes.remove(at, 1 + below(64));
            break;
        }
    }
    return bytes;
}

} // namespace pendrel::mutation
