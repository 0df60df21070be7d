#pragma once

#include "platform/cdburn/cdlibrary.h"
#include "platform/cdburn/datacdwriter.h"
#include "platform/cdburn/discimage.h"
#include "platform/forms/form.h"

#include <memory>

class QLabel;

namespace pendrel {

// The program's hold on the CD-writing library's drives: starts it, sets a
// drive's speeds and gives a drive up once its disc is written.
class CdDriveManager
{
public:
    // Starts the library's drive access; false when the library cannot be
    // loaded. `scanDrives` is not used: drives are reached by address.
    bool StartDriveAccess(bool scanDrives);
    // The drive's read and write speeds in kB/s; false when no drive answers.
    bool SetSpeeds(const QString& drive, int readSpeed, int writeSpeed);
    // Gives the drive up so that its disc can be read.
    void ReleaseDrive(const QString& drive);

    // Tests stand in for a program installed without the writing library.
    static void setLibraryMissing(bool missing);
};

// The text a write's result code keeps for the error box ("" for a code
// without one).
QString writeResultText(int code);

// "CD Status": writes one backup file onto a blank CD and shows how far the
// write has come. Loaded hidden; it shows itself at the write's first event.
class FrmCD : public Form
{
    Q_OBJECT

public:
    FrmCD();
    ~FrmCD() override;

    // Writes `BackupFile` into the root of a blank disc in the writer at
    // `DriveID` (a drive address). True only for a finished write; false
    // after the message that says what went wrong.
    bool BackupToCD(const QString& DriveID, const QString& BackupFile);

    // Sets the write options and the drive's speeds before the write.
    void PrepareWrite();

    // Created on first use, also after a write released it.
    CdDriveManager& cManager();

    QLabel* Picture1 = nullptr;
    QLabel* Label1 = nullptr;

    std::unique_ptr<cdburn::DataCdWriter> cDataCD;

protected:
    void Form_Unload(bool& cancel) override;

private:
    void cDataCD_StartWriting();
    void cDataCD_WriteProgress(int Percent);
    void cDataCD_ClosingSession();
    void cDataCD_Finished();
    void showStatus(const QString& text);
    void releaseAll();

    std::unique_ptr<CdDriveManager> mManager;
    std::unique_ptr<cdburn::DiscImage> mImage;
    std::unique_ptr<cdburn::ImageOptions> mImageOptions;
    cdburn::DriveInfo mDriveInfo;
    cdburn::DiscInfo mDiscInfo;
    QString mDriveID;
};

} // namespace pendrel
