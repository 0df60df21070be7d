/*
 * Shows the export window, checks what was entered and starts the CSV or the Access export.
 * Form_Load restores the folder, the format and the individuals box from the options, and
 * Form_Unload stores them again. The two format buttons keep the extension in the name box in step
 * with the format, whether the user, Form_Load or the Browse dialog picks it. cmdOK_Click splits
 * the entry into folder and name, refuses the program's own files, applies checkExportChoice, asks
 * before replacing a file, runs the export and unloads the window.
 */
#include "exchange/export/frmexport.h"

#include "addressbook/types/ticklist.h"
#include "data/folders/ownfiles.h"
#include "data/startup/messagestyles.h"
#include "exchange/export/csvexport.h"
#include "exchange/export/databaseexport.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "foundation/help/help.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/options.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kName = u"frmExport"_s;
const QString kModule = u"frmExport"_s;
// The folder asked of GetSpecialFolder wherever Tag or the name box gives none that can be used.
constexpr int kDocumentsFolder = 5;
// The order of the pairs matters: cmdBrowse_Click counts them from 1, so CSV is filter 1 and
// Access filter 2, both when it opens the dialog and when it reads the choice back.
const QString kFilter =
    u"Comma Delimited File (*.csv)| *.csv|Microsoft Access Database (*.mdb) | *.mdb"_s;

} // namespace

// Replaces the last four characters of a name with the extension, dot included: "Export Names.mdb"
// with ".csv" keeps its first 12 of 16 characters and becomes "Export Names.csv". A blank text
// comes back unchanged, so that switching the format does not turn an empty box into a bare
// extension.
QString formatFileName(const QString& text, const QString& extension)
{
    if (text.trimmed().isEmpty())
        return text;
    // Only the name is lowered here, so callers must pass the extension in lower case. "LIST.CSV"
    // then counts as having ".csv" already and keeps its capitals.
    if (text.right(4).toLower() == extension)
        return text;
    // A name too short to lose four characters keeps what it has.
    if (text.size() < 4)
        return text + extension;
    return text.left(text.size() - 4) + extension;
}

// Returns the first rule that fails, with the message's title and text and the control to go back
// to; an empty title means that the choice passed. The name has to come without its folder, since
// it is compared as a whole with the main database's file name. That comparison ignores case and
// applies to both formats, while the ".mdb" ending and the template matter to Access alone.
ExportCheck checkExportChoice(const QString& name, bool access, bool anyTypeTicked,
                              bool templateFound)
{
    using Focus = ExportCheck::Focus;
    if (name.isEmpty())
        return {u"Database Name Not Entered"_s, u"Must enter database name!"_s, Focus::FileName};
    if (access && name.right(4).toUpper() != u".MDB")
        return {u"Database Name Invalid"_s, u"Database name must end with '.mdb'."_s,
                Focus::FileName};
    if (name.toUpper() == u"QLNPND.MDB")
        return {u"Database Name Invalid"_s, u"Can not use main database name!"_s,
                Focus::FileName};
    if (!anyTypeTicked)
        return {u"No Address Type Selected"_s, u"Must select at least one address type!"_s,
                Focus::Types};
    if (access && !templateFound)
        return {u"Export Database Shell Not Found"_s,
                u"Export database shell not found. Reinstall Korvex!"_s, Focus::None};
    return {};
}

frmExport::frmExport() : Form(kName)
{
    setWindowTitle(u"Export Listings"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);

    auto named = [](QWidget* widget, const QString& name) {
        widget->setObjectName(name);
        return widget;
    };
    lblFrom = new QLabel(u"Export To:"_s, central);
    named(lblFrom, u"lblFrom"_s);
    setGeometryTwips(lblFrom, 120, 120, 3600, 255);
    txtFileName = new QLineEdit(u"Export Names.mdb"_s, central);
    named(txtFileName, u"txtFileName"_s);
    setGeometryTwips(txtFileName, 120, 390, 4215, 315);
    cmdBrowse = new QPushButton(u"&Browse"_s, central);
    named(cmdBrowse, u"cmdBrowse"_s);
    cmdBrowse->setDefault(true);
    setGeometryTwips(cmdBrowse, 4440, 360, 1215, 375);

    lblDatabase = new QLabel(u"Export Address Types:"_s, central);
    named(lblDatabase, u"lblDatabase"_s);
    setGeometryTwips(lblDatabase, 120, 840, 2655, 255);
    lstTypes = new TickList(central);
    named(lstTypes, u"lstTypes"_s);
    setGeometryTwips(lstTypes, 120, 1110, 2655, 2070);
    chkSelectAll = new QCheckBox(u"Select All"_s, central);
    named(chkSelectAll, u"chkSelectAll"_s);
    setGeometryTwips(chkSelectAll, 120, 3240, 2655, 255);

    fraFormat = new QGroupBox(u"Format"_s, central);
    named(fraFormat, u"fraFormat"_s);
    setGeometryTwips(fraFormat, 2895, 1035, 2760, 1455);
    // Both radio buttons have fraFormat as their parent, which makes them exclude each other:
    // checking one clears the other. Form_Unload relies on this when it reads optCSV alone to tell
    // the format.
    optCSV = new QRadioButton(u"Comma Delimited (CSV)"_s, fraFormat);
    named(optCSV, u"optCSV"_s);
    setGeometryTwips(optCSV, 90, 270, 2610, 285);
    chkInd = new QCheckBox(u"Include Individuals"_s, fraFormat);
    named(chkInd, u"chkInd"_s);
    setGeometryTwips(chkInd, 360, 600, 2340, 285);
    optAccess = new QRadioButton(u"Microsoft Access"_s, fraFormat);
    named(optAccess, u"optAccess"_s);
    setGeometryTwips(optAccess, 90, 960, 2610, 285);

    cmdOK = new QPushButton(u"&OK"_s, central);
    named(cmdOK, u"cmdOK"_s);
    setGeometryTwips(cmdOK, 3060, 2640, 1215, 375);
    cmdCancel = new QPushButton(u"&Cancel"_s, central);
    named(cmdCancel, u"cmdCancel"_s);
    setGeometryTwips(cmdCancel, 4440, 2640, 1215, 375);
    cmdHelp = new QPushButton(u"&Help"_s, central);
    named(cmdHelp, u"cmdHelp"_s);
    setGeometryTwips(cmdHelp, 4440, 3120, 1215, 375);
    for (QPushButton* button : {cmdOK, cmdCancel, cmdHelp})
        button->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
    // clicked comes from the user or from click(), not from setChecked. Code that checks one of
    // these buttons itself must therefore call its handler too, or the name box keeps the old
    // extension.
    connect(optCSV, &QRadioButton::clicked, this, [this] { optCSV_Click(); });
    connect(optAccess, &QRadioButton::clicked, this, [this] { optAccess_Click(); });

    // The result is 5715 by 3630 twips. The controls reach 5655 to the right and 3495 down, so a
    // control added beyond that needs a larger window.
    setFixedSize(twipsToPixels(5835 - 120), twipsToPixels(4050 - 420));
}

void frmExport::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { ExportCount = 0; });
        step(20, [&] {
            // Tag is the folder for names typed without one, and the folder in which the Browse
            // dialog starts.
            Tag = GetSOption(600);
            if (Tag.isEmpty())
                Tag = GetSpecialFolder(this, kDocumentsFolder);
        });
        step(30, [&] {
            // Form_Unload stores 1 for CSV and 2 for Access; a value below 2, such as -1, also
            // gives CSV.
            if (GetNOption(601, -1) < 2) {
                optCSV->setChecked(true);
                optCSV_Click();
            } else {
                optAccess->setChecked(true);
                optAccess_Click();
            }
        });
        step(40, [&] { chkInd->setChecked(GetNOption(602, -1) != 0); });
        step(50, [&] {
            chkSelectAll->setChecked(true);
            chkSelectAll_Click();
        });
        step(60, [&] { LoadRoofTypes(lstTypes, true, true); });
    });
}

void frmExport::Form_Unload(bool& /*cancel*/)
{
    runProcedure(u"Form_Unload", kModule, [&](Steps& step) {
        step(10, [&] { SetSOption(600, Tag); });
        step(20, [&] { SetNOption(601, QVariant(optCSV->isChecked() ? 1 : 2)); });
        step(30, [&] { SetNOption(602, QVariant(chkInd->isChecked() ? 1 : 0)); });
    });
}

void frmExport::switchExtension(const QString& extension)
{
    // The step runs under the name of the handler that was pressed, although both share this code.
    runProcedure(extension == u".csv" ? u"optCSV_Click" : u"optAccess_Click", kModule,
                 [&](Steps& step) {
                     step(10, [&] {
                         txtFileName->setText(formatFileName(txtFileName->text(), extension));
                     });
                 });
}

void frmExport::optCSV_Click()
{
    switchExtension(u".csv"_s);
}

void frmExport::optAccess_Click()
{
    switchExtension(u".mdb"_s);
}

void frmExport::chkSelectAll_Click()
{
    lstTypes->setAllTicked(chkSelectAll->isChecked());
}

QList<int32_t> frmExport::tickedTypes() const
{
    return lstTypes->tickedTypes();
}

void frmExport::cmdBrowse_Click()
{
    runProcedure(u"cmdBrowse_Click", kModule, [&](Steps& step) {
        FileChoice choice;
        step(10, [&] {
            const bool access = optAccess->isChecked();
            choice.filter = kFilter;
            choice.filterIndex = access ? 2 : 1;
            choice.defaultExt = access ? u"mdb"_s : u"csv"_s;
            choice.title = u"Export To"_s;
            choice.initialFolder = Tag;
            const QString text = txtFileName->text();
            // Folder and name are joined without a separator, so the folder must end in one. An
            // entry that already has a folder goes to the dialog unchanged.
            choice.fileName = ParseDir(text, u"dir"_s).isEmpty()
                                  ? GetSpecialFolder(this, kDocumentsFolder) + text
                                  : text;
        });
        bool chosen = false;
        step(20, [&] { chosen = prompts().saveFile(choice); });
        if (!chosen)
            return;   // cancelled: nothing changes
        step(30, [&] {
            // The name goes in first because the handlers below rewrite the box: "List.mdb" saved
            // under the CSV filter ends up as "List.csv". The filter the user left selected
            // decides the format, not the extension typed.
            txtFileName->setText(choice.fileName);
            if (choice.filterIndex == 1) {
                optCSV->setChecked(true);
                optCSV_Click();
            } else {
                optAccess->setChecked(true);
                optAccess_Click();
            }
        });
    });
}

void frmExport::cmdOK_Click()
{
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        QString name;
        QString folder;
        step(10, [&] {
            name = txtFileName->text().trimmed();
            // The folder is taken while name still holds the whole entry; step 30 then cuts name
            // down to the file name.
            folder = ParseDir(name, u"dir"_s);
        });
        step(20, [&] {
            // A bare name goes to the remembered folder, or to the documents folder if that one no
            // longer exists. "Export Names.mdb" alone thus becomes Tag followed by that name.
            if (folder.isEmpty()) {
                folder = Tag;
                if (!DirExists(folder))
                    folder = GetSpecialFolder(this, kDocumentsFolder);
            }
        });
        step(30, [&] { name = ParseDir(name, u"filename"_s); });
        // Told before anything else is looked at or asked: no answer could
        // make such a file a target.
        if (!name.isEmpty()) {
            // An empty result means that the target is none of the program's own files; otherwise
            // the text names the file in the message.
            if (const QString own = ownFileReachedBy(folder + name); !own.isEmpty()) {
                MsgBox(u"The file you are trying to export to is the same as your %1.  Please "
                       "choose another file for the export."_s.arg(own),
                       StyleWarning, u"Export Listings"_s);
                txtFileName->setFocus();
                return;
            }
        }

        const bool access = optAccess->isChecked();
        ExportCheck check;
        step(40, [&] {
            // CSV needs no template, so it passes true here without looking for the file.
            check = checkExportChoice(name, access, lstTypes->tickedCount() > 0,
                                      !access || FileExists(exportTemplatePath()));
        });
        if (!check.title.isEmpty()) {
            MsgBox(check.text, StyleWarning, check.title);
            if (check.focus == ExportCheck::Focus::FileName)
                txtFileName->setFocus();
            else if (check.focus == ExportCheck::Focus::Types)
                lstTypes->setFocus();
            return;
        }

        const QString target = folder + name;
        bool replace = true;
        step(50, [&] {
            if (FileExists(target))
                replace = MsgBox(u"File already exists. Do you want to replace it?"_s,
                                 StyleYesNo, u"Database Exists"_s)
                          == vbYes;
        });
        // Declining leaves the window open with its entries, so another name can be tried.
        if (!replace)
            return;
        step(60, [&] {
            // errno is cleared first so that the number read after a failed remove does not stem
            // from an earlier call. As in the CSV file's own errors, 75 is raised as 70.
            errno = 0;
            if (FileExists(target) && !QFile::remove(target)) {
                const int number = fileErrorNumber(errno);
                raiseError(number == 75 ? 70 : number);   // a file that may not be removed
            }
        });
        // Both exports announce their own outcome, through the closing message or the error
        // handler, so nothing is shown here before the window closes.
        step(70, [&] {
            if (access)
                ExportDatabase(target, tickedTypes(), ExportCount);
            else
                ExportCSV(target, tickedTypes(), chkInd->isChecked(), ExportCount);
        });
        step(80, [&] { Forms::unload(this); });
    });
}

void frmExport::cmdCancel_Click()
{
    Forms::unload(this);
}

void frmExport::cmdHelp_Click()
{
    ShowHelp(u"2540"_s);
}

// Esc closes the window as Cancel does; Enter presses Browse.
void frmExport::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Going through the button runs the same connected handler as a mouse click, and returning
        // keeps the key from the base class.
        cmdCancel->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdBrowse->click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace pendrel
