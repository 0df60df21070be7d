#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pendrel {

// How the bytes of a delimited text file are read. A byte-order mark
// decides; without one, a first block whose NUL bytes all fall on one side
// of its 16-bit units is UTF-16 (see utf16FromPattern); else the file is
// UTF-8 when its bytes are UTF-8 but for a few (each bad byte then reads as
// U+FFFD), else Windows-1252, the 8-bit code page of files from Windows
// programs (every byte is a character there, so nothing is unreadable).
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The encoding a byte-order mark at the start of `head` names, and the
// mark's length; Utf8 with length 0 when there is none.
TextEncoding encodingFromMark(const QByteArray& head, int& markLength);

// Whether `head`, the first block of a file without a byte-order mark, is
// UTF-16 text: its NUL bytes all stand on the high side of its 16-bit units
// (odd offsets for little-endian, even for big-endian), they are no rare
// strays (one unit in sixteen at least), and a line break or a comma shows
// among the units. Sets `encoding` when it is.
bool utf16FromPattern(const QByteArray& head, TextEncoding& encoding);

// Windows-1252 bytes as text: Latin-1 but for 0x80 to 0x9F, the code page's
// punctuation and letters (the five bytes it leaves unassigned read as the
// control characters of the same number).
QString fromWindows1252(const char* bytes, qsizetype size);

// Checks bytes fed chunk by chunk for valid UTF-8: lead bytes with the
// right number of continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF, nothing cut off at the end. It reads on past a
// fault, counting the faults, the sound sequences of two bytes or more, and
// the lines (apart by CR or LF) that hold a fault.
class Utf8Check
{
public:
    // False from the first invalid byte on.
    bool feed(const QByteArray& bytes);
    // Whether everything fed so far is complete, valid UTF-8.
    bool valid() const { return mFaults == 0 && mPending == 0; }

    // Counts so far; a sequence cut off at the end counts as a fault only
    // once finish() has been called.
    qint64 faults() const { return mFaults; }
    qint64 sequences() const { return mSequences; }
    qint64 faultyLines() const { return mFaultyLines; }
    // The end of the bytes: a sequence still open is a fault.
    void finish();
    // Whether the bytes are UTF-8 text with a few faults at most: sound
    // multi-byte sequences outnumber the faults.
    bool mostlyValid() const { return valid() || mSequences > mFaults; }

private:
    void fault(const char* at, const char* chunk);

    int mPending = 0;   // continuation bytes still expected
    unsigned char mLow = 0x80, mHigh = 0xBF;   // range of the next one
    qint64 mFaults = 0;
    qint64 mSequences = 0;
    qint64 mFaultyLines = 0;
    // Past the last fault: where to look on for a line break, and whether
    // one has been seen.
    const char* mLookFrom = nullptr;
    bool mBreakSinceFault = false;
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
