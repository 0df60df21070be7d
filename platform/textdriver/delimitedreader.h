#pragma once

#include "platform/textdriver/textdecoding.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace pendrel {

// One record's values held in one text, value i ending where ends[i] says
// and beginning where the one before it ends: a reader fills it again and
// again without allocating a text per value.
struct DelimitedRecord
{
    QString text;
    QList<qsizetype> ends;
    QList<bool> nulls;   // an unquoted empty value

    qsizetype size() const { return ends.size(); }
    qsizetype start(qsizetype i) const { return i == 0 ? 0 : ends.at(i - 1); }
    QStringView value(qsizetype i) const
    {
        return QStringView(text).sliced(start(i), ends.at(i) - start(i));
    }
    bool isNull(qsizetype i) const { return nulls.at(i); }

    // Empties the record and keeps its room.
    void clear()
    {
        text.truncate(0);
        ends.clear();
        nulls.clear();
    }
    // Cuts or pads (with null values) the record to `count` values.
    void resize(qsizetype count);
    QStringList toStringList() const;
};

// Reads the records of a delimited text file one at a time, so that a large
// file is never held whole.
//
// Grammar: values apart by the delimiter; a value may stand in double quotes,
// "" inside them being one quote, and then holds delimiters and line breaks
// as text; an opening quote never closed takes the rest of the file. Text
// after a closing quote up to the next delimiter belongs to the value. Lines
// end with CR LF, LF or CR; an empty line is no record. An unquoted empty
// value is null (QString().isNull()), a quoted one the empty text. Every
// other character, NUL and control characters included, is part of a value.
//
// Beside the records the reader tells what a caller may want to refuse or
// report: a file that is no text, bytes of a UTF-8 file that are not UTF-8,
// and a quote that never closes.
class DelimitedReader
{
public:
    explicit DelimitedReader(QChar delimiter = u',');
    ~DelimitedReader();

    // Opens the file and settles its encoding (see TextEncoding); without a
    // byte-order mark that reads the file once. Raises AppError: 53 for a
    // missing file, 70 when it may not be read, 75 for any other failure.
    void open(const QString& path);

    // The next record's values in file order; false after the last record.
    // Raises AppError 75 when the file cannot be read on.
    bool readRecord(QStringList& values);
    bool readRecord(DelimitedRecord& record);

    TextEncoding encoding() const { return mEncoding; }

    // Whether the first block of the file holds NUL characters: a program,
    // an image or other binary data rather than text.
    bool notText() const { return mNotText; }
    // The lines of a UTF-8 file that hold bytes which are not UTF-8 (each
    // read as U+FFFD); 0 for a sound file and for other encodings.
    qint64 unreadableLines() const { return mUnreadableLines; }
    // The line (from 1, counting CR LF, LF and CR as line ends) on which a
    // quote opened that the end of the file came before closing; 0 while
    // none has been met. Reading the lines again takes one more pass.
    qint64 unclosedQuoteLine();

private:
    // The next character without taking it; false at the end of the file.
    bool peek(QChar& c);
    void take() { ++mPos; }
    bool fill();

    QChar mDelimiter;
    QFile mFile;
    TextEncoding mEncoding = TextEncoding::Utf8;
    std::unique_ptr<TextDecoder> mDecoder;
    QString mBuffer;
    DelimitedRecord mRecord;   // the values readRecord(QStringList&) hands out
    qsizetype mPos = 0;
    qint64 mConsumed = 0;   // characters dropped from the front of mBuffer
    int mMark = 0;          // length of the byte-order mark
    bool mAtEnd = false;
    bool mNotText = false;
    qint64 mUnreadableLines = 0;
    qint64 mUnclosedQuoteAt = -1;   // character offset of that quote
    qint64 mUnclosedQuoteLine = 0;
};

// Raises the runtime's error for a file that could not be opened, from the
// errno of the failure: 53 missing, 70 not allowed, 75 otherwise.
[[noreturn]] void raiseFileOpenError(int error);

} // namespace pendrel
