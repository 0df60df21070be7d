#include "shell/damagedreading.h"

#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/opening/openmaindb.h"
#include "data/repair/repairinplace.h"
#include "data/startup/setup.h"
#include "foundation/errors/fulldisk.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/programstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"
#include "shell/formunloading.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Set from the moment the damage is told until the repair has run: what
// else fails on the damaged file meanwhile is not told again.
bool gRepairDue = false;

// Closes every window and the database, has it opened again page by page
// (which repairs it, as the start does), and brings the address book back.
void repairMainDatabase()
{
    // Also when the repair ends the program: damage met afterwards is told.
    const auto repairRun = qScopeGuard([] { gRepairDue = false; });
    runProcedure(u"repairMainDatabase", u"MISC", [&](Steps& step) {
        step(10, [&] { UnloadForms(Forms::find(u"frmMDI"_s)); });
        step(20, [&] {
            if (MainDatabase.isOpen())
                CloseMainDB();
        });
        step(30, [&] { examineEveryPageAtNextOpening(); });
        step(40, [&] { Setup(); });
        step(50, [&] { mainwindow::setBusyPointer(false); });
        if (MainDatabase.isOpen())
            step(60, [&] { mainwindow::showAddressBook(); });
        step(70, [&] { mainwindow::SetMenuOptions(u"Select"_s); });
    });
}

// The repair of the main database closes every window, so it waits for the
// start, which may have met the damage half way, to have ended.
void repairOnceStarted()
{
    if (ShuttingDown) {
        gRepairDue = false;
        return;
    }
    if (StartupInProgress) {
        QTimer::singleShot(50, repairOnceStarted);
        return;
    }
    repairMainDatabase();
}

// Set from the moment damage of the image library is told until its repair
// has run.
bool gImagesRepairDue = false;

// The windows that keep the image library open while they are loaded.
const QString kImageWindows[] = {u"frmImageProperties"_s, u"frmImageCategories"_s,
                                 u"frmImageLibrary"_s};

// Tells what the repair of the image library brought back.
void reportImagesRepair(const InPlaceRepair& repaired)
{
    const int64_t lost = repaired.report.lost(u"Image"_s);
    int64_t others = 0;
    for (auto it = repaired.report.tables.cbegin(); it != repaired.report.tables.cend(); ++it)
        if (it.key() != u"Image"_s)
            others += it->lost;
    if (lost == 0 && others == 0) {
        MsgBox(u"The image library was successfully repaired"_s, vbOKOnly, u"Repair Complete"_s);
        return;
    }
    QString text = u"The image library was repaired, but part of it could not be read.\r\n\r\n"_s;
    if (lost > 0)
        text += u"Pictures that could not be read: %1\r\n"_s.arg(lost);
    if (others > 0)
        text += u"Category entries that could not be read: %1\r\n"_s.arg(others);
    text += u"\r\nThe damaged image library is kept as:\r\n\r\n"_s
            + repaired.keptAs;
    MsgBox(text, vbExclamation | vbOKOnly, u"Repair Complete"_s);
}

// Tells that the image library could not be repaired now; it is left as it
// was, and its damage is told again when it is next read.
void reportImagesNotRepaired(const QString& path, const AppError& error)
{
    // A file held open elsewhere is told as such: which program holds it
    // cannot be known here, and the engine's words would blame another user.
    const bool held = dao::isLockError(error.number());
    const QString why =
        held ? u"It is open elsewhere: in another window of Korvex Pendrel, or in the program "
               "of someone else who uses it."_s
             : u"%1 (error %2)."_s.arg(error.description(), QString::number(error.number()));
    const QString advice =
        held ? u"Close the windows that show pictures, and ask anyone else who uses this image "
               "library to close theirs; then open the image library again."_s
             : u"Open the image library again later."_s;
    MsgBox(u"Korvex Pendrel could not repair your image library:\r\n\r\n"_s + path
               + u"\r\n\r\n"_s + why + u"\r\n\r\nThe image library has not been changed.  "_s
               + advice,
           vbExclamation | vbOKOnly, u"Repair Not Made"_s);
}

// A picture that could not be read is in no category: its category links
// go with it, so that no category lists a picture that is not there.
void dropLinksOfLostPictures(dao::Database& target, RepairReport& /*report*/)
{
    target.execute(u"delete from ImageCategory where ImageNumber not in "
                   "(select ImageNumber from Image)"_s);
}

// Closes the windows of the image library, which hold it open, and repairs
// it where it lies, every picture that can be read kept.
void repairImagesDatabase(const QString& path)
{
    runProcedure(u"repairImagesDatabase", u"MISC", [&](Steps& step) {
        step(10, [&] {
            for (const QString& name : kImageWindows)
                if (Form* window = Forms::find(name))
                    Forms::unload(window);
        });
        InPlaceRepair repaired;
        bool done = false;
        step(20, [&] {
            try {
                repaired = repairInPlace(path, {u"Image"_s}, u"damaged"_s, dropLinksOfLostPictures);
                done = true;
            } catch (const AppError& error) {
                // A full disk is told as the runner tells it, naming the folder.
                if (isFullDiskError(error.number()))
                    throw;
                reportImagesNotRepaired(path, error);
            }
        });
        if (done)
            step(30, [&] { reportImagesRepair(repaired); });
    });
    gImagesRepairDue = false;
}

} // namespace

void installDamagedReading()
{
    setDamageHook([](const QString& file) {
        if (MainDatabase.isOpen() && !MainDatabasePath.isEmpty()
            && isSameFile(file, resolvePathCase(ParseDir(MainDatabasePath, u"dir"_s)
                                              + kImagesDatabaseName))) {
            if (gImagesRepairDue)
                return true;
            gImagesRepairDue = true;
            MsgBox(u"Korvex Pendrel found damage in your image library:\r\n\r\n"_s
                       + file
                       + u"\r\n\r\nThe image library will now be repaired."_s,
                   vbExclamation | vbOKOnly, u"Damaged Image Library"_s);
            // Once the command that met it has ended and let the file go.
            QTimer::singleShot(0, [file] { repairImagesDatabase(file); });
            return true;
        }
        if (!MainDatabase.isOpen() || !isSameFile(file, MainDatabase.path()))
            return false;
        if (gRepairDue)
            return true;
        gRepairDue = true;
        MsgBox(u"Korvex Pendrel found damage in your database:\r\n\r\n"_s + MainDatabase.path()
                   + u"\r\n\r\nThe database will now be repaired."_s,
               vbExclamation | vbOKOnly, u"Damaged Database"_s);
        // Once the command that met it has ended: its windows close.
        QTimer::singleShot(0, repairOnceStarted);
        return true;
    });
}

} // namespace pendrel
