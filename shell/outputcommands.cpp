// File > Print, Printer Setup and Page Setup, and Help > Report Help: each
// hands the command to the window that owns what is on screen.

#include "shell/outputcommands.h"

#include "foundation/errors/steps.h"
#include "foundation/help/helphook.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/shellstate.h"
#include "labels/preview/frmenvix.h"
#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/datereports/frmpagesetup.h"
#include "shell/frmmdi.h"

#include <QRegularExpression>

#include <cfenv>
#include <cmath>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

// Each call fetches the window through instance() when the command runs, so no pointer to a window
// is held between commands.
class ProgramWindows : public OutputWindows
{
public:
    void openPreview() override { frmEnvix::instance()->LoadEnvix(); }
    void previewPrint() override { frmEnvix::instance()->PrintItNow(); }
    void previewPrinterSetup() override { frmEnvix::instance()->PrintSetup(); }
    void addressReportPrint() override { frmAddressRpt::instance()->PrintReport(); }
    void addressReportPrinterSetup() override { frmAddressRpt::instance()->PrinterSetup(); }
    void dateReportPrint() override { frmBDayRpt::instance()->PrintReport(); }
    void dateReportPrinterSetup() override { frmBDayRpt::instance()->PrinterSetup(); }
    void pageSetup() override { showPageSetup(); }
};

// Null means the program's own windows are used.
OutputWindows* gOutputWindows = nullptr;

using O = OutputOwner;

struct Route
{
    // A single character, so only one-letter activity codes can match a row.
    char16_t activity;
    ActivityRoute route;
};

// print, printer set-up, page set-up, help, font dialog / name / size slot,
// rebuilt view
const Route kRoutes[] = {
    {u'A', {O::AddressReport, O::AddressReport, O::AddressReport, 2190, 3, 3, 3, O::AddressReport}},
    {u'P', {O::AddressReport, O::AddressReport, O::AddressReport, 2195, 4, 4, 4, O::AddressReport}},
    {u'D', {O::AddressReport, O::AddressReport, O::AddressReport, 2197, 5, 5, 5, O::AddressReport}},
    {u'C', {O::AddressReport, O::AddressReport, O::AddressReport, 2199, 6, 6, 6, O::AddressReport}},
    {u'B', {O::DateReport, O::DateReport, O::DateReport, 2200, 7, 7, 7, O::DateReport}},
    {u'R', {O::DateReport, O::DateReport, O::DateReport, 2198, 9, 9, 9, O::DateReport}},
    {u'M', {O::Preview, O::Preview, O::Preview, 0, 2, 2, 2, O::Preview}},
    {u'L', {O::None, O::Preview, O::None, 0, 0, 2, 0, O::None}},
};
// The address book and anything else; its set-up menu item is off there.
const ActivityRoute kOther = {O::None, O::AddressReport, O::None, 0, 0, 0, 0, O::None};

// The number a text starts with, blanks ignored; 0 when it starts with none.
double leadingNumber(const QString& text)
{
    // Accepts an optional sign, digits with or without a fraction, a fraction without a leading
    // digit, and an exponent. With blanks removed first, "1 2.5pt" becomes "12.5pt" and gives
    // 12.5; "pt12" gives 0.
    static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"_s);
    QString compact = text;
    compact.remove(u' ').remove(u'\t');
    const QRegularExpressionMatch match = number.match(compact);
    if (!match.hasMatch())
        return 0;
    // A number too large for a double converts to infinity and counts as no number. "1e999"
    // therefore ends as size 12 in fontSizeFromText, not as 99.
    const double value = match.captured(0).toDouble();
    return std::isfinite(value) ? value : 0;
}

} // namespace

OutputWindows& outputWindows()
{
    // The program's own set is built on the first call and lives until the program ends. The
    // choice between it and a replacement is made anew on each call.
    static ProgramWindows program;
    return gOutputWindows ? *gOutputWindows : program;
}

void setOutputWindows(OutputWindows* windows)
{
    // Only the pointer is kept, so the object must outlive its use here and be reset with nullptr
    // before it is destroyed.
    gOutputWindows = windows;
}

const ActivityRoute& routeOf(const QString& activity)
{
    // The size test also protects at(0) from an empty text. The match is case-sensitive: "A" finds
    // the address report, "a" falls through to the address book's route.
    if (activity.size() == 1)
        for (const Route& r : kRoutes)
            if (r.activity == activity.at(0).unicode())
                return r.route;
    return kOther;
}

int fontSizeFromText(const QString& text)
{
    // The cut comes before the rounding, so a large value such as 1e20 never reaches the
    // conversion to int, where it would not fit.
    const double value = leadingNumber(text);
    // The size box offers nothing above 99; a larger text is cut to it.
    if (value > 99)
        return 99;
    // std::nearbyint follows the thread's current rounding mode, so that mode is set to
    // nearest-even for this one call and then restored. 10.5 becomes 10 and 11.5 becomes 12.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const int size = static_cast<int>(std::nearbyint(value));
    std::fesetround(saved);
    // Tested after rounding, so 0.5, which rounds to 0, also gives the default of 12.
    return size <= 0 ? 12 : size;
}

QString typedFontSizeText(const QString& text)
{
    // Anything up to 99 is returned exactly as typed, so an unfinished entry such as "12." is not
    // rewritten under the user's hands. "99.5" becomes "99".
    return leadingNumber(text) > 99 ? u"99"_s : text;
}

void frmMDI::mnuPrint_Click()
{
    runProcedure(u"mnuPrint_Click", u"frmMDI", [&](Steps& step) {
        if (step.test(10, [] { return Printers().isEmpty(); })) {
            step(20, [] {
                bool showAgain = false;
                MsgBox2(u"You do not have any printers set up on your computer.  Please install a "
                        "printer in Windows before trying to print."_s,
                        u"OK"_s, u"No Printers Installed"_s, 0, showAgain);
            });
            // Leaves before the printing step, so no report window is asked to print without a
            // printer.
            step.leave();
        }
        step(30, [] {
            OutputWindows& windows = outputWindows();
            // A label list ("L") has no print owner and gets the message, just like the address
            // book; labels print only once the preview has made the activity "M".
            switch (routeOf(CurrentActivity).print) {
            case OutputOwner::Preview:
                windows.previewPrint();
                break;
            case OutputOwner::AddressReport:
                windows.addressReportPrint();
                break;
            case OutputOwner::DateReport:
                windows.dateReportPrint();
                break;
            case OutputOwner::None:
                MsgBox(u"You must first display a report, labels or envelopes before printing"_s, vbOKOnly,
                       u"Nothing to Print"_s);
                break;
            }
        });
    });
}

void frmMDI::mnuPrinterSetup_Click()
{
    runProcedure(u"mnuPrinterSetup_Click", u"frmMDI", [&](Steps& step) {
        // Must be read before the preview opens, since CurrentActivity no longer says "L"
        // afterwards.
        const bool selection = CurrentActivity == u"L";
        if (selection)
            step(10, [] { outputWindows().openPreview(); });
        step(20, [&] {
            OutputWindows& windows = outputWindows();
            // The route of the activity the command began in: opening the
            // preview has moved it on to "M".
            switch (routeOf(selection ? u"L"_s : CurrentActivity).printerSetup) {
            case OutputOwner::Preview:
                windows.previewPrinterSetup();
                break;
            case OutputOwner::DateReport:
                windows.dateReportPrinterSetup();
                break;
            case OutputOwner::AddressReport:
            // No route names None for printer set-up; the address book's own route already names
            // the address report. The case sits here so that the switch covers every owner.
            case OutputOwner::None:
                windows.addressReportPrinterSetup();
                break;
            }
        });
    });
}

void frmMDI::mnuPageSetup_Click()
{
    runProcedure(u"mnuPageSetup_Click", u"frmMDI", [&](Steps& step) {
        step(10, [] {
            // The label list and the address book have no page set-up owner, so the command
            // quietly does nothing for them.
            switch (routeOf(CurrentActivity).pageSetup) {
            case OutputOwner::AddressReport:
            case OutputOwner::DateReport:
                outputWindows().pageSetup();
                break;
            case OutputOwner::Preview:
                // The labels' page is the stock's sheet: what there is to set
                // up is the printer's paper, orientation and source.
                outputWindows().previewPrinterSetup();
                break;
            case OutputOwner::None:
                break;
            }
        });
    });
}

void frmMDI::mnuReportHelp_Click()
{
    runProcedure(u"mnuReportHelp_Click", u"frmMDI", [&](Steps& step) {
        // Topic 0, as for the labels, their preview and the address book, runs no step at all.
        if (const int topic = routeOf(CurrentActivity).helpTopic; topic != 0)
            step(10, [&] { openHelpTopic(topic, this); });
    });
}

} // namespace pendrel
