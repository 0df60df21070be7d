/*
 * Lets the user pick a source, an address type and a file, then runs the matching import. Each
 * source button refills the location box and shows or hides the type list. Import checks the file,
 * then either calls the reader installed through setImportReader or opens the comma-delimited
 * window, with Tag carrying the path out and the outcome back. Unless the file is missing or the
 * outcome is "error", afterImport then removes the helper windows and refreshes the address book.
 * Unloading the window refreshes the address book page as well.
 */
#include "exchange/import/frmimport.h"

#include "exchange/import/frmcsvhelp.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "foundation/help/help.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/options.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <map>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr QStringView kModule = u"frmImport";

// The map is built on the first call, so a reader can be installed even while other static objects
// are still being set up.
std::map<ImportSource, ImportReader>& readers()
{
    static std::map<ImportSource, ImportReader> installed;
    return installed;
}

QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& caption,
                         const QString& tip, int left, int top, int width)
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    option->setToolTip(tip);
    setGeometryTwips(option, left, top, width, 285);
    return option;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& tip, int left, int top, int width)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    setGeometryTwips(button, left, top, width, 375);
    return button;
}

} // namespace

// An empty reader is erased, not stored: CommandImport_Click calls whatever it finds in the map,
// and calling an empty std::function throws.
void setImportReader(ImportSource source, ImportReader reader)
{
    if (reader)
        readers()[source] = std::move(reader);
    else
        readers().erase(source);
}

frmImport::frmImport() : Form(u"frmImport"_s)
{
    setWindowTitle(u"Import Names and Addresses"_s);
    // No close box: the window ends through Import or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(5790), twipsToPixels(3540));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    Frame1 = new QGroupBox(u"Import Data From"_s, body);
    Frame1->setObjectName(u"Frame1"_s);
    setGeometryTwips(Frame1, 120, 60, 5535, 1140);
    // The four options share Frame1 as parent, which is what makes Qt treat them as one exclusive
    // group. An option placed under another parent could be checked alongside these.
    OptionImportPendrel = makeOption(Frame1, u"OptionImportPendrel"_s, u"Pendrel"_s,
                                     u"Import from Pendrel"_s, 240, 360, 2535);
    OptionImportCD = makeOption(Frame1, u"OptionImportCD"_s, u"Comma Delimited File"_s,
                                u"Import from a comma delimited file"_s, 240, 720, 2535);
    OptionImportFX = makeOption(Frame1, u"OptionImportFX"_s, u"Fixturon"_s,
                                u"Import from Fixturon files"_s, 2820, 360, 2595);
    OptionImportKorvex = makeOption(Frame1, u"OptionImportKorvex"_s, u"Korvex Sports Software"_s,
                                    u"Import from Korvex files"_s, 2820, 720, 2595);
    // This emits no clicked signal, so the location box stays empty until Form_Load runs the
    // matching handler itself.
    OptionImportCD->setChecked(true);

    LabelType = new QLabel(u"Type: "_s, body);
    LabelType->setObjectName(u"LabelType"_s);
    setGeometryTwips(LabelType, 120, 1380, 615, 255);
    // The list stays empty until Form_Load fills it; up to then chosenType() gives 0.
    ComboCategory = new QComboBox(body);
    ComboCategory->setObjectName(u"ComboCategory"_s);
    setGeometryTwips(ComboCategory, 720, 1320, 3255, 315);

    Label3 = new QLabel(u"Import file location"_s, body);
    Label3->setObjectName(u"Label3"_s);
    setGeometryTwips(Label3, 120, 1800, 3000, 255);
    TextFileLocation = new QLineEdit(body);
    TextFileLocation->setObjectName(u"TextFileLocation"_s);
    TextFileLocation->setToolTip(u"Enter the directory and filename of the file to be imported"_s);
    setGeometryTwips(TextFileLocation, 120, 2070, 4275, 315);
    CommandBrowse = makeButton(body, u"CommandBrowse"_s, u"&Browse..."_s,
                               u"Click to display a file selection window"_s, 4500, 2040, 1155);

    CommandImport = makeButton(body, u"CommandImport"_s, u"&Import"_s,
                               u"Click to begin importing"_s, 1440, 2760, 1215);
    CommandImport->setDefault(true);
    CommandCancel = makeButton(body, u"CommandCancel"_s, u"&Cancel"_s,
                               u"Click to cancel the import"_s, 2760, 2760, 1215);
    CommandHelp = makeButton(body, u"CommandHelp"_s, u"&Help"_s, u"Display help"_s, 4080, 2760,
                             1215);

    // The handlers hang on clicked, which only a user's click emits, not setChecked(). Clicking
    // the option that is already checked also runs its handler and resets the location.
    connect(OptionImportPendrel, &QRadioButton::clicked, this, [this] { OptionImportPendrel_Click(); });
    connect(OptionImportCD, &QRadioButton::clicked, this, [this] { OptionImportCD_Click(); });
    connect(OptionImportFX, &QRadioButton::clicked, this, [this] { OptionImportFX_Click(); });
    connect(OptionImportKorvex, &QRadioButton::clicked, this, [this] { OptionImportKorvex_Click(); });
    connect(CommandBrowse, &QPushButton::clicked, this, [this] { CommandBrowse_Click(); });
    connect(CommandImport, &QPushButton::clicked, this, [this] { CommandImport_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });
    connect(CommandHelp, &QPushButton::clicked, this, [this] { CommandHelp_Click(); });
}

// Comma-delimited is the fallback when none of the other three is checked. A new source button
// needs its own test here, or it would be taken for a comma-delimited file.
ImportSource frmImport::source() const
{
    if (OptionImportPendrel->isChecked())
        return ImportSource::Pendrel;
    if (OptionImportFX->isChecked())
        return ImportSource::Fixturon;
    if (OptionImportKorvex->isChecked())
        return ImportSource::Korvex;
    return ImportSource::CommaDelimited;
}

// An empty combo box has index -1, which gives 0. Entry data that does not convert to a number
// gives 0 too.
int32_t frmImport::chosenType() const
{
    return ComboCategory->currentIndex() < 0 ? 0 : ComboCategory->currentData().toInt();
}

void frmImport::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [this](Steps& step) {
        step(10, [this] { OptionImportCD_Click(); });
        // The types are loaded before the first one is selected. If none were loaded, the index
        // stays at -1 and chosenType() reports 0.
        step(20, [this] {
            LoadRoofTypes(ComboCategory, true, false);
            ComboCategory->setCurrentIndex(0);
        });
    });
}

// Hiding the list does not clear its selection, so chosenType() still returns the selected type
// while the list is out of sight.
void frmImport::showTypes(bool visible)
{
    LabelType->setVisible(visible);
    ComboCategory->setVisible(visible);
}

void frmImport::OptionImportPendrel_Click()
{
    runProcedure(u"OptionImportPendrel_Click", kModule, [this](Steps& step) {
        step(10, [this] {
            TextFileLocation->setText(importStartLocation(ImportSource::Pendrel, QString()));
        });
        // This is the one source that hides the type list; the other three handlers show it again.
        step(20, [this] { showTypes(false); });
    });
}

void frmImport::OptionImportCD_Click()
{
    runProcedure(u"OptionImportCD_Click", kModule, [this](Steps& step) {
        step(10, [this] {
            TextFileLocation->setText(importStartLocation(ImportSource::CommaDelimited, QString()));
        });
        step(20, [this] { showTypes(true); });
    });
}

void frmImport::OptionImportFX_Click()
{
    runProcedure(u"OptionImportFX_Click", kModule, [this](Steps& step) {
        step(10, [this] {
            TextFileLocation->setText(importStartLocation(ImportSource::Fixturon, QString()));
        });
        step(20, [this] { showTypes(true); });
    });
}

void frmImport::OptionImportKorvex_Click()
{
    runProcedure(u"OptionImportKorvex_Click", kModule, [this](Steps& step) {
        step(10, [this] {
            // The text now in the box is passed along, where the other sources pass an empty
            // string. The start location for this source can therefore depend on what was entered
            // before.
            TextFileLocation->setText(
                importStartLocation(ImportSource::Korvex, TextFileLocation->text()));
        });
        step(20, [this] { showTypes(true); });
    });
}

void frmImport::CommandBrowse_Click()
{
    runProcedure(u"CommandBrowse_Click", kModule, [this](Steps& step) {
        FileChoice choice;
        step(10, [&] {
            choice.title = u"Browse for Files"_s;
            // The source's own filter follows All Files, so its first entry comes second in the
            // combined list.
            choice.filter = u"All Files (*.*)|*.*|"_s + importSourceFilter(source());
            choice.filterIndex = 2;
        });
        // The box may hold nothing, a folder or a file path. An empty box starts in the
        // application folder and an existing folder is used directly. Other text is treated as a
        // path, and ParseDir is asked for its "dir" part.
        step(20, [&] {
            const QString location = TextFileLocation->text().trimmed();
            if (location.isEmpty())
                choice.initialFolder = GetAppFolder(this);
            else if (DirExists(location))
                choice.initialFolder = location;
            else
                choice.initialFolder = ParseDir(location, u"dir"_s);
        });
        step(30, [] { DoEvents(); });
        bool chosen = false;
        step(40, [&] { chosen = prompts().openFile(choice); });
        // Cancel leaves the box as it was.
        if (!chosen)
            return;
        step(50, [&] { TextFileLocation->setText(choice.fileName); });
    });
}

// The guard pointer turns null if this window is destroyed while a nested modal window is running.
// It is tested before Tag is read, because Tag is a member. A return inside the lambda ends the
// remaining steps.
void frmImport::CommandImport_Click()
{
    const QPointer<frmImport> self(this);
    runProcedure(u"CommandImport_Click", kModule, [&](Steps& step) {
        bool exists = false;
        step(10, [&] { exists = FileExists(TextFileLocation->text()); });
        if (!exists) {
            step(20, [] {
                MsgBox(u"The file listed does not exist.  Please choose a valid file name."_s,
                       vbOKCancel, u"File Error"_s);
            });
            return;
        }
        const ImportSource chosen = source();
        if (chosen == ImportSource::CommaDelimited) {
            // Tag must hold the path before step 40, as the comma-delimited window reads it while
            // loading. It then overwrites Tag with its outcome.
            step(30, [&] { Tag = TextFileLocation->text(); });
            step(40, [&] {
                // An option that was never stored reads as 0, so the question appears until
                // someone ticks "Don't show this again".
                if (GetNOption(524, 0) == 0) {
                    // After showModal() the pointer may be stale, because Skip Help unloads the
                    // question itself. That is why the window is looked up again by name before
                    // being unloaded.
                    auto* question = Forms::findOrCreate<frmCSVHelp>(u"frmCSVHelp"_s);
                    question->showModal();
                    // Read Help leaves the question loaded for the comma-delimited
                    // window; once that has closed it has no more use.
                    if (Form* left = Forms::find(u"frmCSVHelp"_s))
                        Forms::unload(left);
                } else {
                    showCommaDelimitedImport();
                }
            });
            if (!self)
                return;
            // Two outcomes are handled here. After Cancel, Tag still holds the path, so neither
            // branch applies and control goes on to step 80.
            if (Tag == u"complete"_s) {
                step(50, [&] { Forms::unload(this); });
            } else if (Tag == u"error"_s) {
                step(60, [&] { unsetCursor(); });
                // Returning here skips afterImport, so this window stays open and another file can
                // be chosen.
                return;
            }
        } else {
            step(70, [&] {
                const auto reader = readers().find(chosen);
                // A source with no reader installed does nothing here, yet step 80 still follows.
                if (reader != readers().end()) {
                    // The reader is copied before it runs. If setImportReader replaced or removed
                    // the entry during the import, the function being executed would otherwise be
                    // destroyed under it.
                    const ImportReader run = reader->second;
                    run(*this);
                }
            });
        }
        step(80, [&] { afterImport(); });
    });
}

// Runs once the import itself is over. The helper windows are looked up by name because a run may
// never have created them, for instance when no duplicate turned up.
void frmImport::afterImport()
{
    runProcedure(u"afterImport", kModule, [this](Steps& step) {
        step(10, [this] {
            if (isVisible())
                hide();
        });
        // Unloading the warning drops its "Do this for every duplicate" tick, so the choice does
        // not carry over into the next import.
        step(20, [] {
            if (Form* warning = Forms::find(u"frmDuplicateWarning"_s))
                Forms::unload(warning);
        });
        step(30, [] {
            const auto unloadProgress = [] {
                if (Form* progress = Forms::find(u"frmImportProgress"_s))
                    Forms::unload(progress);
            };
            // Both branches deal with the address book before unloading the progress window. The
            // office edition reloads the listings in place; the other closes the book so that the
            // shared showAddressBook() call below opens it again.
            if (IsThisOfficeEdition()) {
                mainwindow::addressBookLoadListings();
                mainwindow::addressBookInitializePage();
                unloadProgress();
            } else {
                // A fresh load lists the households anew.
                mainwindow::closeAddressBook();
                unloadProgress();
            }
            mainwindow::showAddressBook();
        });
        step(40, [] { mainwindow::SetMenuOptions(u"Select"_s); });
    });
}

void frmImport::CommandCancel_Click()
{
    runProcedure(u"CommandCancel_Click", kModule, [this](Steps& step) {
        step(10, [this] { hide(); });
        step(20, [] { mainwindow::SetMenuOptions(u"Select"_s); });
        step(30, [] { mainwindow::showAddressBook(); });
        // The mode is set a second time so that it is "Select" whatever showing the address book
        // did to the menus.
        step(40, [] { mainwindow::SetMenuOptions(u"Select"_s); });
        // The unload comes last, since the earlier steps still use this window. It also leads to
        // Form_Unload, which sets up the address book page again.
        step(50, [this] { Forms::unload(this); });
    });
}

void frmImport::CommandHelp_Click()
{
    runProcedure(u"CommandHelp_Click", kModule,
                 [](Steps& step) { step(10, [] { ShowHelp(u"2550"_s); }); });
}

// The cancel argument is ignored, so this handler never refuses an unload. Both editions set up
// the page again, but the office edition must reload its listings first, or the page would be
// built from the old ones.
void frmImport::Form_Unload(bool& /*cancel*/)
{
    runProcedure(u"Form_Unload", kModule, [](Steps& step) {
        step(10, [] {
            if (IsThisOfficeEdition()) {
                mainwindow::addressBookLoadListings();
                mainwindow::addressBookInitializePage();
            } else {
                mainwindow::addressBookInitializePage();
            }
        });
    });
}

void frmImport::keyPressEvent(QKeyEvent* event)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // listed. Keys handled here return without reaching the base class.
    switch (event->key()) {
    case Qt::Key_Escape:
        CommandCancel_Click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CommandImport_Click();
        return;
    default:
        Form::keyPressEvent(event);
    }
}

} // namespace pendrel
