#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pendrel {

// How the bytes of a delimited text file are read. A byte-order mark
// decides; without one the file is UTF-8 when all of its bytes are valid
// UTF-8, else Windows-1252, the 8-bit code page of files from Windows
// programs (every byte is a character there, so nothing is unreadable).
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The encoding a byte-order mark at the start of `head` names, and the
// mark's length; Utf8 with length 0 when there is none.
TextEncoding encodingFromMark(const QByteArray& head, int& markLength);

// Windows-1252 bytes as text: Latin-1 but for 0x80 to 0x9F, the code page's
// punctuation and letters (the five bytes it leaves unassigned read as the
// control characters of the same number).
QString fromWindows1252(const char* bytes, qsizetype size);

// Checks bytes fed chunk by chunk for valid UTF-8: lead bytes with the
// right number of continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF, nothing cut off at the end.
class Utf8Check
{
public:
    // False from the first invalid byte on.
    bool feed(const QByteArray& bytes);
    // Whether everything fed so far is complete, valid UTF-8.
    bool valid() const { return !mFailed && mPending == 0; }

private:
    bool mFailed = false;
    int mPending = 0;   // continuation bytes still expected
    unsigned char mLow = 0x80, mHigh = 0xBF;   // range of the next one
};

// Decodes a byte stream chunk by chunk: a character split between two
// chunks comes out whole with the second.
class TextDecoder
{
public:
    explicit TextDecoder(TextEncoding encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    QString decode(const QByteArray& bytes);

private:
    TextEncoding mEncoding;
    struct QtDecoder;
    std::unique_ptr<QtDecoder> mQt;
};

} // namespace pendrel
