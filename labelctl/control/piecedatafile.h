#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace vulbl {

// The temporary text file in which a label control keeps the texts of its
// labels or envelopes, so that memory does not grow with them: a header
// line, then one record per label ("substitution list","bar code","carrier
// route", CR LF; a record spans lines when its list holds line breaks).
// Records are read back by number, moving forward; going back starts again
// from the header. One handle is open at a time. The file lives and dies
// with its owner.
class PieceDataFile
{
public:
    // Takes a new temporary name ("qmr...tmp"); the file is empty until the
    // first label is added.
    PieceDataFile();
    ~PieceDataFile();
    PieceDataFile(const PieceDataFile&) = delete;
    PieceDataFile& operator=(const PieceDataFile&) = delete;

    const QString& DataFileName() const { return mDataFileName; }
    int32_t PieceCount() const { return mPieceCount; }

    // Appends a label. A double quote would end its field early, so it is
    // written as an apostrophe. A failing write raises 61 (disk full) or 75
    // and leaves the file with the earlier labels, still counted.
    void AddPiece(const QString& substitution, const QString& barCode,
                  const QString& carrierRoute = QString());

    // Label n's three fields; false, with empty fields, when there is no
    // such label. A record cut short raises 62.
    bool ReadPieceData(int32_t n, QString& substitution, QString& barCode, QString& carrierRoute);

    // Deletes the file and takes a new name: no labels.
    void DeleteAllData();

    void ClosePieceDataFile();

    // The state of the file, as the control reports it.
    bool FileCreated() const { return mFileCreated; }
    bool OpenForWrite() const { return mOpenForWrite; }
    bool OpenForRead() const { return mOpenForRead; }
    bool AtEnd() const { return mAtEnd; }
    int32_t RecordsRead() const { return mRecordsRead; }

private:
    void CreatePieceDataFile();
    void openForAppend();
    void OpenPieceDataForReading();
    void ReadPieceRecord(QString& substitution, QString& barCode, QString& carrierRoute);
    void writeOrUndo(const QByteArray& bytes);

    // Sequential reading of quoted fields.
    bool fillBuffer();
    bool readField(QString& field);
    bool atEndOfFile();

    QString mDataFileName;
    QFile mFile;
    bool mFileCreated = false;
    bool mOpenForWrite = false;
    bool mOpenForRead = false;
    bool mAtEnd = false;
    int32_t mRecordsRead = 0;
    int32_t mPieceCount = 0;
    qint64 mFileSize = 0;  // what whole records the file holds
    QByteArray mBuffer;
    qsizetype mBufferPos = 0;
};

} // namespace vulbl
