/*
 * Hosts the report viewer with its Preferences, Select and Close buttons and passes their clicks,
 * Escape and the viewer's search buttons on to handlers. The layout of a report happens outside
 * this class: RefreshOEReport starts a build, which drives the window through the
 * AddressReportView overrides such as viewReport, zoomViewer and makeVisible. Printing and printer
 * set-up work on Report, so they raise error 91 until a build has set it. Most handlers run as
 * numbered steps under runProcedure and keep in locals what one step leaves for the next.
 */
#include "reports/addressreports/frmaddressrpt.h"

#include "foundation/errors/steps.h"
#include "foundation/shellstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/errors/apperror.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "platform/report/crviewer.h"
#include "platform/report/reportdesign.h"
#include "platform/runtime/twips.h"
#include "reports/addressreports/reportprintersetup.h"
#include "reports/reportwindows.h"
#include "reports/viewerbuttonrow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr char16_t kModule[] = u"frmAddressRpt";

// Only the left edge differs between the buttons: a width of 1080 at 5520, 6720 and 7920 leaves a
// gap of 120 twips between neighbours.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption,
                    const QString& tip, int left)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    QFont font = formFont(8.25);
    b->setFont(font);
    QPalette palette = b->palette();
    palette.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    b->setPalette(palette);
    setGeometryTwips(b, left, 45, 1080, 375);
    return b;
}

// Divides the twips of an inch by the screen's logical dots per inch, so 1440 twips at 120 dpi
// give 12. Without a screen 96 dpi is assumed, and a dpi of zero or less gives TwipsPerPixel
// instead of a division by zero.
double screenTwipsPerPixelY(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? TwipsPerInch / dpi : TwipsPerPixel;
}

} // namespace

frmAddressRpt::frmAddressRpt() : Form(u"frmAddressRpt"_s)
{
    setWindowTitle(u"Address and Phone Report"_s);
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    CRViewer1 = new report::CRViewer(client);
    CRViewer1->setObjectName(u"CRViewer1"_s);
    setGeometryTwips(CRViewer1, 0, 0, 7365, 7485);
    cmdPreferences = button(client, u"cmdPreferences"_s, u"&Preferences"_s, u"Preferences"_s, 5520);
    cmdSelect = button(client, u"cmdSelect"_s, u"&Select"_s, u"Select From Database"_s, 6720);
    cmdClose = button(client, u"cmdClose"_s, u"&Close"_s, QString(), 7920);
    // Takes pointers to the viewer and the buttons, so they are made first. It must exist before a
    // resize or toolbarChanged reaches Form_Resize, which uses mButtonRow without a null check.
    mButtonRow = std::make_unique<ViewerButtonRow>(
        this, CRViewer1, QList<QPushButton*>{cmdPreferences, cmdSelect, cmdClose}, 0);
    connect(CRViewer1, &report::CRViewer::toolbarChanged, this, [this] { Form_Resize(); });
    setGeometryTwips(this, 1950, 615, 12330, 7860);

    connect(cmdPreferences, &QPushButton::clicked, this, [this] { cmdPreferences_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(CRViewer1, &report::CRViewer::SearchButtonClicked, this,
            [this] { CRViewer1_SearchButtonClicked(); });
    connect(CRViewer1, &report::CRViewer::SearchExpertButtonClicked, this,
            [this] { CRViewer1_SearchExpertButtonClicked(); });
}

frmAddressRpt::~frmAddressRpt() = default;

frmAddressRpt* frmAddressRpt::instance()
{
    return Forms::findOrCreate<frmAddressRpt>(u"frmAddressRpt"_s);
}

// Scales the design height of 375 twips by the ratio of the given twips per pixel to
// TwipsPerPixel: equal values give 375, a ratio of 0.8 gives 300.
int frmAddressRpt::buttonHeightTwips(double twipsPerPixelY)
{
    return roundTwips(twipsPerPixelY / TwipsPerPixel * 375);
}

void frmAddressRpt::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] {
            const int height = buttonHeightTwips(screenTwipsPerPixelY(this));
            // A fixed height holds against later layout; the lower bound of 1 keeps a button from
            // vanishing when the conversion rounds to 0 pixels.
            for (QPushButton* b : {cmdClose, cmdPreferences, cmdSelect})
                b->setFixedHeight(std::max(1, twipsToPixels(height)));
        });
        // Paired with the hiding in Form_Unload.
        step(20, [&] { mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, true); });
    });
}

void frmAddressRpt::Form_Unload(bool&)
{
    runProcedure(u"Form_Unload", kModule, [&](Steps& step) {
        step(10, [&] { mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, false); });
        // The viewer lets go of the report's rows, and of the database file
        // they are read from, as the window goes rather than when it is
        // deleted: at the program's end that is never.
        step(20, [&] { CRViewer1->setReportSource(nullptr); });
    });
}

void frmAddressRpt::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Form_Resize();
}

// Also runs on toolbarChanged, when the row may need a new place although the window kept its
// size.
void frmAddressRpt::Form_Resize()
{
    runProcedure(u"Form_Resize", kModule, [&](Steps& step) {
        step(10, [&] { mButtonRow->place(); });
    });
}

void frmAddressRpt::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button's clicked signal, so Escape and the mouse share one path, and a
        // disabled button ignores both.
        cmdClose->click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmAddressRpt::RefreshOEReport()
{
    // Form_Load has to run before a build uses the window, and a caller may ask for the report
    // before the window was ever loaded.
    if (!isFormLoaded())
        Forms::load(this);
    const WindowLoad loading(this);
    // The qualifier is needed: unqualified, the name would find this member function. The loading
    // object above lives until the build returns.
    pendrel::RefreshOEReport(*this, Report);
}

void frmAddressRpt::PrintReport()
{
    runProcedure(u"PrintReport", kModule, [&](Steps& step) {
        step(10, [&] {
            if (Report == nullptr)
                raiseError(91);
            Report->PrintOut(true);
        });
    });
}

// The chosen settings go to the letter-size designs, not just to the one shown, so the report is
// rebuilt to pick them up.
void frmAddressRpt::PrinterSetup()
{
    runProcedure(u"PrinterSetup", kModule, [&](Steps& step) {
        // Starts false, so the window is neither shown nor rebuilt when the paper size was refused
        // or the set-up did not reach its end.
        bool carried = false;
        step(10, [&] {
            if (Report == nullptr)
                raiseError(91);
            carried = carryPrinterSetup(*Report);
        });
        if (!carried)
            return;
        step(80, [&] { ReturnToAddressBook = false; });
        step(90, [&] { makeVisible(); });
        step(100, [&] { RefreshOEReport(); });
        // carryPrinterSetup turned the main window's busy pointer on before it returned true; it
        // is cleared here whatever the rebuild did with it.
        step(110, [&] {
            mainwindow::setBusyPointer(false);
            setBusy(false);
        });
    });
}

void frmAddressRpt::cmdClose_Click()
{
    runProcedure(u"cmdClose_Click", kModule, [&](Steps& step) {
        // A single blank matches none of the codes A, P, C and D that the planner build tests for.
        step(10, [&] { CurrentActivity = u" "_s; });
        step(20, [&] { mainwindow::HideForms(); });
        step(30, [&] { ReturnToAddressBook = true; });
        step(40, [&] { mainwindow::SetMenuOptions(u"Select"_s); });
    });
}

void frmAddressRpt::cmdPreferences_Click()
{
    runProcedure(u"cmdPreferences_Click", kModule, [&](Steps& step) {
        QString answer;
        step(10, [&] { answer = runReportPreferencesDialog(); });
        // The answer stays empty unless the dialog returned one, so anything but an exact "OK"
        // leaves the present report as it is.
        if (answer == u"OK")
            step(20, [&] { RefreshOEReport(); });
    });
}

void frmAddressRpt::cmdSelect_Click()
{
    runProcedure(u"cmdSelect_Click", kModule, [&](Steps& step) {
        QString answer;
        // The flag is shared with code outside this class: a true left from an earlier dialog
        // would block the rebuild below even after "OK".
        step(10, [&] { DialogCancelled = false; });
        step(20, [&] { answer = runReportSelectionDialog(); });
        if (answer == u"OK" && !DialogCancelled)
            step(30, [&] { RefreshOEReport(); });
    });
}

void frmAddressRpt::CRViewer1_SearchButtonClicked()
{
    runProcedure(u"CRViewer1_SearchButtonClicked", kModule,
                 [&](Steps& step) { step(10, [&] { CRViewer1->SearchForText(); }); });
}

// Runs the same text search as the ordinary search button, then turns the expert button off; this
// class does not turn it on again.
void frmAddressRpt::CRViewer1_SearchExpertButtonClicked()
{
    runProcedure(u"CRViewer1_SearchExpertButtonClicked", kModule, [&](Steps& step) {
        step(10, [&] { CRViewer1->SearchForText(); });
        step(20, [&] { CRViewer1->setEnableSearchExpertButton(false); });
    });
}

void frmAddressRpt::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

// Calls are not counted: one false ends any number of trues. Unsetting lets the parent's cursor
// show through again.
void frmAddressRpt::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmAddressRpt::zoomViewer(int percent)
{
    CRViewer1->Zoom(percent);
}

// Inside an MDI area the surrounding frame carries the window state, so the frame is maximized; a
// free-standing window adds the flag to its own state.
void frmAddressRpt::maximize()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

void frmAddressRpt::viewReport(report::ReportDesign& design)
{
    // The viewer lays out the first page at once and the rest on the event
    // loop, so the report shows before its last page is ready.
    CRViewer1->setReportSource(&design);
    // Needs the source set just before. The design must stay alive while the viewer shows it,
    // until another source or the nullptr of Form_Unload replaces it. DoEvents handles waiting
    // events, so user input can run before this returns.
    CRViewer1->ViewReport();
    DoEvents();
}

void frmAddressRpt::makeVisible()
{
    mainwindow::setChildVisible(this, true);
    // Covers the case where the main window's call did not bring the window up.
    if (!isVisible())
        show();
}

} // namespace pendrel
