#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

namespace pendrel {

// A text file written under a temporary name beside its path and renamed
// into place by commit(); dropped without commit, nothing is left behind.
// It is created only when the first bytes arrive. Writes are gathered in a
// buffer; a failure raises the runtime's file error (76 a missing folder,
// 70 a folder or file that may not be written, 61 a full disk, 75 others).
class CsvFile
{
public:
    explicit CsvFile(const QString& path);
    ~CsvFile();
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    void append(QByteArrayView bytes);
    // How much has been written so far, to go back to with rewind().
    qint64 mark() const;
    // Drops what was written after a mark.
    void rewind(qint64 mark);
    // True once any bytes have arrived.
    bool created() const { return mFile != nullptr; }
    // Puts the file in place; a file that never got bytes is not made.
    void commit();
    // Drops the temporary file.
    void discard();

private:
    void open();
    void flushBuffer();

    QString mPath;
    std::unique_ptr<QSaveFile> mFile;
    QByteArray mBuffer;
    qint64 mWritten = 0;   // bytes handed to the file
    int mLostError = 0;    // the failure of a commit that lost the file
};

} // namespace pendrel
