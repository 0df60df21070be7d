#pragma once

#include <QString>

namespace pendrel {

// The windows that own what is on screen: the label preview, the address
// report and the date report. The main window's print, set-up and help
// commands only decide which one to call.
class OutputWindows
{
public:
    virtual ~OutputWindows() = default;

    // Opens the label preview with the current labels (it becomes "M").
    virtual void openPreview() = 0;
    virtual void previewPrint() = 0;
    virtual void previewPrinterSetup() = 0;
    virtual void addressReportPrint() = 0;
    virtual void addressReportPrinterSetup() = 0;
    virtual void dateReportPrint() = 0;
    virtual void dateReportPrinterSetup() = 0;
    // The modal report-margins window.
    virtual void pageSetup() = 0;
};

// The windows the commands reach; the program's own while none is set.
OutputWindows& outputWindows();
// Replaces them (tests); nullptr restores the program's own. Not owned.
void setOutputWindows(OutputWindows* windows);

// Which window owns the output of an activity.
enum class OutputOwner { None, Preview, AddressReport, DateReport };

// How the main window treats one activity (a CurrentActivity code).
struct ActivityRoute
{
    OutputOwner print;          // None: "Nothing to Print"
    OutputOwner printerSetup;   // Preview in "L" opens the preview first
    OutputOwner pageSetup;      // the reports' margins window; the preview's printer set-up
    int helpTopic;              // Report Help; 0 does nothing
    int fontDialogSlot;         // Edit > Font stores here; 0 stores nothing
    int fontNameSlot;           // the font-name box
    int fontSizeSlot;           // the font-size box
    OutputOwner rebuild;        // what a font change rebuilds
};

// The route of an activity; codes it does not know get the address book's.
const ActivityRoute& routeOf(const QString& activity);

// The point size a text of the size box asks for: its leading number
// (blanks ignored) rounded half to even; 12 for none, 0 or less; at most 99.
int fontSizeFromText(const QString& text);

// The size box's text after a key release: "99" when its leading number is
// above 99, else unchanged.
QString typedFontSizeText(const QString& text);

} // namespace pendrel
