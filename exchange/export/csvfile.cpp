/*
 * Gathers bytes in memory and passes them to a QSaveFile in large blocks, so that the target path
 * changes only at commit. The first append creates the temporary file; mWritten counts the bytes
 * flushed and mBuffer holds those that follow, and mark and rewind work on the sum of both. commit
 * flushes the rest and renames, while discard, which the destructor also calls, cancels the
 * writing.
 */
#include "exchange/export/csvfile.h"

#include "foundation/files/files.h"
#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace pendrel {

namespace {

constexpr qsizetype kBufferSize = 1 << 20;

// The runtime's error for the device's last failed call.
[[noreturn]] void raiseFileFailure(const QFileDevice& device, int error)
{
    int number = fileErrorNumber(error);
    if (number == 75 && device.error() == QFileDevice::PermissionsError)
        number = 70;
    raiseError(number);
}

} // namespace

CsvFile::CsvFile(const QString& path) : mPath(path) {}

CsvFile::~CsvFile()
{
    discard();
}

void CsvFile::open()
{
    if (!QFileInfo(mPath).absoluteDir().exists())
        raiseError(76);
    auto file = std::make_unique<QSaveFile>(mPath);
    errno = 0;
    if (!file->open(QIODevice::WriteOnly))
        raiseFileFailure(*file, errno);
    // In a folder several accounts share, the file is theirs from the start.
    shareLikeItsFolder(file->handle(), QFileInfo(mPath).absolutePath());
    // Set last: if anything above raises, mFile stays null and the next append opens again.
    mFile = std::move(file);
    mWritten = 0;
    mBuffer.reserve(kBufferSize + 64 * 1024);
}

void CsvFile::append(QByteArrayView bytes)
{
    if (!mFile)
        open();
    mBuffer.append(bytes);
    if (mBuffer.size() >= kBufferSize)
        flushBuffer();
}

void CsvFile::flushBuffer()
{
    if (mBuffer.isEmpty() || !mFile)
        return;
    errno = 0;
    if (mFile->write(mBuffer) != mBuffer.size() || !mFile->flush())
        raiseFileFailure(*mFile, errno);
    mWritten += mBuffer.size();
    mBuffer.truncate(0);   // keeps its room for the next lines
}

qint64 CsvFile::mark() const
{
    return mWritten + mBuffer.size();
}

void CsvFile::rewind(qint64 mark)
{
    if (!mFile || mark >= this->mark())
        return;
    // With mWritten at 1000 and 200 bytes buffered, mark 1100 just cuts the buffer to 100; a mark
    // below 1000 has to cut the file itself.
    if (mark >= mWritten) {
        mBuffer.truncate(mark - mWritten);
        return;
    }
    mBuffer.clear();
    errno = 0;
    if (!mFile->seek(mark) || !mFile->resize(mark))
        raiseFileFailure(*mFile, errno);
    mWritten = mark;
}

void CsvFile::commit()
{
    if (mLostError != 0)
        raiseError(mLostError);   // what was written went with the failed rename
    if (!mFile)
        return;
    flushBuffer();
    errno = 0;
    if (!mFile->commit()) {
        const int error = errno;
        const QFileDevice::FileError deviceError = mFile->error();
        mFile.reset();
        int number = fileErrorNumber(error);
        if (number == 75 && deviceError == QFileDevice::PermissionsError)
            number = 70;
        // mFile is already gone, so a repeated commit would return as if nothing had been written;
        // the kept number makes it raise again.
        mLostError = number;
        raiseError(number);
    }
    mFile.reset();
}

void CsvFile::discard()
{
    if (mFile) {
        mFile->cancelWriting();
        mFile.reset();
    }
    mBuffer.clear();
}

} // namespace pendrel
