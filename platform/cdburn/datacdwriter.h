#pragma once

#include <QObject>
#include <QString>

namespace pendrel::cdburn {

class DiscImage;

// How a data disc is written.
struct WriteOptions
{
    bool multiSession = false;   // leave the disc open for another session
    bool simulate = false;       // go through the motions, write nothing
    bool fillUp = false;         // pad the track to the end of the disc
    bool underrunProof = false;  // let the drive pause instead of failing
};

// How a write ended. The numbers are the ones the program's messages know.
enum WriteResult : int {
    InvalidWriteMode = 0,       // the drive offers no way to write this disc
    WriteFailed = 1,            // the drive failed while writing
    FileAccessFailed = 2,       // the drive could not be reached
    ClosingTrackFailed = 3,
    ClosingSessionFailed = 4,
    SyncCacheFailed = 5,
    NoBlankDisc = 6,            // no disc, or one that cannot be written
    DiscNotEmpty = 7,           // a disc that was written before
    ImageCreationFailed = 8,    // the file system could not be made or read
    WriteFinished = 10,
};

// Writes a disc image onto the blank disc of a drive as one closed or open
// session. The write blocks, but the event loop runs meanwhile and the
// signals arrive in order: StartWriting, WriteProgress (rising, ending at
// 100), ClosingSession, Finished; the last two only for a write that went
// well.
class DataCdWriter : public QObject
{
    Q_OBJECT

public:
    explicit DataCdWriter(QObject* parent = nullptr);

    WriteOptions options;

    // The image to write; it must outlive the write.
    void setImage(const DiscImage* image) { mImage = image; }

    // Writes the image onto the disc in the drive at `address` and returns
    // a WriteResult.
    int write(const QString& address);

signals:
    void StartWriting();
    void WriteProgress(int percent);
    void ClosingSession();
    void Finished();

private:
    const DiscImage* mImage = nullptr;
};

} // namespace pendrel::cdburn
