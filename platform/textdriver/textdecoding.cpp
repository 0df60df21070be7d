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
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(high[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

bool Utf8Check::feed(const QByteArray& bytes)
{
    const char* next = bytes.constData();
    const char* const end = next + bytes.size();
    while (next < end) {
        if (mFailed)
            return false;
        // Most text is ASCII: its runs are passed over eight bytes at a time.
        if (mPending == 0) {
            quint64 word;
            while (end - next >= qsizetype(sizeof word)) {
                std::memcpy(&word, next, sizeof word);
                if (word & 0x8080808080808080ULL)
                    break;
                next += sizeof word;
            }
            if (next == end)
                break;
        }
        const auto b = static_cast<unsigned char>(*next++);
        if (mPending > 0) {
            mFailed = b < mLow || b > mHigh;
            mLow = 0x80;
            mHigh = 0xBF;
            --mPending;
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
            mFailed = true;
        }
    }
    return !mFailed;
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
    case TextEncoding::Windows1252:
        break;
    }
}

TextDecoder::~TextDecoder() = default;

QString TextDecoder::decode(const QByteArray& bytes)
{
    if (mEncoding == TextEncoding::Windows1252)
        return fromWindows1252(bytes.constData(), bytes.size());
    return mQt->decoder.decode(bytes);
}

} // namespace pendrel
