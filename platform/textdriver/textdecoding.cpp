/*
 * Tells how the bytes of a text file are encoded and turns them into text. A byte-order mark
 * decides first; without one, the spread of NUL bytes over the first block can show UTF-16, and
 * Utf8Check counts sound and faulty sequences to tell UTF-8 from an 8-bit code page. Utf8Check and
 * TextDecoder both carry a character cut by a chunk's end over to the next chunk, so chunks must
 * come in file order, and finish() must follow the last one.
 */
#include "platform/textdriver/textdecoding.h"

#include <QStringDecoder>

#include <cstring>

namespace pendrel {

TextEncoding encodingFromMark(const QByteArray& head, int& markLength)
{
    if (head.startsWith("\xEF\xBB\xBF")) {
        markLength = 3;
        return TextEncoding::Utf8;
    }
    if (head.startsWith("\xFF\xFE")) {
        markLength = 2;
        return TextEncoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        markLength = 2;
        return TextEncoding::Utf16BE;
    }
    markLength = 0;
    return TextEncoding::Utf8;
}

QString fromWindows1252(const char* bytes, qsizetype size)
{
    // 0x80 to 0x9F; the unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their
    // number.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Byte 0x80 takes high[0], U+20AC, while 0xE9 lies outside the table and stays U+00E9.
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(high[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

bool utf16FromPattern(const QByteArray& head, TextEncoding& encoding)
{
    // An odd byte at the end belongs to no unit and is left out. An empty head has no units and
    // ends in false.
    const qsizetype units = head.size() / 2;
    qsizetype lowNuls = 0, highNuls = 0;   // NULs at even and at odd offsets
    bool evenBreak = false, oddBreak = false;   // a break or comma as LE or as BE
    for (qsizetype i = 0; i < units; ++i) {
        const char first = head[2 * i];
        const char second = head[2 * i + 1];
        lowNuls += first == 0;
        highNuls += second == 0;
        if (second == 0 && (first == '\n' || first == '\r' || first == ','))
            evenBreak = true;
        if (first == 0 && (second == '\n' || second == '\r' || second == ','))
            oddBreak = true;
    }
    // "a,b" and a line feed in little-endian make 4 units with 4 NULs at odd offsets, none at even
    // ones, and a comma: UTF-16LE. A single NUL on the other side rules this order out.
    if (lowNuls == 0 && highNuls * 16 >= units && highNuls > 0 && evenBreak) {
        encoding = TextEncoding::Utf16LE;
        return true;
    }
    if (highNuls == 0 && lowNuls * 16 >= units && lowNuls > 0 && oddBreak) {
        encoding = TextEncoding::Utf16BE;
        return true;
    }
    return false;
}

void Utf8Check::fault(const char* at, const char* chunk)
{
    if (mFaults == 0) {
        mFaultyLines = 1;
    } else {
        // Faults with no CR or LF between them share a line. The bytes FF 41 FF 0A FF hold three
        // faults on two faulty lines, as only the last one has a break before it. A null mLookFrom
        // means that the last fault lay in an earlier chunk, so the search starts at this chunk's
        // first byte.
        if (!mBreakSinceFault && at) {
            const char* from = mLookFrom ? mLookFrom : chunk;
            const size_t length = size_t(at - from);
            mBreakSinceFault = std::memchr(from, '\n', length) || std::memchr(from, '\r', length);
        }
        if (mBreakSinceFault)
            ++mFaultyLines;
    }
    ++mFaults;
    mBreakSinceFault = false;
    mLookFrom = at;
}

bool Utf8Check::feed(const QByteArray& bytes)
{
    const char* const chunk = bytes.constData();
    const char* next = chunk;
    const char* const end = next + bytes.size();
    mLookFrom = nullptr;
    while (next < end) {
        // Most text is ASCII: its runs are passed over eight bytes at a time.
        if (mPending == 0) {
            quint64 word;
            while (end - next >= qsizetype(sizeof word)) {
                std::memcpy(&word, next, sizeof word);
                // A top bit set in one of the eight bytes ends the run. The word is not passed
                // over, so the loop below reads its bytes singly.
                if (word & 0x8080808080808080ULL)
                    break;
                next += sizeof word;
            }
            if (next == end)
                break;
        }
        const auto b = static_cast<unsigned char>(*next++);
        if (mPending > 0) {
            const bool fits = b >= mLow && b <= mHigh;
            // A narrowed range holds for the first byte after the lead only; the bytes after it
            // may be anything from 0x80 to 0xBF.
            mLow = 0x80;
            mHigh = 0xBF;
            if (!fits) {
                // The sequence is cut short; the byte that cut it starts
                // afresh (a line break among them).
                mPending = 0;
                --next;
                fault(next, chunk);
                continue;
            }
            if (--mPending == 0)
                ++mSequences;
        } else if (b < 0x80) {
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            mPending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            mPending = 2;
            if (b == 0xE0)
                mLow = 0xA0;    // no overlong forms
            else if (b == 0xED)
                mHigh = 0x9F;   // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            mPending = 3;
            if (b == 0xF0)
                mLow = 0x90;
            else if (b == 0xF4)
                mHigh = 0x8F;   // nothing above U+10FFFF
        } else {
            // Stray continuation bytes end up here, as do 0xC0 and 0xC1, which could only start
            // overlong forms, and 0xF5 and above. Each counts as a fault of its own.
            fault(next - 1, chunk);
            mLookFrom = next;
        }
    }
    // A line break after the last fault, for the next fault to know.
    if (mFaults > 0 && !mBreakSinceFault) {
        const char* from = mLookFrom ? mLookFrom : chunk;
        const size_t length = size_t(end - from);
        mBreakSinceFault = std::memchr(from, '\n', length) || std::memchr(from, '\r', length);
    }
    // The pointer must not outlive the chunk it points into; mBreakSinceFault carries the finding
    // on instead.
    mLookFrom = nullptr;
    return mFaults == 0;
}

void Utf8Check::finish()
{
    if (mPending == 0)
        return;
    mPending = 0;
    mLow = 0x80;
    mHigh = 0xBF;
    // Without a position there is nothing left to search: whether this is a new faulty line rests
    // on what the last feed() noted.
    fault(nullptr, nullptr);
}

struct TextDecoder::QtDecoder
{
    QStringDecoder decoder;
};

TextDecoder::TextDecoder(TextEncoding encoding) : mEncoding(encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        mQt = std::make_unique<QtDecoder>(QtDecoder{QStringDecoder(QStringConverter::Utf8)});
        break;
    case TextEncoding::Utf16LE:
        mQt = std::make_unique<QtDecoder>(QtDecoder{QStringDecoder(QStringConverter::Utf16LE)});
        break;
    case TextEncoding::Utf16BE:
        mQt = std::make_unique<QtDecoder>(QtDecoder{QStringDecoder(QStringConverter::Utf16BE)});
        break;
    // mQt stays null here, so decode() must test for this encoding before it uses the decoder.
    case TextEncoding::Windows1252:
        break;
    }
}

// Defined where QtDecoder is complete, as the unique_ptr needs that to delete it.
TextDecoder::~TextDecoder() = default;

QString TextDecoder::decode(const QByteArray& bytes)
{
    if (mEncoding == TextEncoding::Windows1252)
        return fromWindows1252(bytes.constData(), bytes.size());
    return mQt->decoder.decode(bytes);
}

} // namespace pendrel
