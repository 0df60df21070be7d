/*
 * Splits a delimited text file into records while holding about one decoded block at a time. open
 * picks the encoding from the first block, runs the whole file through a UTF-8 check where needed,
 * and goes back to the first character after the mark. readRecord then walks mBuffer, and fill
 * decodes the next block once the buffer is used up. open has to come first, since it makes the
 * decoder that fill uses. The sum mConsumed + mPos is the character offset in the file, from which
 * unclosedQuoteLine later works out a line number.
 */
#include "platform/textdriver/delimitedreader.h"

#include "platform/errors/apperror.h"

#include <cerrno>

namespace pendrel {

namespace {

// 65536 bytes, both the size of a read and the stretch from which open judges the encoding.
constexpr qint64 kChunk = 1 << 16;

// Reads the file through the UTF-8 check.
void checkUtf8(QFile& file, Utf8Check& check)
{
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(kChunk);
        // A failed read also gives no bytes, and atEnd may then stay false, so the loop has to
        // stop here.
        if (bytes.isEmpty())
            break;
        check.feed(bytes);
    }
    check.finish();
}

// Whether decoded text holds a NUL character.
bool holdsNul(const QString& text)
{
    return text.contains(QChar(0));
}

} // namespace

void raiseFileOpenError(int error)
{
    // The cases need no break because raiseError does not return.
    switch (error) {
    case ENOENT: raiseError(53);   // File not found
    case EACCES:
    case EPERM: raiseError(70);    // Permission denied
    default: raiseError(75);       // Path/File access error
    }
}

DelimitedReader::DelimitedReader(QChar delimiter) : mDelimiter(delimiter) {}

DelimitedReader::~DelimitedReader() = default;

void DelimitedReader::open(const QString& path)
{
    mFile.setFileName(path);
    // Cleared so that a failure that sets no errno ends as 75 and not as whatever an earlier call
    // left behind.
    errno = 0;
    if (!mFile.open(QIODevice::ReadOnly))
        raiseFileOpenError(errno);
    mMark = 0;
    mNotText = false;
    mUnreadableLines = 0;
    mUnclosedQuoteAt = -1;
    mUnclosedQuoteLine = 0;
    // Peeking leaves the position at 0, so checkUtf8 below sees the file from its start.
    const QByteArray head = mFile.peek(kChunk);
    mEncoding = encodingFromMark(head, mMark);
    if (mMark == 0 && !utf16FromPattern(head, mEncoding)) {
        if (head.contains('\0')) {
            // No text: a program, an image, random bytes. Read as 8-bit,
            // without a pass of its own, for whoever still wants records.
            mNotText = true;
            mEncoding = TextEncoding::Windows1252;
        } else {
            Utf8Check check;
            checkUtf8(mFile, check);
            // A few bad sequences leave the file UTF-8 with its faulty lines counted; too many
            // make it Windows-1252, and the count stays 0.
            if (check.mostlyValid())
                mUnreadableLines = check.faultyLines();
            else
                mEncoding = TextEncoding::Windows1252;
        }
    } else {
        if (mEncoding == TextEncoding::Utf8) {
            Utf8Check check;
            if (!mFile.seek(mMark))
                raiseError(75);
            checkUtf8(mFile, check);
            mUnreadableLines = check.faultyLines();
        }
        // NUL bytes belong to UTF-16; a NUL character is no text in any
        // encoding.
        TextDecoder decoder(mEncoding);
        mNotText = holdsNul(decoder.decode(head.sliced(mMark)));
    }
    // The checks above may have read to the end of the file.
    if (!mFile.seek(mMark))
        raiseError(75);
    mDecoder = std::make_unique<TextDecoder>(mEncoding);
    mBuffer.clear();
    mPos = 0;
    mConsumed = 0;
    mAtEnd = false;
}

qint64 DelimitedReader::unclosedQuoteLine()
{
    if (mUnclosedQuoteAt < 0 || mUnclosedQuoteLine > 0)
        return mUnclosedQuoteLine;
    // A second open of the file leaves mFile's position, and so the reading of records,
    // undisturbed.
    QFile file(mFile.fileName());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(mMark))
        raiseError(75);
    TextDecoder decoder(mEncoding);
    qint64 line = 1;
    qint64 offset = 0;
    // Kept across blocks, so that a CR LF split between two reads still counts as one line end.
    bool afterCr = false;
    while (offset < mUnclosedQuoteAt) {
        const QByteArray bytes = file.read(kChunk);
        if (bytes.isEmpty())
            break;
        const QString text = decoder.decode(bytes);
        // Only characters before the quote count: with the quote at 70000 and a first block of
        // 65536 characters, the second block is scanned for 4464.
        const qsizetype count = qsizetype(std::min<qint64>(text.size(), mUnclosedQuoteAt - offset));
        for (qsizetype i = 0; i < count; ++i) {
            const QChar c = text.at(i);
            if (c == u'\r' || (c == u'\n' && !afterCr))
                ++line;
            afterCr = c == u'\r';
        }
        offset += text.size();
    }
    mUnclosedQuoteLine = line;
    return line;
}

bool DelimitedReader::fill()
{
    // A block may decode to no character at all, for instance when it ends inside a sequence, so
    // reading goes on until there is one or the file ends.
    while (!mAtEnd) {
        const QByteArray bytes = mFile.read(kChunk);
        if (bytes.isEmpty()) {
            if (mFile.error() != QFileDevice::NoError)
                raiseError(75);
            mAtEnd = true;
            break;
        }
        // Drops what has been taken and moves its length to mConsumed, which keeps the file offset
        // right. Positions and pointers into mBuffer from before a fill no longer hold.
        mBuffer.remove(0, mPos);
        mConsumed += mPos;
        mPos = 0;
        mBuffer += mDecoder->decode(bytes);
        if (mPos < mBuffer.size())
            return true;
    }
    return mPos < mBuffer.size();
}

bool DelimitedReader::peek(QChar& c)
{
    if (mPos >= mBuffer.size() && !fill())
        return false;
    c = mBuffer.at(mPos);
    return true;
}

void DelimitedRecord::resize(qsizetype count)
{
    if (count < size()) {
        // With ends 1, 3, 4, a cut to 2 values keeps 3 characters; padding instead repeats the
        // last end, giving empty values.
        text.truncate(count == 0 ? 0 : ends.at(count - 1));
        ends.resize(count);
        nulls.resize(count);
        return;
    }
    while (size() < count) {
        ends.append(text.size());
        nulls.append(true);
    }
}

QStringList DelimitedRecord::toStringList() const
{
    QStringList values;
    values.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        values.append(isNull(i) ? QString() : value(i).toString());
    return values;
}

bool DelimitedReader::readRecord(QStringList& values)
{
    values.clear();
    if (!readRecord(mRecord))
        return false;
    values = mRecord.toStringList();
    return true;
}

bool DelimitedReader::readRecord(DelimitedRecord& record)
{
    record.clear();
    QString& text = record.text;
    QChar c;
    // Empty lines are no records.
    while (peek(c) && (c == u'\r' || c == u'\n'))
        take();
    if (!peek(c))
        return false;

    for (;;) {
        const qsizetype begin = text.size();
        bool quoted = false;
        bool more = peek(c);
        // Blanks before an opening quote do not keep the value from being
        // quoted.
        qsizetype blanks = 0;
        // Blanks are only counted until the next character shows whether they belong to the value:
        // they are dropped before a quote and put back otherwise.
        while (more && c == u' ') {
            take();
            ++blanks;
            more = peek(c);
        }
        if (more && c == u'"') {
            // Taken before take(), so that the offset is that of the quote itself.
            const qint64 opening = mConsumed + mPos;
            take();
            quoted = true;
            bool closed = false;
            // Up to the next quote at a time; a doubled one is a quote of
            // the value, a single one ends the quoted part.
            while (mPos < mBuffer.size() || fill()) {
                // For "a""b" the first round adds a and one quote, the second adds b and closes.
                // Without a quote in the buffer, all of it is copied and the loop condition
                // fetches more.
                const qsizetype quote = mBuffer.indexOf(u'"', mPos);
                const qsizetype end = quote < 0 ? mBuffer.size() : quote;
                text.append(QStringView(mBuffer).sliced(mPos, end - mPos));
                mPos = end;
                if (quote < 0)
                    continue;
                take();
                QChar next;
                // peek refills when needed, so a doubled quote split across two blocks is still
                // recognised.
                if (peek(next) && next == u'"') {
                    take();
                    text += u'"';
                    continue;
                }
                closed = true;
                break;
            }
            if (!closed && mUnclosedQuoteAt < 0)
                mUnclosedQuoteAt = opening;
        } else if (blanks > 0) {
            text.append(QString(blanks, u' '));
        }
        // The rest of the value up to the delimiter or the line's end.
        while (mPos < mBuffer.size() || fill()) {
            // Fetched anew each round, because fill changes mBuffer.
            const QChar* chars = mBuffer.constData();
            const qsizetype size = mBuffer.size();
            qsizetype end = mPos;
            while (end < size && chars[end] != mDelimiter && chars[end] != u'\r'
                   && chars[end] != u'\n')
                ++end;
            if (end > mPos)
                text.append(QStringView(chars + mPos, end - mPos));
            mPos = end;
            if (end < size)
                break;
        }
        record.ends.append(text.size());
        // The line a,,"" gives ends 1, 1, 1, and only the second value is null.
        record.nulls.append(!quoted && text.size() == begin);

        // A delimiter right before the end of the file has already started another round, so "a,"
        // yields a and a null value.
        if (!peek(c))
            return true;
        if (c == mDelimiter) {
            take();
            continue;
        }
        take();
        if (c == u'\r' && peek(c) && c == u'\n')
            take();
        return true;
    }
}

} // namespace pendrel
