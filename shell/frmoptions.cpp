#include "shell/frmoptions.h"

#include "data/copies/committedcopy.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/opening/openingmessages.h"
#include "data/opening/openmaindb.h"
#include "data/startup/setup.h"
#include "exchange/backup/backuprestore.h"
#include "foundation/common/isloaded.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/fulldisk.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "foundation/help/helphook.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"
#include "platform/shellfolders/pathnames.h"
#include "shell/addressbookhost.h"
#include "shell/frmmdi.h"
#include "shell/optionsrules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <unistd.h>

namespace pendrel {

namespace {

// Sets a widget's place and size in twips.

QString withTrailingSlash(const QString& folder)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// Copies the images database beside the open main database into `folder`
// unless one is there already. Raises as copyDatabaseFile does.
void copyImagesDatabaseInto(const QString& folder)
{
    const QString target = folder + kImagesDatabaseName;
    if (!FileExists(target))
        copyDatabaseFile(GetImagesDatabase(), target);
}

// Tells why the images database could not be copied into the folder chosen
// for the database, which then stays where it was.
void reportImagesNotCopied(const QString& folder, const AppError& error)
{
    MsgBox(QStringLiteral("The images database could not be copied to the folder:\r\n\r\n") + folder
               + QStringLiteral("\r\n\r\n%1 (error %2).\r\n\r\nYour database stays where it was.")
                     .arg(error.description())
                     .arg(error.number()),
           vbExclamation | vbOKOnly, QStringLiteral("Images Database Not Copied"));
}

// Whether the account may not make files in the folder, where the program
// keeps its database with a journal beside it.
bool folderRefused(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0;
}

// Whether the database file there is refused to the account for its rights
// (it may not read or change the file, or make files in its folder), as the
// start-up finds: no invalid file, but one to tell with its ways on.
bool refusedByRights(const QString& path)
{
    const QString file = resolvePathCase(path);
    const QByteArray name = QFile::encodeName(file);
    if (::access(name.constData(), F_OK) != 0)
        return false;
    return ::access(name.constData(), R_OK | W_OK) != 0
           || folderRefused(QFileInfo(file).absolutePath());
}

} // namespace

frmOptions::frmOptions() : Form(QStringLiteral("frmOptions"))
{
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* body = new QWidget(this);
    setCentralWidget(body);

    fraDatabase = new QGroupBox(QStringLiteral("Database Location"), body);
    fraDatabase->setObjectName(QStringLiteral("fraDatabase"));
    lblDatabaseLocation = new QLabel(fraDatabase);
    lblDatabaseLocation->setObjectName(QStringLiteral("lblDatabaseLocation"));
    lblDatabaseLocation->setAlignment(Qt::AlignCenter);
    lblDatabaseLocation->setWordWrap(true);
    btnBrowse = new QPushButton(QStringLiteral("Browse for new Database Location"), fraDatabase);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);

    fraReminders = new QGroupBox(QStringLiteral("Reminders"), body);
    fraReminders->setObjectName(QStringLiteral("fraReminders"));
    chkDisplayReminders = new QCheckBox(QStringLiteral("Display Reminders for"), fraReminders);
    chkDisplayReminders->setObjectName(QStringLiteral("chkDisplayReminders"));
    cmbReminderType = new QComboBox(fraReminders);
    cmbReminderType->setObjectName(QStringLiteral("cmbReminderType"));
    cmbReminderType->setEditable(true);
    cmbReminderType->setInsertPolicy(QComboBox::NoInsert);
    lblUpTo = new QLabel(QStringLiteral("Include reminders up to"), fraReminders);
    lblUpTo->setObjectName(QStringLiteral("lblUpTo"));
    txtDays = new QLineEdit(fraReminders);
    txtDays->setObjectName(QStringLiteral("txtDays"));
    lblFuture = new QLabel(QStringLiteral("days in the future"), fraReminders);
    lblFuture->setObjectName(QStringLiteral("lblFuture"));
    lblAnd = new QLabel(QStringLiteral("and"), fraReminders);
    lblAnd->setObjectName(QStringLiteral("lblAnd"));
    txtDaysPast = new QLineEdit(fraReminders);
    txtDaysPast->setObjectName(QStringLiteral("txtDaysPast"));
    lblPast = new QLabel(QStringLiteral("days in the past"), fraReminders);
    lblPast->setObjectName(QStringLiteral("lblPast"));
    for (QLineEdit* box : {txtDays, txtDaysPast}) {
        box->setMaxLength(2);
        box->setAlignment(Qt::AlignRight);
    }

    CheckAddressRecall = new QCheckBox(QStringLiteral("Address Quick Recall"), body);
    CheckAddressRecall->setObjectName(QStringLiteral("CheckAddressRecall"));
    chkMaximized = new QCheckBox(QStringLiteral("Start Full Screen"), body);
    chkMaximized->setObjectName(QStringLiteral("chkMaximized"));

    cmdOK = new QPushButton(QStringLiteral("&OK"), body);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), body);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdHelp = new QPushButton(QStringLiteral("&Help"), body);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setAutoDefault(false);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowse_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(chkDisplayReminders, &QCheckBox::toggled, this, [this] { chkDisplayReminders_Click(); });
}

void frmOptions::placeControls(bool office)
{
    int top = 120;
    fraDatabase->setVisible(office);
    if (office) {
        setGeometryTwips(fraDatabase, 180, 120, 5175, 1695);
        setGeometryTwips(lblDatabaseLocation, 120, 360, 4935, 495);
        setGeometryTwips(btnBrowse, 930, 960, 3195, 495);
        top = 120 + 1695 + 150;
    }
    setGeometryTwips(fraReminders, 180, top, 5175, 1815);
    setGeometryTwips(chkDisplayReminders, 120, 360, 2385, 315);
    setGeometryTwips(cmbReminderType, 2520, 330, 2400, 345);
    setGeometryTwips(lblUpTo, 120, 840, 2175, 285);
    setGeometryTwips(txtDays, 2310, 810, 450, 315);
    setGeometryTwips(lblFuture, 2850, 840, 2200, 285);
    setGeometryTwips(lblAnd, 1560, 1320, 500, 285);
    setGeometryTwips(txtDaysPast, 2310, 1290, 450, 315);
    setGeometryTwips(lblPast, 2850, 1320, 2200, 285);
    const int rowTop = top + 1815 + 150;
    setGeometryTwips(CheckAddressRecall, 240, rowTop, 2500, 315);
    setGeometryTwips(chkMaximized, 2880, rowTop, 2500, 315);
    const int buttonsTop = rowTop + 315 + 300;
    const int lefts[2][3] = {{240, 1440, 2640}, {2160, 3240, 4320}};
    QPushButton* buttons[] = {cmdOK, cmdCancel, cmdHelp};
    for (int i = 0; i < 3; ++i)
        setGeometryTwips(buttons[i], lefts[office ? 1 : 0][i], buttonsTop, 975, 375);
    setFixedSize(twipsToPixels(5565), twipsToPixels(buttonsTop + 375 + 150));
}

void frmOptions::Form_Load()
{
    const bool office = IsThisOfficeEdition();
    runProcedure(u"Form_Load", u"frmOptions", [&](Steps& step) {
        step(10, [&] { CheckAddressRecall->setChecked(GetNOption(150, -1) == 1); });
        step(20, [&] { chkMaximized->setChecked(GetNOption(704, 1) == 1); });
        step(30, [&] {
            cmbReminderType->clear();
            cmbReminderType->addItems({QStringLiteral("Birthdays"),
                                       office ? QStringLiteral("Anniversaries")
                                              : QStringLiteral("Important Dates"),
                                       QStringLiteral("Both")});
        });
        step(40, [&] {
            const ReminderChoice choice =
                reminderChoiceFromOptions(GetNOption(160, 0), GetNOption(161, 0));
            chkDisplayReminders->setChecked(true);
            cmbReminderType->setCurrentIndex(choice.entry);
            chkDisplayReminders->setChecked(choice.ticked);
            chkDisplayReminders_Click();
        });
        step(50, [&] {
            txtDays->setText(QString::number(GetNOption(162, 30)));
            txtDaysPast->setText(QString::number(GetNOption(163, 7)));
        });
        if (office)
            step(60, [&] { lblDatabaseLocation->setText(GetOfficeEditionDatabaseLocation()); });
        step(70, [&] { placeControls(office); });
    });
    if (QWidget* owner = frmMDI::instance())
        move(owner->geometry().center() - rect().center());
}

void frmOptions::chkDisplayReminders_Click()
{
    const bool on = chkDisplayReminders->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblUpTo, lblAnd, lblFuture, lblPast, txtDays,
                                                       txtDaysPast, cmbReminderType})
        w->setEnabled(on);
}

void frmOptions::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    cmdOK->setEnabled(!busy);
    cmdCancel->setEnabled(!busy);
}

void frmOptions::btnBrowse_Click()
{
    // What the program stood on before this Browse: a move that does not
    // finish (a full disk, say) goes back to it.
    const QString formerFolder = DataFolder;
    const QString formerPath = MainDatabasePath;
    const QString formerLabel = lblDatabaseLocation->text();
    const bool formerChanged = mLocationChanged;
    bool busy = false;
    bool closed = false;
    bool moved = false;
    runProcedure(u"btnBrowse_Click", u"frmOptions", [&](Steps& step) {
        QString folder;
        step(10, [&] { folder = BrowseForFolder(this); });
        if (folder.isEmpty())
            return;
        folder = withTrailingSlash(folder);
        const QString newPath = folder + kMainDatabaseName;
        if (newPath.trimmed().toLower() == MainDatabasePath.trimmed().toLower())
            return;
        step(20, [&] {
            busy = true;
            setBusy(true);
        });
        DoEvents();
        if (FileExists(newPath)) {
            step(30, [&] {
                closed = true;
                CloseMainDB();
            });
            step(40, [&] {
                DataFolder = folder;
                MainDatabasePath = newPath;
            });
            step(50, [&] { OpenMainDB(); });
        } else {
            // A folder the account may not write takes no copy: told as the
            // start-up tells it, and the database stays where it is.
            if (step.test(55, [&] { return folderRefused(folder); })) {
                step(57, [&] {
                    reportNoPermission(FileState::FolderNotWritable, newPath,
                                       QStringLiteral("database"));
                });
                return;
            }
            step(60, [&] {
                closed = true;
                CloseMainDB();
            });
            mCopies.aboutToCopyInto(folder);
            step.clearError();
            // Other users, or programs, may keep saves in the log beside it.
            // What the user is told in words (a save that cannot be rolled
            // back here) is told here; the database opens again below.
            bool explained = false;
            step(70, [&] {
                try {
                    copyDatabaseFile(MainDatabasePath, newPath);
                } catch (const ExplainedError& error) {
                    explained = true;
                    MsgBox(error.description(), vbExclamation | vbOKOnly, error.title());
                }
            });
            // The copy was not made (the user was told why): the database
            // stays where it is.
            if (explained || step.errorNumber() != 0)
                return;
            // The pictures go with the database, or the move is given up: a
            // full disk is told naming the folder, anything else in words.
            bool imagesCopied = false;
            step(80, [&] {
                try {
                    copyImagesDatabaseInto(folder);
                    imagesCopied = true;
                } catch (const ExplainedError& error) {
                    MsgBox(error.description(), vbExclamation | vbOKOnly, error.title());
                } catch (const AppError& error) {
                    if (isFullDiskError(error.number()))
                        throw AppError(error.number(), error.description(),
                                       folder + kImagesDatabaseName);
                    reportImagesNotCopied(folder, error);
                }
            });
            if (!imagesCopied)
                return;
            step(90, [&] { MainDatabasePath = folder + kMainDatabaseName; });
            step(110, [&] { DataFolder = folder; });
            step(120, [&] { OpenMainDB(); });
        }
        step(130, [&] {
            lblDatabaseLocation->setText(DataFolder);
            mLocationChanged = true;
            moved = true;
        });
    });

    // However the move ended, the window is usable again; one left half way,
    // or whose new database found no room to open, puts the program back on
    // the database it had, open, without what this move copied.
    runProcedure(u"btnBrowse_Click", u"frmOptions", [&](Steps& step) {
        if (closed && (!moved || fullDiskToldInThisCommand())) {
            step(150, [&] {
                if (MainDatabase.isOpen())
                    CloseMainDB();
            });
            step(160, [&] {
                DataFolder = formerFolder;
                MainDatabasePath = formerPath;
                lblDatabaseLocation->setText(formerLabel);
                mLocationChanged = formerChanged;
            });
            step(170, [&] { mCopies.removeAllBut(formerFolder); });
            step(180, [&] { OpenMainDB(); });
        }
    });
    if (busy)
        setBusy(false);
}

void frmOptions::cmdOK_Click()
{
    const bool office = IsThisOfficeEdition();
    runProcedure(u"cmdOK_Click", u"frmOptions", [&](Steps& step) {
        if (!validReminderDays(txtDays->text())) {
            MsgBox(QStringLiteral("You must enter a numeric number of days for reminders between 0 and 99"),
                   vbOKOnly, QStringLiteral("Invalid Reminder Period"));
            txtDays->setFocus();
            return;
        }
        if (!validReminderDays(txtDaysPast->text())) {
            MsgBox(QStringLiteral("You must enter a numeric number of days past for reminders between 0 and 99"),
                   vbOKOnly, QStringLiteral("Invalid Reminder Period"));
            txtDaysPast->setFocus();
            return;
        }
        bool offScreen = false;
        if (office && mLocationChanged) {
            const QString folder = withTrailingSlash(lblDatabaseLocation->text());
            // A database the account may not use is no invalid one: the
            // start-up's set-up below tells why, with the ways on.
            if (!refusedByRights(folder + kMainDatabaseName)
                && !VerifyDatabase(folder + kMainDatabaseName, QStringLiteral("Roof"))) {
                MsgBox(QStringLiteral("The file you are trying to open is not a valid Korvex Pendrel database file."),
                       vbOKOnly);
                return;
            }
            step(10, [&] { setBusy(true); });
            DoEvents();
            step(20, [&] { SetSOption(12, lblDatabaseLocation->text()); });
            step(30, [&] { Setup(); });
            step(35, [&] { mCopies.removeAllBut(lblDatabaseLocation->text()); });
            mStored = true;
            hide();
            offScreen = true;
            step(40, [&] {
                if (Form* book = addressBook()) {
                    if (frmMDI* main = frmMDI::instance())
                        main->setChildVisible(book, true);
                    DoEvents();
                    LoadListings(book);
                    InitializePage(book);
                }
            });
            setBusy(false);
        }
        if (!offScreen)
            hide();
        DoEvents();
        step(50, [&] { SetNOption(150, CheckAddressRecall->isChecked() ? 1 : 0); });
        step(60, [&] { SetNOption(704, chkMaximized->isChecked() ? 1 : 0); });
        step(70, [&] {
            if (auto stored = reminderOptionsFromChoice(chkDisplayReminders->isChecked(),
                                                         cmbReminderType->findText(cmbReminderType->currentText()))) {
                SetNOption(160, stored->birthdays);
                SetNOption(161, stored->anniversaries);
            }
        });
        step(80, [&] { SetNOption(162, txtDays->text()); });
        step(90, [&] { SetNOption(163, txtDaysPast->text()); });
        mStored = true;
        step(100, [&] {
            if (IsLoaded(QStringLiteral("AddressBookOE")))
                Forms::unload(Forms::find(QStringLiteral("AddressBookOE")));
        });
        if (office) {
            step(110, [&] {
                const QString activity = CurrentActivity;
                frmMDI* main = frmMDI::instance();
                if (activity == u"M" && main) {
                    main->LoadEnvix();
                } else if ((activity == u"A" || activity == u"D" || activity == u"P" || activity == u"C") && main) {
                    ReturnToAddressBook = false;
                    main->RefreshOEReport();
                } else if ((activity == u"B" || activity == u"R") && main) {
                    main->RefreshReport();
                } else if (Form* book = addressBook()) {
                    if (main)
                        main->setChildVisible(book, true);
                }
            });
        }
        step(120, [&] { Forms::unload(this); });
    });
}

void frmOptions::returnToStoredDatabase()
{
    // Browse moved the program onto another database that OK never stored:
    // go back to the one option 12 still names, so that the listing and the
    // next start agree with the database in use.
    runProcedure(u"returnToStoredDatabase", u"frmOptions", [&](Steps& step) {
        // A database refused when it was chosen was never opened.
        step(10, [&] {
            if (MainDatabase.isOpen())
                CloseMainDB();
        });
        // Nothing the Browses made stays in the folders left again.
        step(15, [&] { mCopies.removeAllBut(QString()); });
        step(20, [&] { Setup(); });
        step(30, [&] {
            if (Form* book = loadedAddressBook()) {
                LoadListings(book);
                InitializePage(book);
            }
        });
    });
}

void frmOptions::Form_QueryUnload(bool& /*cancel*/, UnloadMode /*mode*/)
{
    if (mLocationChanged && !mStored && !ShuttingDown) {
        mStored = true;
        returnToStoredDatabase();
    }
}

void frmOptions::cmdCancel_Click()
{
    Forms::unload(this);
}

void frmOptions::cmdHelp_Click()
{
    openHelpTopic(2320, this);
}

void frmOptions::keyPressEvent(QKeyEvent* event)
{
    // Cancel is the cancel button: Esc closes the dialog as Cancel does.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace pendrel
