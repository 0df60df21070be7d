#include "labelctl/control/piecedatafile.h"

#include "labelctl/support/qmrdir.h"
#include "platform/errors/apperror.h"

#include <cerrno>

namespace vulbl {

namespace {

const QByteArray kHeader = "\"Substitute\",\"BarCode\",\"CarrierRoute\"\r\n";
constexpr qint64 kReadChunk = 64 * 1024;

QByteArray quoted(QString value)
{
    value.replace(u'"', u'\'');
    return '"' + value.toUtf8() + '"';
}

// A failed write as the program numbers it: 61 when the disk is full, 75 else.
[[noreturn]] void raiseFileError(int error)
{
    pendrel::raiseError(error == ENOSPC || error == EDQUOT ? 61 : 75);
}

} // namespace

PieceDataFile::PieceDataFile() : mDataFileName(GetTempFile(QStringLiteral("qmr")))
{
}

PieceDataFile::~PieceDataFile()
{
    ClosePieceDataFile();
    if (!mDataFileName.isEmpty())
        DeleteFileWait(mDataFileName);
}

void PieceDataFile::ClosePieceDataFile()
{
    if (mOpenForWrite || mOpenForRead || mFile.isOpen())
        mFile.close();
    mOpenForWrite = false;
    mOpenForRead = false;
    mBuffer.clear();
    mBufferPos = 0;
}

void PieceDataFile::CreatePieceDataFile()
{
    if (mFileCreated)
        return;
    ClosePieceDataFile();
    mFile.setFileName(mDataFileName);
    errno = 0;
    if (mDataFileName.isEmpty()
        || !mFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        raiseFileError(errno);
    mFileCreated = true;
    mOpenForWrite = true;
    mPieceCount = 0;
    mFileSize = 0;
    writeOrUndo(kHeader);
}

void PieceDataFile::openForAppend()
{
    ClosePieceDataFile();
    mFile.setFileName(mDataFileName);
    errno = 0;
    if (!mFile.open(QIODevice::Append | QIODevice::Unbuffered))
        raiseFileError(errno);
    mOpenForWrite = true;
}

void PieceDataFile::writeOrUndo(const QByteArray& bytes)
{
    errno = 0;
    if (mFile.write(bytes) == bytes.size()) {
        mFileSize += bytes.size();
        return;
    }
    // Cut off whatever of the record reached the file, so that the labels
    // before it and any later ones still read in step.
    const int error = errno;
    mFile.resize(mFileSize);
    raiseFileError(error);
}

void PieceDataFile::AddPiece(const QString& substitution, const QString& barCode,
                             const QString& carrierRoute)
{
    const QByteArray record = quoted(substitution) + ',' + quoted(barCode) + ','
                              + quoted(carrierRoute) + "\r\n";
    if (!mOpenForWrite) {
        if (mFileCreated)
            openForAppend();
        else
            CreatePieceDataFile();
    }
    writeOrUndo(record);
    ++mPieceCount;
}

bool PieceDataFile::fillBuffer()
{
    if (mBufferPos < mBuffer.size())
        return true;
    mBuffer = mFile.read(kReadChunk);
    mBufferPos = 0;
    return !mBuffer.isEmpty();
}

bool PieceDataFile::atEndOfFile()
{
    return !fillBuffer();
}

// Reads one quoted field of the file: blanks before it
// are skipped; a quoted field runs to the next double quote, any other to
// the next comma or line end; the comma or line end after it is taken too.
// False when the file ends before the field begins.
bool PieceDataFile::readField(QString& field)
{
    while (fillBuffer() && (mBuffer[mBufferPos] == ' ' || mBuffer[mBufferPos] == '\t'))
        ++mBufferPos;
    if (!fillBuffer())
        return false;
    QByteArray bytes;
    if (mBuffer[mBufferPos] == '"') {
        ++mBufferPos;
        while (fillBuffer()) {
            const qsizetype quote = mBuffer.indexOf('"', mBufferPos);
            if (quote < 0) {
                bytes += mBuffer.mid(mBufferPos);
                mBufferPos = mBuffer.size();
                continue;
            }
            bytes += mBuffer.mid(mBufferPos, quote - mBufferPos);
            mBufferPos = quote + 1;
            break;
        }
    }
    // Up to the separator (the whole field when it was not quoted).
    while (fillBuffer()) {
        const char c = mBuffer[mBufferPos];
        if (c == ',' || c == '\n') {
            ++mBufferPos;
            break;
        }
        if (c == '\r') {
            ++mBufferPos;
            if (fillBuffer() && mBuffer[mBufferPos] == '\n')
                ++mBufferPos;
            break;
        }
        bytes += c;
        ++mBufferPos;
    }
    field = QString::fromUtf8(bytes);
    return true;
}

void PieceDataFile::OpenPieceDataForReading()
{
    ClosePieceDataFile();
    mRecordsRead = 0;
    mAtEnd = true;
    if (!mFileCreated)
        return;
    mFile.setFileName(mDataFileName);
    errno = 0;
    if (!mFile.open(QIODevice::ReadOnly))
        raiseFileError(errno);
    QString header[3];
    for (QString& field : header) {
        if (!readField(field))
            break;
    }
    mOpenForRead = header[0] == u"Substitute" && header[1] == u"BarCode"
                   && header[2] == u"CarrierRoute";
    if (!mOpenForRead) {
        // Not our file any more: it holds no labels we can read.
        ClosePieceDataFile();
        return;
    }
    mAtEnd = atEndOfFile();
}

void PieceDataFile::ReadPieceRecord(QString& substitution, QString& barCode, QString& carrierRoute)
{
    if (!readField(substitution) || !readField(barCode))
        pendrel::raiseError(62);
    if (!readField(carrierRoute))
        carrierRoute.clear();
    mAtEnd = atEndOfFile();
    ++mRecordsRead;
}

bool PieceDataFile::ReadPieceData(int32_t n, QString& substitution, QString& barCode,
                                  QString& carrierRoute)
{
    substitution.clear();
    barCode.clear();
    carrierRoute.clear();
    if (!mFileCreated || n > mPieceCount)
        return false;
    if (mRecordsRead >= n)
        ClosePieceDataFile();
    if (!mOpenForRead)
        OpenPieceDataForReading();
    while (mOpenForRead && !mAtEnd) {
        ReadPieceRecord(substitution, barCode, carrierRoute);
        if (mRecordsRead == n)
            return true;
    }
    substitution.clear();
    barCode.clear();
    carrierRoute.clear();
    return false;
}

void PieceDataFile::DeleteAllData()
{
    ClosePieceDataFile();
    DeleteFileWait(mDataFileName);
    mDataFileName = GetTempFile(QStringLiteral("qmr"));
    mFileCreated = false;
    mOpenForWrite = false;
    mOpenForRead = false;
    mAtEnd = false;
    mPieceCount = 0;
}

} // namespace vulbl
