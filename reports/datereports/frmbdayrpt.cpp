/*
 * Shows the birthday or reminder report in a viewer window and passes its rows on to labels and
 * envelopes. showDateReport sets CurrentActivity, gets the window and calls RefreshReport, which
 * detaches the design from the viewer, refills the work table through BuildRptBirthday, sets the
 * design up from the options and attaches it again. The label and envelope buttons choose a mode
 * and call DoEnvix, which reads its ids from that same table, so the table has to be built first.
 * CurrentActivity, ReportYear and ReportMonth are shared with code outside the window and steer
 * both paths.
 */
#include "reports/datereports/frmbdayrpt.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "foundation/help/help.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "platform/dao/statement.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "platform/report/crviewer.h"
#include "platform/report/rendercontext.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"
#include "reports/datereports/buildrptbirthday.h"
#include "reports/designs/datereportdesign.h"
#include "reports/margins.h"
#include "reports/reportdialogs.h"
#include "reports/reportfonts.h"
#include "reports/reportoptions.h"
#include "reports/viewerbuttonrow.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr char16_t kModule[] = u"frmBDayRpt";

// A number option as the window reads it: it counts only when it is exactly
// the number asked about.
bool optionIs(int number, int value)
{
    // The fallback of -1 equals none of the values asked about here (1 and 2), so an option
    // without a value counts as off.
    return GetNOption(number, -1) == value;
}

// The font slot follows CurrentActivity at the moment of the call: 7 for "B", 9 for any other
// activity, the blank one set on closing included.
int fontSlot()
{
    return CurrentActivity == u"B"_s ? 7 : 9;
}

} // namespace

frmBDayRpt::frmBDayRpt() : Form(u"frmBDayRpt"_s)
{
    setWindowTitle(u"Birthday and Important Date Report"_s);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The buttons are laid out for the 8 point dialog font.
    QFont dialogFont = formFont(8);
    central->setFont(dialogFont);

    CRViewer1 = new report::CRViewer(central);
    CRViewer1->setObjectName(u"CRViewer1"_s);
    setGeometryTwips(CRViewer1, 0, 120, 9045, 7725);

    // Each left edge is 1200 twips after the one before and a button is 1080 wide, which leaves a
    // gap of 120: Preferences ends at 5520 + 1080 = 6600 and Select starts at 6720.
    auto button = [&](const QString& name, const QString& caption, const QString& tip, int left) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        b->setStyleSheet(u"background-color: #C0C0C0;"_s);
        setGeometryTwips(b, left, 60, 1080, 375);
        // The buttons start at 60 twips and the viewer at 120, so they overlap; raising keeps the
        // buttons in front and clickable.
        b->raise();
        return b;
    };
    CommandPreferences = button(u"CommandPreferences"_s, u"&Preferences"_s, u"Preferences"_s, 5520);
    cmdSelect = button(u"cmdSelect"_s, u"&Select"_s, u"Select From Database"_s, 6720);
    cmdLabels = button(u"cmdLabels"_s, u"&Labels"_s, u"Print Labels"_s, 7920);
    cmdEnvelopes = button(u"cmdEnvelopes"_s, u"&Envelopes"_s, u"Print Envelopes"_s, 9120);
    cmdClose = button(u"cmdClose"_s, u"&Close"_s, QString(), 10320);

    connect(CommandPreferences, &QPushButton::clicked, this, [this] { CommandPreferences_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdLabels, &QPushButton::clicked, this, [this] { cmdLabels_Click(); });
    connect(cmdEnvelopes, &QPushButton::clicked, this, [this] { cmdEnvelopes_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    mButtonRow = std::make_unique<ViewerButtonRow>(
        this, CRViewer1,
        QList<QPushButton*>{CommandPreferences, cmdSelect, cmdLabels, cmdEnvelopes, cmdClose},
        twipsToPixels(120));
    // A change in the viewer's toolbar moves the row just as a resize does, so both events end in
    // the same place() call.
    connect(CRViewer1, &report::CRViewer::toolbarChanged, this, [this] { mButtonRow->place(); });

    move(twipsToPixels(60), twipsToPixels(450));
    resize(twipsToPixels(11910), twipsToPixels(8010));
}

// mReport is a member and is destroyed right after this body, while the viewer is a child widget
// that the base class deletes later. Without the detach the viewer would outlive the design it
// points to.
frmBDayRpt::~frmBDayRpt()
{
    // The viewer must let go of the design before the design goes.
    if (CRViewer1)
        CRViewer1->setReportSource(nullptr);
}

frmBDayRpt* frmBDayRpt::instance()
{
    return Forms::findOrCreate<frmBDayRpt>(u"frmBDayRpt"_s);
}

frmBDayRpt* frmBDayRpt::loaded()
{
    return dynamic_cast<frmBDayRpt*>(Forms::find(u"frmBDayRpt"_s));
}

void frmBDayRpt::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Runs once per load, not at each report opening. It reads CurrentActivity for the title, so the
// activity has to be set before the window is first asked for.
void frmBDayRpt::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] {
            // 25 pixels whatever the screen's scale.
            const int height = twipsToPixels(375);
            for (QPushButton* b : {cmdClose, cmdEnvelopes, cmdLabels, cmdSelect, CommandPreferences})
                b->resize(b->width(), height);
        });
        step(20, [&] {
            if (!mReport)
                mReport = makeBDayRpt();
        });
        step(30, [&] {
            ReportYear = int16_t(Now().date().year());
            // 0 stands for no particular month, so a freshly loaded window starts with the whole
            // year.
            ReportMonth = 0;
        });
        step(40, [&] {
            if (CurrentActivity == u"B"_s)
                setWindowTitle(IsThisOfficeEdition() ? u"Anniversary and Birthday Report"_s
                                                     : u"Birthday and Important Date Report"_s);
            else
                setWindowTitle(u"Reminder Report"_s);
        });
        step(50, [&] { mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, true); });
        step(60, [&] {
            // A local copy is needed because SelectAll takes its argument by reference and may
            // change it; the stored option keeps its value.
            int16_t kind = CInt(GetNOption(145, -1));
            SelectAll(kind);
        });
    });
}

void frmBDayRpt::SelectAll(int16_t& kind)
{
    runProcedure(u"SelectAll", kModule, [&](Steps& step) {
        // This writes through the reference, so the caller's variable becomes 0 as well. Form_Load
        // passes -1 when option 145 has no value, which then selects birthdays.
        if (kind < 0)
            kind = 0;
        QString roof;
        QString person;
        switch (kind) {
        case 0:
            roof = u" where Roof.Birthdate is not null"_s;
            person = u" where Person.BirthDate is not null"_s;
            break;
        case 1:
            roof = u" where Roof.Anniversary is not null"_s;
            person = u" where Person.Anniversary is not null"_s;
            break;
        default:
            roof = u" where Roof.Birthdate is not null or Roof.Anniversary is not null"_s;
            person = u" where Person.BirthDate is not null or Person.Anniversary is not null"_s;
            break;
        }
        step(10, [&] {
            // The update only sets flags: a household without a matching date keeps the flags it
            // had, and nothing is cleared. The same holds for the individuals in the next step.
            MainDatabase.execute(u"update Roof set RoofListed = -1, RoofSelected = -1"_s + roof);
        });
        step(20, [&] {
            MainDatabase.execute(u"update Person set PersonListed = -1, PersonSelected = -1"_s
                                 + person);
        });
    });
}

void frmBDayRpt::placeColumns()
{
    DateReportColumns shown;
    shown.dayOfWeek = optionIs(142, 1);
    // The type column is shown for option value 2, where birthdays and anniversaries stand in one
    // list and a row has to say which it is.
    shown.type = optionIs(145, 2);
    shown.year = optionIs(143, 1);
    shown.age = optionIs(144, 1);
    placeDateReportColumns(*mReport, shown);
}

// The order of the steps matters: the viewer is detached before the table and design change, the
// options are settled before the columns are placed, the margins are set before section widths are
// read, and the viewer gets the design last.
void frmBDayRpt::RefreshReport()
{
    const WindowLoad loading(this);
    runProcedure(u"RefreshReport", kModule, [&](Steps& step) {
        // However the rebuild ends, the toolbar and the pointer come back.
        const auto restore = qScopeGuard([&] {
            mainwindow::setToolbarEnabled(true);
            setBusy(false);
        });
        step(10, [&] {
            setBusy(true);
            mainwindow::setToolbarEnabled(false);
        });
        // keyPressEvent passes this topic to the help on F1, so it has to change along with the
        // report shown.
        step(20, [&] { HelpContextID = CurrentActivity == u"B"_s ? 2200 : 2198; });
        step(30, [&] {
            // The viewer lets go of the old rows before the table is refilled.
            CRViewer1->setReportSource(nullptr);
            DoEvents();
            DoEvents();
        });
        step(40, [&] { BuildRptBirthday(); });
        step(50, [&] { CRViewer1->Zoom(100); });
        step(60, [&] { setWindowState(windowState() | Qt::WindowMaximized); });
        step(70, [&] { LoadFont(fontSlot(), PictureFont); });
        step(80, [&] {
            // The first date report shows the optional columns; the kind of
            // dates stays what it was.
            if (GetNOption(142, -1) == -1) {
                // After this, option 142 has a value and the test above fails on later refreshes,
                // so a column the user switches off stays off. It has to come before placeColumns,
                // which reads all three options.
                SetNOption(142, 1);
                SetNOption(143, 1);
                SetNOption(144, 1);
            }
        });
        // Form_Load normally makes the design. This covers a missing one, because the reference
        // taken next needs an object to refer to.
        if (!mReport)
            step(85, [&] { mReport = makeBDayRpt(); });
        report::ReportDesign& design = *mReport;
        step(90, [&] { SuppressAll(&design, false); });
        step(100, [&] {
            // Margins are held in inches and the design takes twips, 1440 to the inch: 0.75 gives
            // 1080. Rounding keeps a product that falls just under a whole number from losing a
            // twip. The width is fitted last, once all four margins are known.
            design.setTopMargin(int(std::lround(GetMargin(TopMarginOption) * 1440)));
            design.setBottomMargin(int(std::lround(GetMargin(BottomMarginOption) * 1440)));
            design.setLeftMargin(int(std::lround(GetMargin(LeftMarginOption) * 1440)));
            design.setRightMargin(int(std::lround(GetMargin(RightMarginOption) * 1440)));
            fitDateReportWidth(design);
        });
        // The design is kept between refreshes, so a parameter still holds the value of the last
        // run. Clearing it first leaves one current value instead of adding a second.
        const auto parameter = [&](const QString& name) -> report::ParameterField& {
            report::ParameterField& field = design.ParameterFields().GetItemByName(name);
            field.ClearCurrentValueAndRange();
            return field;
        };
        step(110, [&] {
            const QString title = GetReportTitle();
            parameter(u"ReportTitle"_s).AddCurrentValue(title);
            design.setDocumentName(title);
        });
        step(111, [&] { parameter(u"ReportYear"_s).AddCurrentValue(qint16(ReportYear)); });
        step(112, [&] { parameter(u"ReportMonth"_s).AddCurrentValue(qint16(ReportMonth)); });
        step(113, [&] { parameter(u"AgeYearHeading"_s).AddCurrentValue(GetAgeYearHeading()); });
        step(114, [&] { parameter(u"OfficeEdition"_s).AddCurrentValue(IsThisOfficeEdition()); });
        step(115, [&] { selectDateReportRows(design); });
        step(130, [&] { design.object(u"fReportTitle"_s).setSuppress(false); });
        step(140, [&] {
            const int slot = fontSlot();
            const report::Sections& sections = design.Sections();
            const int sectionCount = sections.Count();
            // Sections and their objects are counted from 1, so both loops run up to and including
            // the count.
            for (int s = 1; s <= sectionCount; ++s) {
                const report::ReportObjects& objects = sections.Item(s).ReportObjects();
                const int objectCount = objects.Count();
                for (int o = 1; o <= objectCount; ++o) {
                    report::ReportObject& object = objects.Item(o);
                    if (object.Kind() == report::LineObject)
                        continue;
                    FontRecord font;
                    LoadFont(slot, font);
                    report::ReportFont& target = object.Font();
                    target.setName(font.name());
                    target.setSize(font.size());
                    target.setItalic(font.italic());
                    target.setUnderline(font.underline());
                    target.setStrikethrough(font.strikethrough());
                    target.setCharset(font.charset());
                    target.setWeight(font.weight());
                    // This comes after the setters, so that whatever it changes on the object is
                    // not overwritten by the plain font values.
                    TweakFontOE(object);
                    object.setConditionFormula(report::AfterFormat, u"Chr(9)"_s);
                }
            }
        });
        step(150, [&] {
            // The rows arrive in date order, so equal months and days stand together and only the
            // first of a run is printed: of three rows for 14 March, the second and third leave
            // these fields blank. A design without one of the fields is accepted.
            for (const QString& name : {u"fMonth"_s, u"fDay"_s})
                if (design.hasObject(name))
                    design.object(name).setConditionFormula(report::SuppressIfDuplicated,
                                                            u"True"_s);
        });
        step(160, [&] { placeColumns(); });
        step(170, [&] {
            // Footer fields need exactly 1 in their option; any other value, or none, hides them.
            design.object(u"fFooterDate"_s).setSuppress(!optionIs(100, 1));
            design.object(u"fFooterPage"_s).setSuppress(!optionIs(102, 1));
        });
        step(180, [&] {
            report::ReportObject& title = design.object(u"fReportTitle"_s);
            // The title takes the full width of the page header from the left edge. The width is
            // read again on each refresh because margins and paper can change between them.
            title.setWidth(design.section(u"sPageHeader"_s).Width());
            title.setSuppress(false);
            title.setLeft(0);
        });
        step(190, [&] {
            report::ReportObject& page = design.object(u"fFooterPage"_s);
            // Sets the page number against the right edge, 150 twips in: in a section 10800 wide,
            // a field of 1500 starts at 10800 - 1500 - 150 = 9150.
            page.setLeft(design.section(u"sPageFooter"_s).Width() - page.Width() - 150);
        });
        step(200, [&] {
            // The design has to read the file that BuildRptBirthday has just filled, so its tables
            // are pointed at the open options database before the viewer asks for rows.
            for (const auto& table : design.Database().Tables())
                table->setLocation(OptionsDatabase.path());
        });
        // The viewer shows the first page at once and lays out the rest on
        // the event loop, so the rebuild does not wait for the last page.
        step(210, [&] {
            CRViewer1->setReportSource(&design);
            CRViewer1->ViewReport();
        });
    });
}

void frmBDayRpt::PrintReport()
{
    runProcedure(u"PrintReport", kModule, [&](Steps& step) {
        step(10, [&] {
            if (mReport)
                mReport->PrintOut(true);
        });
    });
}

void frmBDayRpt::PrinterSetup()
{
    runProcedure(u"PrinterSetup", kModule, [&](Steps& step) {
        step(10, [&] {
            if (mReport)
                mReport->PrinterSetup(0);
        });
        // The refresh runs whatever the set-up dialog did, since the margins and widths have to be
        // worked out again for the paper now in force.
        step(20, [&] { RefreshReport(); });
    });
}

void frmBDayRpt::cmdSelect_Click()
{
    runProcedure(u"cmdSelect_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            setBusy(true);
            DoEvents();
        });
        step(20, [&] { DialogCancelled = false; });
        QString answer;
        step(30, [&] { answer = runReportSelect(GetReportTitle()); });
        // Anything but "OK", an empty answer included, counts as cancelled. The shared flag was
        // reset above, so a cancel left over from an earlier dialog has no effect here.
        if (answer != u"OK"_s)
            DialogCancelled = true;
        if (DialogCancelled) {
            // RefreshReport, which would restore the window's pointer, is not reached on this
            // path, so it is restored here.
            step(40, [&] { setBusy(false); });
            return;
        }
        step(50, [&] {
            mainwindow::setBusyPointer(true);
            RefreshReport();
            setBusy(false);
            mainwindow::setBusyPointer(false);
        });
    });
}

void frmBDayRpt::CommandPreferences_Click()
{
    runProcedure(u"CommandPreferences_Click", kModule, [&](Steps& step) {
        QString result;
        step(10, [&] { result = runReportPreferences(); });
        // The result starts empty, so the report is rebuilt only after a confirmed dialog;
        // otherwise the rows and layout on screen stay as they are.
        if (result == u"OK"_s)
            step(20, [&] { RefreshReport(); });
    });
}

// Closing hides the window and does not unload it, so the design, the year and the month are still
// there at the next opening.
void frmBDayRpt::cmdClose_Click()
{
    runProcedure(u"cmdClose_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            mainwindow::HideForms();
            mainwindow::setChildVisible(this, false);
        });
        step(20, [&] { CurrentActivity = u" "_s; });
        // Form_Unload reads this flag to decide whether to bring the address book back.
        step(30, [&] { ReturnToAddressBook = true; });
        step(40, [&] { mainwindow::SetMenuOptions(u"Select"_s); });
    });
}

void frmBDayRpt::Form_Unload(bool& /*cancel*/)
{
    runProcedure(u"Form_Unload", kModule, [&](Steps& step) {
        step(10, [&] {
            hide();
            DoEvents();
        });
        // Set by cmdClose_Click, for one. When the flag is off, the activity and the address book
        // are left alone.
        if (ReturnToAddressBook) {
            step(20, [&] {
                CurrentActivity = u" "_s;
                const QString book = IsThisOfficeEdition() ? u"AddressBookOE"_s : u"AddressBook"_s;
                // The address book goes by a different name in the office edition; if it is not
                // loaded, nothing is shown and the unload goes on.
                if (Form* window = Forms::find(book))
                    mainwindow::setChildVisible(window, true);
            });
        }
        step(30, [&] { mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, false); });
        // The viewer holds a plain pointer to the design, so it has to let go before the reset
        // destroys it.
        step(40, [&] {
            CRViewer1->setReportSource(nullptr);
            mReport.reset();
        });
    });
}

void frmBDayRpt::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    // The row is null until the constructor has made it, and a resize event may not count on it
    // before then.
    if (mButtonRow)
        mButtonRow->place();
}

void frmBDayRpt::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdEnvelopes_Click();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ShowHelp(QString::number(HelpContextID));
        return;
    }
    Form::keyPressEvent(event);
}

void frmBDayRpt::cmdLabels_Click()
{
    runProcedure(u"cmdLabels_Click", kModule, [&](Steps& step) {
        // The mode goes into the shared label run before DoEnvix, which hands that same run to
        // BuildLabelArray.
        step(10, [&] { labelRun().LabelMode = u"Labels"_s; });
        step(20, [&] { ReturnActivity = CurrentActivity; });
        step(30, [&] { DoEnvix(); });
    });
}

void frmBDayRpt::cmdEnvelopes_Click()
{
    runProcedure(u"cmdEnvelopes_Click", kModule, [&](Steps& step) {
        step(10, [&] { labelRun().LabelMode = u"Envelopes"_s; });
        // Keeps the activity the run was started from, as cmdLabels_Click does, before the label
        // code takes over.
        step(20, [&] { ReturnActivity = CurrentActivity; });
        step(30, [&] { DoEnvix(); });
    });
}

void frmBDayRpt::DoEnvix()
{
    runProcedure(u"DoEnvix", kModule, [&](Steps& step) {
        // However the run ends, the pointers come back.
        const auto restore = qScopeGuard([&] {
            mainwindow::setBusyPointer(false);
            setBusy(false);
        });
        step(10, [&] {
            mainwindow::setBusyPointer(true);
            setBusy(true);
            DoEvents();
        });
        LabelRun& run = labelRun();
        // The ids have to be in the run before the label array is built from it. They come from
        // the work table as last filled, so the labels match the report's latest build and its
        // month.
        step(20, [&] { run.LabelSourceIds = dateReportLabelIds(); });
        step(60, [&] { BuildLabelArray(run); });
        LabelPreviewLink* preview = labelPreviewLink();
        // With no preview installed the label array is still built, but nothing is opened.
        if (preview) {
            step(70, [&] { preview->loadPreview(); });
            step(75, [&] { preview->LoadEnvix(); });
        }
    });
}

QList<int32_t> dateReportLabelIds()
{
    const QString sql = dateReportRowsSql(u"RoofNumber, PersonNumber"_s, ReportMonth);
    QList<int32_t> ids;
    // A closed database is raised as an error, so that it cannot be mistaken for an empty list,
    // which means no rows.
    if (!OptionsDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    dao::Statement rows(*OptionsDatabase.connection(), sql, dao::SqlContext::Read);
    while (rows.step()) {
        // The placeholder is added with the first row only, so the list is either empty or at
        // least two long, and real ids start at index 1.
        if (ids.isEmpty())
            ids.append(0);
        const dao::Value roof = rows.value(0);
        const dao::Value person = rows.value(1);
        const qint64 roofNumber = roof.isNull() ? 0 : roof.toLongLong();
        const qint64 personNumber = person.isNull() ? 0 : person.toLongLong();
        // The sign tells the two kinds of record apart: RoofNumber 12 gives 12, and a Null
        // RoofNumber with PersonNumber 7 gives -7. A positive RoofNumber wins when both are
        // present.
        ids.append(roofNumber > 0 ? int32_t(roofNumber) : int32_t(-personNumber));
    }
    return ids;
}

void showDateReport(const QString& code)
{
    // The activity is set first because loading the window reads it for the title, and the refresh
    // reads it for the rows, font and help topic. The window is shown last, with the report
    // already rebuilt.
    CurrentActivity = code;
    frmBDayRpt* window = frmBDayRpt::instance();
    window->RefreshReport();
    mainwindow::setChildVisible(window, true);
}

} // namespace pendrel
