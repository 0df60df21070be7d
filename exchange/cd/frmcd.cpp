/*
 * Burns one backup file onto a blank CD through the writing library and reports progress in a
 * small status window. BackupToCD runs the whole job: it creates the writer and the disc image,
 * starts the library, checks the drive, has PrepareWrite set the options and waits for the write's
 * result code. Meanwhile the writer's signals reach the cDataCD handlers, which change the label
 * through showStatus. PrepareWrite relies on the objects and the mDriveID that BackupToCD has set
 * up, so it cannot run on its own. A run that stops early leaves them for releaseAll.
 */
#include "exchange/cd/frmcd.h"

#include "foundation/errors/steps.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <atomic>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kModule = u"FrmCD"_s;
const QString kTitle = u"CD Error"_s;

// Shared by all managers, as CdDriveManager has no fields: while it is true, StartDriveAccess
// fails without calling the library at all.
std::atomic<bool> gLibraryMissing = false;

void warn(const QString& text, const QString& title = kTitle)
{
    MsgBox(text, vbOKOnly | vbExclamation, title);
}

} // namespace

bool CdDriveManager::StartDriveAccess(bool /*scanDrives*/)
{
    return !gLibraryMissing && cdburn::startLibrary();
}

bool CdDriveManager::SetSpeeds(const QString& drive, int readSpeed, int writeSpeed)
{
    return cdburn::setSpeeds(drive, readSpeed, writeSpeed);
}

void CdDriveManager::ReleaseDrive(const QString& drive)
{
    cdburn::releaseDrive(drive);
}

void CdDriveManager::setLibraryMissing(bool missing)
{
    gLibraryMissing = missing;
}

// NoBlankDisc has no entry and falls to the empty default, because BackupToCD words that case
// itself. With any other code not listed, the error box ends after "Error: ".
QString writeResultText(int code)
{
    switch (code) {
    case cdburn::InvalidWriteMode:
        return u"Invalid write parameters mode page"_s;
    case cdburn::WriteFailed:
        return u"Write error (buffer underrun?)"_s;
    case cdburn::FileAccessFailed:
        return u"File access error"_s;
    case cdburn::ClosingTrackFailed:
        return u"Closing track failed"_s;
    case cdburn::ClosingSessionFailed:
        return u"Closing session failed"_s;
    case cdburn::SyncCacheFailed:
        return u"Synchronizing cache failed"_s;
    case cdburn::DiscNotEmpty:
        return u"Disk isn't empty"_s;
    case cdburn::ImageCreationFailed:
        return u"ISO creation failed"_s;
    case cdburn::WriteFinished:
        return u"Finished"_s;
    default:
        return QString();
    }
}

FrmCD::FrmCD() : Form(u"FrmCD"_s)
{
    setWindowTitle(u"CD Status"_s);
    // A fixed border and no control box: the write cannot be stopped here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    auto* body = new QWidget(this);
    setCentralWidget(body);
    // At 96 dpi a pixel is 15 twips, so 4725 by 720 twips makes 315 by 48 pixels.
    setFixedSize(twipsToPixels(4725), twipsToPixels(720));

    Picture1 = new QLabel(body);
    Picture1->setObjectName(u"Picture1"_s);
    const int side = twipsToPixels(495);
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(side, side));
    Picture1->setAlignment(Qt::AlignCenter);
    setGeometryTwips(Picture1, 120, 120, 495, 495);

    Label1 = new QLabel(body);
    Label1->setObjectName(u"Label1"_s);
    QFont font = formFont(8.25);
    font.setBold(true);
    Label1->setFont(font);
    setGeometryTwips(Label1, 720, 240, 3975, 255);

    // Needs the fixed size set above, since rect() supplies the offset: a 315 by 48 window has its
    // centre at (157, 23), so on a 1920 by 1040 area centred at (959, 519) it moves to (802, 496).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

FrmCD::~FrmCD()
{
    // Left to themselves, members die in reverse order of declaration, which would free mImage
    // before the writer that was given a pointer to it. releaseAll drops the writer first.
    releaseAll();
}

CdDriveManager& FrmCD::cManager()
{
    // BackupToCD resets the manager in its last step, yet the caller still asks for one afterwards
    // to release the drive. A new one serves as well, since it carries no state.
    if (!mManager)
        mManager = std::make_unique<CdDriveManager>();
    return *mManager;
}

void FrmCD::Form_Unload(bool& /*cancel*/)
{
    releaseAll();
}

void FrmCD::releaseAll()
{
    // A write stopped before it began may still hold the drive.
    if (!mDriveID.isEmpty())
        cdburn::releaseDrive(mDriveID);
    cDataCD.reset();
    mManager.reset();
    mImage.reset();
    mImageOptions.reset();
}

// The result turns true only for WriteFinished, so each early leave returns false. Those leaves
// also skip steps 170 and 180, and the drive and the objects are then released when the window
// unloads.
bool FrmCD::BackupToCD(const QString& DriveID, const QString& BackupFile)
{
    bool result = false;
    runProcedure(u"BackupToCD", kModule, [&](Steps& step) {
        step(10, [&] { result = false; });
        step(20, [&] {
            cDataCD = std::make_unique<cdburn::DataCdWriter>();
            connect(cDataCD.get(), &cdburn::DataCdWriter::StartWriting, this, &FrmCD::cDataCD_StartWriting);
            connect(cDataCD.get(), &cdburn::DataCdWriter::WriteProgress, this, &FrmCD::cDataCD_WriteProgress);
            connect(cDataCD.get(), &cdburn::DataCdWriter::ClosingSession, this,
                    &FrmCD::cDataCD_ClosingSession);
            connect(cDataCD.get(), &cdburn::DataCdWriter::Finished, this, &FrmCD::cDataCD_Finished);
            mImageOptions = std::make_unique<cdburn::ImageOptions>();
            mImage = std::make_unique<cdburn::DiscImage>();
        });
        bool started = false;
        step(30, [&] { started = cManager().StartDriveAccess(false); });
        if (!started) {
            step(40, [&] { warn(u"Error.  Unable to load CD-Rom writing DLL."_s); });
            step.leave();
        }
        // Set only after the library has started: a run that ended at step 40 leaves the address
        // empty, and releaseAll then makes no call for a drive.
        step(50, [&] { mDriveID = DriveID; });
        bool added = false;
        step(60, [&] { added = mImage->addFile(BackupFile, u"\\"_s); });
        if (!added) {
            step(70, [&] { warn(u"Unable to save the save the database to CD."_s); });
            step.leave();
        }
        // Passes a bare pointer: mImage stays the owner and has to live until the writer is done
        // with it.
        step(80, [&] { cDataCD->setImage(mImage.get()); });
        step(90, [&] {
            mDiscInfo = cdburn::readDisc(mDriveID);
            mDriveInfo = cdburn::readDrive(mDriveID);
        });
        // One of the two flags is enough, so a drive that writes only write-once discs passes; the
        // masked value is 0 only when both are absent.
        if (step.test(100, [&] {
                return (mDriveInfo.capabilities & (cdburn::WritesOnce | cdburn::WritesRewritable)) == 0;
            })) {
            step(110, [&] {
                warn(u"The selected drive is not a CD-Writer.  You can only save to a CD-Rom Drive that "
                     "has Writing capabilities"_s);
            });
            step.leave();
        }
        step(120, [&] { PrepareWrite(); });
        // The session is closed: the disc is finished when the backup is on it.
        step(130, [&] {
            // Replaces the true that PrepareWrite has just set, so this step must stay after step
            // 120.
            cDataCD->options.multiSession = false;
            // PrepareWrite fills mImageOptions, not the image, so without this copy its Rock
            // Ridge, Joliet and naming choices would not reach mImage.
            mImage->options = *mImageOptions;
        });
        int code = -1;
        step(140, [&] { code = cDataCD->write(mDriveID); });
        QString text;
        step(150, [&] {
            text = writeResultText(code);
            if (code == cdburn::NoBlankDisc) {
                warn(u"There doesn't appear to be a blank, writable CD in the drive.  You must use a blank "
                     "disk to create your backup."_s);
            } else if (code == cdburn::DiscNotEmpty) {
                // The disc was read in step 90, before the write; its rewritable flag only picks
                // the wording, and both cases fail alike.
                if (mDiscInfo.rewritable)
                    warn(u"Your CDRW disk is not blank.  You must use a blank disk to create your backup."_s);
                else
                    warn(u"The disk in the drive is not blank. You must use a blank disk to create your "
                         "backup."_s);
            } else if (code == cdburn::WriteFinished) {
                result = true;
            }
        });
        DoEvents();
        // The two blank-disc codes have had their own message in step 150, so they are left out
        // here to avoid a second box.
        if (!result && code != cdburn::NoBlankDisc && code != cdburn::DiscNotEmpty)
            step(160, [&] { warn(u"There was an error writing to CD.  Error: "_s + text); });
        step(170, [&] { cdburn::releaseDrive(mDriveID); });
        step(180, [&] {
            cDataCD.reset();
            mManager.reset();
            mImage.reset();
            mImageOptions.reset();
        });
    });
    return result;
}

void FrmCD::PrepareWrite()
{
    runProcedure(u"PrepareWrite", kModule, [&](Steps& step) {
        step(10, [&] { mImageOptions->rockRidge = true; });
        step(20, [&] { cDataCD->options.multiSession = true; });
        step(30, [&] { mImageOptions->joliet = false; });
        step(40, [&] { cDataCD->options.simulate = false; });
        step(50, [&] { mImageOptions->relaxedIsoNames = false; });
        step(60, [&] { cDataCD->options.fillUp = false; });
        step(70, [&] { cDataCD->options.underrunProof = true; });
        bool set = false;
        step(80, [&] { set = cManager().SetSpeeds(mDriveID, 65535, 65535); });
        // A refused speed only warns: PrepareWrite returns nothing, and BackupToCD goes on to the
        // write.
        if (!set)
            step(90, [&] { warn(u"Could not set write speed."_s, u"Error"_s); });
    });
}

void FrmCD::showStatus(const QString& text)
{
    // The window is loaded hidden, so the first event to arrive makes it appear. DoEvents lets the
    // new text be painted while BackupToCD is still waiting inside write().
    setVisible(true);
    Label1->setText(text);
    DoEvents();
}

void FrmCD::cDataCD_StartWriting()
{
    runProcedure(u"cDataCD_StartWriting", kModule,
                 [&](Steps& step) { step(10, [&] { showStatus(u"Starting to Write."_s); }); });
}

// The percentage is ignored, so the text stays the same however often progress is reported.
void FrmCD::cDataCD_WriteProgress(int /*Percent*/)
{
    runProcedure(u"cDataCD_WriteProgress", kModule,
                 [&](Steps& step) { step(10, [&] { showStatus(u"Writing data."_s); }); });
}

void FrmCD::cDataCD_ClosingSession()
{
    runProcedure(u"cDataCD_ClosingSession", kModule, [&](Steps& step) {
        step(10, [&] { showStatus(u"Closing Session.  This may take a minute."_s); });
    });
}

void FrmCD::cDataCD_Finished()
{
    runProcedure(u"cDataCD_Finished", kModule,
                 [&](Steps& step) { step(10, [&] { showStatus(u"Finished Writing."_s); }); });
}

} // namespace pendrel
