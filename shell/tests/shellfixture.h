#pragma once

// A sandboxed program folder and shell folders, and the main window started
// on them through its own start-up.

#include "data/datastate.h"
#include "data/opening/openmaindb.h"
#include "data/schema/startingfiles.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/heldfiles.h"
#include "foundation/files/appfolders.h"
#include "foundation/help/help.h"
#include "foundation/help/helphook.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/errors/programend.h"
#include "platform/forms/forms.h"
#include "platform/shellfolders/shellfolders.h"
#include "shell/frmmdi.h"
#include "shell/programwiring.h"
#include "shell/shellglobals.h"
#include "tests/support/ownscreen.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/shellfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pendrel::test {

// A stand-in address-book window of the running edition.
class FakeBook : public Form
{
public:
    explicit FakeBook(const QString& name) : Form(name)
    {
        list = new QListWidget(this);
        list->setObjectName(QStringLiteral("lstAddressBook"));
        setCentralWidget(list);
    }
    QListWidget* list;
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        test::pointShellFoldersAt(mRoot.path());
        QDir().mkpath(at(QStringLiteral("program/data")));
        schema::writeStartingMainDatabase(at(QStringLiteral("program/data/pnd10db.shell")));
        schema::writeStartingOptionsDatabase(at(QStringLiteral("program/data/options.shell")));
        schema::writeStartingImagesDatabase(at(QStringLiteral("program/data/images.mdb")));
        setProgramFolder(at(QStringLiteral("program")));
        setHeldFileSleeper([](int) {});
        setHelpTopicHandler([this](int topic, QWidget*) { helpTopics.append(topic); });
    }

    void TearDown() override
    {
        // Leave no hooks pointing at a window that goes away.
        setShutDownHook({});
        setEditCustomMenuHook({});
        setSplashCaptionHook({});
        setFontTools(nullptr);
        MainDatabase.close();
        OptionsDatabase.close();
        test::restoreShellFolders();
        setProgramFolder(QString());
        setHeldFileSleeper({});
        setHelpTopicHandler({});
        StartupInProgress = false;
        CachedOfficeEdition = false;
        ShuttingDown = false;
        setProgramEnding(false);
        AllUserAppData.clear();
        AppSubFolder.clear();
        ProgramFolder.clear();
        DataFolder.clear();
        MainDatabasePath.clear();
        CurrentStock.clear();
        HelpFilePath.clear();
        EditionCode.clear();
        CurrentActivity = QStringLiteral(" ");
    }

    QString at(const QString& relative) const { return mRoot.filePath(relative); }

    // Puts the Office edition's marker in the program folder, or takes it away.
    void useEdition(bool office)
    {
        const QString marker = at(QStringLiteral("program/oe.INI"));
        if (office) {
            QFile file(marker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(marker);
        }
    }

    // Starts the program: loads the main window, which runs the start-up.
    frmMDI* start()
    {
        auto* main = Forms::create<frmMDI>();
        QCoreApplication::processEvents();
        return main;
    }

    // Starts the program as main wires it, with its own question boxes, in
    // the given edition on this test's own screen once its window manager
    // is up; the label hint is turned off for the next starts.
    void startWiredOnThisScreen(bool office)
    {
        ASSERT_NO_FATAL_FAILURE(waitForTheWindowManager());
        ASSERT_NO_FATAL_FAILURE(useEdition(office));
        installWindowPrompts();
        wireProgram();
        ASSERT_TRUE(start()->isFormLoaded());
        SetNOption(908, 0);
    }

    // Clears what a run that ended left set, its windows included, so that
    // the next start() begins afresh.
    static void clearEndedRun()
    {
        setProgramEnding(false);
        ShuttingDown = false;
        Forms::clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Ends the program through ShutDown; true when it ended.
    static bool shutDown()
    {
        try {
            ShutDown();
        } catch (const ProgramEnd&) {
            return true;
        }
        return false;
    }

    // Adds `count` households of no address type to the open main database,
    // keys from `firstKey` on, in one transaction.
    static void addHouseholds(int firstKey, int count)
    {
        MainDatabase.beginTrans();
        for (int key = firstKey; key < firstKey + count; ++key) {
            MainDatabase.execute(QStringLiteral("insert into Roof (RoofNumber, RoofName, SortName, "
                                                "FirstName, LastName) values (?, ?, ?, ?, 'House')"),
                                 {key, QStringLiteral("House %1").arg(key),
                                  QStringLiteral("House %1").arg(key), QString::number(key)});
            MainDatabase.execute(
                QStringLiteral("insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 0)"),
                {key});
        }
        MainDatabase.commitTrans();
    }

    QList<int> helpTopics;

private:
    QTemporaryDir mRoot;
};

} // namespace pendrel::test
