#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pendrel {

// Button sets, icons and default buttons of the system message box; the
// values add up as the runtime's MsgBox style did.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// The button that closed a system message box.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// What the print dialog offers and the user chooses: the printer by name, the
// pages (1-based, both 0 for all) and the copies. For "Print to PDF" the file
// to write, shown as the caller proposes it; empty asks with the save dialog.
struct PrintChoice
{
    QString printerName;
    int fromPage = 0;
    int toPage = 0;
    int pageCount = 0;  // what the document has, for the dialog's range
    int copies = 1;
    QString outputFile;
};

// The printer set-up dialog's settings: the printer by name, the paper by
// its Windows number, the orientation (1 portrait, 2 landscape), the paper
// source, the duplex mode (1 simplex), the copies, the colour mode
// (1 monochrome, 2 colour) and the print quality (dots per inch, or -1 to -4).
struct PrinterSetupChoice
{
    QString printerName;
    int paperSize = 0;
    int orientation = 1;
    int paperSource = 0;
    int duplex = 1;
    int copies = 1;
    int colorMode = 2;
    int printQuality = 0;
};

// The dialog that opens or saves one file. `filter` is the runtime's filter
// text, description and pattern entries apart by "|" ("Backup (*.pnd)|*.pnd|
// All Files|*.*"); `filterIndex` is 1-based. On OK `fileName` holds the
// chosen path and `filterIndex` the entry chosen.
struct FileChoice
{
    QString title;
    QString filter;
    int filterIndex = 1;
    QString initialFolder;
    QString fileName;      // proposed: a bare name or a whole path
    QString defaultExt;    // without the dot; added to a name typed without one
    int helpContextId = 0;
    bool confirmOverwrite = false;  // the save dialog asks before replacing a file
    // Places that are no folders, offered beside them by their descriptions
    // (a CD writer); on OK `place` is the one chosen, "" when a folder was,
    // and the name part of `fileName` the name typed.
    QStringList places;
    QString place;
};

// The font dialog's choice. The size in points; the colour as a QColor
// (invalid: the dialog shows no colour).
struct FontChoice
{
    QString name;
    double size = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    QColor color;
};

// Every question the program asks goes through one service: the program's
// own box (MsgBox2), the system message box, the input box and the dialog
// that opens files. The program installs the
// window-showing service at start-up; tests install a scripted one.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // The program's own box: returns the caption of the button that closed
    // it; showAgain is in/out (see MsgBox2).
    virtual QString msgBox2(const QString& text, const QString& buttons, const QString& title,
                            int helpContextId, bool& showAgain) = 0;

    // The system message box: style is a sum of MsgBoxStyle values.
    virtual int msgBox(const QString& text, int style, const QString& title) = 0;

    // The system input box: the text typed, or "" when it was cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // The system dialog that opens one or more existing files, starting in
    // `folder`: the chosen paths in the dialog's order, none when cancelled.
    // `filters` are Qt name filters ("Image Files (*.jpg *.png)"), the one at
    // `chosenFilter` chosen first.
    virtual QStringList openFiles(const QString& title, const QString& folder,
                                  const QStringList& filters, int chosenFilter) = 0;

    // The open and save dialogs for one file: true on OK, with the choice in
    // `choice`; false (unchanged) when cancelled, which callers tell apart
    // as the runtime's cancel error. A service that cannot ask cancels.
    virtual bool openFile(FileChoice& /*choice*/) { return false; }
    virtual bool saveFile(FileChoice& /*choice*/) { return false; }

    // The font dialog: true on OK with the font in `choice`, false
    // (unchanged) when cancelled.
    virtual bool chooseFont(FontChoice& /*choice*/) { return false; }

    // The colour dialog starting from `color`: true on OK with the colour
    // chosen, false (unchanged) when cancelled.
    virtual bool chooseColor(QColor& /*color*/) { return false; }

    // The print dialog: true when the user chose to print, with the choice
    // in `choice`; false (choice unchanged) when cancelled. A service that
    // cannot ask cancels.
    virtual bool printDialog(PrintChoice& /*choice*/) { return false; }

    // The printer set-up dialog: true on OK with the settings in `choice`;
    // false (unchanged) when cancelled.
    virtual bool printerSetup(PrinterSetupChoice& /*choice*/) { return false; }
};

// What the program asks through: every question goes to the installed
// service, with the asking hook run around it.
Prompts& prompts();

// The installed service itself; a plain Qt implementation until one is
// installed.
Prompts& installedPrompts();

// Installs a service and returns the one it replaces.
std::unique_ptr<Prompts> installPrompts(std::unique_ptr<Prompts> service);

// Runs around every question asked through prompts(): with true before the
// question shows and with false once it is answered, once for questions
// asked inside one another. A window that stays above the others (the
// start-up's splash) gets out of the question's way with it. An empty hook
// removes it. Returns the hook it replaces, for a hook that runs that one
// too and puts it back when it is done.
using AskingHook = std::function<void(bool asking)>;
AskingHook setAskingHook(AskingHook hook);

// The runtime's filter text as Qt name filters, one per entry
// ("Backup (*.pnd)|*.pnd" gives "Backup (*.pnd)"): the description without
// a pattern list of its own, then the entry's patterns in brackets.
QStringList qtNameFilters(const QString& filterText);

// The system message box through the installed service.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());

// The system input box through the installed service: "" when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());

} // namespace pendrel
