/*
 * Builds the address report for the current activity in numbered steps, from cleaning the
 * household names to showing the finished design. RefreshOEReport picks the kind's settings, hands
 * planner pages to another build, and otherwise chooses a design by paper, orientation and column
 * count. It then points the design at the databases, formats its sections, decides what is shown
 * and passes the results on as formula text and parameters. The order matters: formatSections
 * shows the objects it formats, applyReportContent then hides what the kind and edition leave out,
 * and the values it fills must be complete before globalsFormula writes them.
 */
#include "reports/addressreports/addressreportbuild.h"
#include "reports/addressreports/plannerreportbuild.h"
#include "reports/addressreports/designsteps.h"

#include "data/datastate.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/dao/statement.h"
#include "platform/forms/forms.h"
#include "platform/printer/goneprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/reportdesign.h"
#include "platform/runtime/numbers.h"
#include "reports/designs/addressdesigns.h"
#include "reports/designs/designinstances.h"
#include "reports/margins.h"
#include "reports/reportfonts.h"
#include "reports/reportoptions.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

using report::ReportDesign;
using report::ReportObject;

// Whether a number option, rounded to a whole number, is 1.
bool isOnRounded(int option)
{
    // Rounding makes this wider than isOn, which wants exactly 1: a stored 0.6 is on here and off
    // there.
    return roundHalfEven(GetNOption(option, -1)) == 1;
}

// Suppressing is the only change made; an object hidden here keeps its place, width and font.
void hide(const ReportDesign& design, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        design.object(QString::fromLatin1(name)).setSuppress(true);
}

// The phone column layout over the details section's width.
void layPhoneColumns(const ReportDesign& design, bool alignRight)
{
    // The fractions are kept; the page is drawn in whole twips.
    const double w = design.section(u"Section4"_s).Width();
    // The names take 60 percent and the phones 39, which leaves a gap of 1 percent. With w = 10000
    // the names end at 6000 and the phone column runs from 6100 to 10000.
    const double wide = 0.6 * w;
    const double column = 0.39 * w;
    // The width goes first, because the left edge is worked out from it so that the column ends at
    // the section's right edge.
    auto columnAt = [&](const char* name) {
        ReportObject& object = design.object(QString::fromLatin1(name));
        object.setWidth(column);
        object.setLeft(w - object.WidthExact());
    };
    // Ends the object at the same line as the household names, however far it is indented: with
    // wide = 6000 and a left of 300 it becomes 5700 wide.
    auto individualWidth = [&](const char* name) {
        ReportObject& object = design.object(QString::fromLatin1(name));
        object.setWidth(wide - object.LeftExact());
    };
    if (alignRight) {
        design.object(u"fFirstPhoneNumber"_s).setLeft(0);
        design.object(u"fRemainingPhoneNumbers"_s).setLeft(0);
        design.object(u"fPersonFirstPhone"_s).setHorAlignment(3);
        design.object(u"fPersonRemainingPhone"_s).setHorAlignment(3);
    }
    design.object(u"fTitleAndName"_s).setWidth(wide);
    design.object(u"fFirstPhoneNumber"_s).setLeft(0);
    design.object(u"fRemainingPhoneNumbers"_s).setLeft(0);
    columnAt("fFirstPhoneNumber");
    design.object(u"fldCompanyJobTitleAddressCountry"_s).setWidth(wide);
    columnAt("fRemainingPhoneNumbers");
    design.object(u"fPersonFirstPhone"_s).setLeft(0);
    design.object(u"fPersonRemainingPhone"_s).setLeft(0);
    individualWidth("fldPersonTitleAndName");
    columnAt("fPersonFirstPhone");
    individualWidth("fldPersonJobTitle");
    columnAt("fPersonRemainingPhone");
}

// Shows each object when its option is on and appends its letter.
void phoneLetters(const ReportDesign& design,
                  std::initializer_list<std::tuple<const char*, int, char16_t>> phones, QString& flags)
{
    // Letters are appended in the order of the list, not of the option numbers: with only options
    // 15 and 22 on, the household list gives "HW". The text is added to, so the caller must empty
    // `flags` first.
    for (const auto& [name, option, letter] : phones) {
        const bool on = isOn(option);
        setShown(design, QString::fromLatin1(name), on);
        if (on)
            flags += QChar(letter);
    }
}

// Stores the four names of households that hold Null in them as empty texts.
// The book is gone through a piece at a time by key, each piece its own
// short write, and only where there is something to write: one statement
// over the whole book would hold the shared file against every other user's
// save for as long as it takes.
void clearNullNames()
{
    constexpr qint64 kPieceRows = 2000;
    // Used in two ways: as the filter of the updates, and inside max() below, where the condition
    // counts as 1 or 0 for a row.
    const QString nulls =
        u"(title is null or firstname is null or middlename is null or lastname is null)"_s;
    const QString update =
        u"update roof set title = coalesce(title, ''), firstname = coalesce(firstname, ''),"
        " middlename = coalesce(middlename, ''), lastname = coalesce(lastname, '') where "_s
        + nulls;
    // A household without a key is beyond the pieces; there are none or few.
    MainDatabase.execute(update + u" and RoofNumber is null"_s);
    // Starts at the lowest possible number so that negative keys are covered as well.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        qint64 last = 0;
        bool found = false;
        {
            // The inner select takes the next rows in key order; the outer one gives the last key
            // of the piece and whether one of its rows holds a Null. The names are therefore
            // tested without a write.
            dao::Statement piece(*MainDatabase.connection(),
                                 u"select max(RoofNumber), max("_s + nulls
                                     + u") from (select RoofNumber, title, firstname, middlename,"
                                       " lastname from Roof where RoofNumber > ?1"
                                       " order by RoofNumber limit ?2)"_s,
                                 dao::SqlContext::Read, {after, kPieceRows});
            // max() over no rows still yields one row, holding Null, and that marks the end of the
            // book. With keys 1 to 4500 the pieces end at 2000, 4000 and 4500, and the fourth read
            // returns.
            if (!piece.step() || piece.value(0).isNull())
                return;
            last = piece.value(0).toLongLong();
            found = piece.value(1).toLongLong() != 0;
        }
        // The block above has ended by now, so the reading statement is destroyed before the write
        // starts. The range is open below and closed above, matching the piece just read.
        if (found)
            MainDatabase.execute(update + u" and RoofNumber > ?1 and RoofNumber <= ?2"_s,
                                 {after, last});
        // The next piece begins after this key. Each piece has a higher last key than the one
        // before, so the loop comes to an end.
        after = last;
    }
}

// Household captions come from options 500 to 504 and person captions from 510 to 514. Both lists
// must already hold five entries, as they are assigned by index; AddressReportValues creates them
// that way. Only kinds "D" and "C" read them.
void readCaptions(AddressReportValues& values)
{
    for (int i = 0; i < 5; ++i) {
        values.roofCaptions[i] = GetSOption(500 + i);
        values.personCaptions[i] = GetSOption(510 + i);
    }
}

} // namespace

// The braces follow the field order of AddressReportKind: "P" gives font slot 4, help topic 2195,
// column option 61, planner option 54 and phones in a column. The match is exact, so a lower-case
// code gets the empty kind, which RefreshOEReport treats as one column on the standard page.
AddressReportKind addressReportKind(const QString& activity)
{
    if (activity == u"A")
        return {3, 2190, 60, 52, false};
    if (activity == u"P")
        return {4, 2195, 61, 54, true};
    if (activity == u"C")
        return {6, 2199, 63, 53, false};
    if (activity == u"D")
        return {5, 2197, 62, 55, false};
    return {};
}

// Goes through the sections once. Lines, page header and footer objects, the address type
// subreport and the remaining objects are each laid out by their own rule. Objects are shown here
// without regard to the options, so this must run before applyReportContent and the option steps
// that hide them again.
void formatSections(ReportDesign& design, int fontSlot)
{
    // Looks the three objects up in the whole design rather than in the section at hand, so the
    // row can be laid out once all the section's objects are done.
    auto footerRow = [&] {
        ReportObject& date = design.object(u"fldPrintDate"_s);
        ReportObject& names = design.object(u"fldLast"_s);
        ReportObject& pages = design.object(u"fldPageNofM"_s);
        return std::tuple<ReportObject&, ReportObject&, ReportObject&>(date, names, pages);
    };
    // Sections and their objects are counted from 1, so both loops include Count().
    for (int s = 1; s <= design.Sections().Count(); ++s) {
        report::Section& section = design.Sections().Item(s);
        const int w = section.Width();
        const bool pageBand = section.Kind() == report::PageHeader || section.Kind() == report::PageFooter;
        for (int o = 1; o <= section.ReportObjects().Count(); ++o) {
            ReportObject& object = section.ReportObjects().Item(o);
            if (object.Kind() == report::LineObject) {
                // Gives the line the same inset on both sides: in a section 10000 wide, a line
                // starting at 200 ends at 9800. Lines take no font, and whether they are shown is
                // not changed here.
                object.setRight(w - object.Left());
                continue;
            }
            if (pageBand) {
                // The title leaves room for the letter index at the right and as much at the left,
                // so that it stays centred. With w = 10000 and an index 800 wide, the title is
                // 8400 wide and starts at 800.
                if (object.Name() == u"fldReportTitle") {
                    object.setWidth(w - 2 * design.object(u"fAlphaIndex1"_s).Width());
                    object.setLeft(int(roundHalfEven((w - object.Width()) / 2.0)));
                }
                // Stands at the right edge, in the room the title leaves free. This name is
                // compared without regard to case.
                if (object.Name().toLower() == u"falphaindex1")
                    object.setLeft(w - object.Width());
                object.setSuppress(false);
                giveFont(object, fontSlot);
                TweakFontOE(object);
                afterFormatFormula(object);
                continue;
            }
            // The subreport object itself gets no font and is not shown here. The font, the width
            // and the showing go to the first object of the subreport's own section, with the
            // width measured against the outer section.
            if (object.Kind() == report::SubreportObject && object.Name() == u"subAddressTypes") {
                ReportObject& first = design.OpenSubreport(u"subAddressTypes"_s)
                                          .section(u"subAddressTypes_Section5"_s)
                                          .ReportObjects()
                                          .Item(1);
                giveFont(first, fontSlot);
                TweakFontOE(first);
                first.setWidth(w - first.Left());
                first.setSuppress(false);
                continue;
            }
            giveFont(object, fontSlot);
            TweakFontOE(object);
            // An object starting beyond the section would get a negative width below. With w =
            // 5000 a left of 6000 becomes 4500, and the object ends up 500 wide.
            if (object.Left() > w)
                object.setLeft(w - 500);
            object.setWidth(w - object.Left());
            object.setSuppress(false);
            afterFormatFormula(object);
        }
        // Date and page number get equal widths at the two edges, and the names fill the middle.
        // With w = 10000 the widths are 1740, 6520 and 1740, and the left edges 0, 1740 and 8260.
        if (pageBand) {
            auto [date, names, pages] = footerRow();
            date.setWidth(1740);
            pages.setWidth(date.Width());
            names.setWidth(w - 2 * date.Width());
            date.setLeft(0);
            names.setLeft(date.Width());
            pages.setLeft(names.Left() + names.Width());
        }
    }
}

// Expects a design that formatSections has just shown, since several branches only hide. The kind
// is settled first and the edition last. An activity other than the four passes through with only
// the common and the edition objects hidden, and `values` stays as it came in.
void applyReportContent(ReportDesign& design, AddressReportValues& values)
{
    hide(design, {"fldFirst", "fldChangePerson"});
    const QString kind = CurrentActivity;
    if (kind == u"A") {
        // This kind prints little, so it starts from everything suppressed and shows its few
        // objects again. That also covers the title and footer objects, which RefreshOEReport
        // decides on afterwards.
        SuppressAll(&design, true);
        setShown(design, u"fTitleAndName"_s, true);
        setShown(design, u"fldCompanyJobTitleAddressCountry"_s, true);
        values.ShowCountry = isOnRounded(28);
        values.ShowAddress = true;
        values.ShowCompany = true;
        // One option rules all six phone objects here, whereas kind "C" has an option for each.
        const bool phones = isOnRounded(10);
        for (const char* name : {"fldPhone", "fldCell", "fldFax", "fldOffice", "fldPager", "fldOther"})
            setShown(design, QString::fromLatin1(name), phones);
    } else if (kind == u"P") {
        // The separate phone objects go because this kind prints phones in the column that
        // layPhoneColumns sets up. `PhoneReport` is not set here: it is already true from
        // addressReportKind.
        hide(design, {"fldPhone", "fldCell", "fldFax", "fldOffice", "fldPager", "fldOther",
                      "fldEmail", "fldEmail2", "fldWebsite", "fldImportantDate", "fldBirthday",
                      "fldNotes", "fldPersonTitleAndName", "fldPersonNotes", "fPersonFirstPhone",
                      "fPersonRemainingPhone", "fldPersonWork", "fldPersonWorkPhone",
                      "fldAddressTypeTitle", "subAddressTypes"});
        values.ShowCompany = isOnRounded(80);
        layPhoneColumns(design, false);
        values.ShowAddress = isOn(9);
        // The country has no option of its own in this kind; it appears exactly when the address
        // does.
        values.ShowCountry = values.ShowAddress;
        hide(design, {"fldCustom1", "fldCustom2", "fldCustom3", "fldCustom4", "fldCustom5",
                      "fldPersonPhone", "fldPersonCell", "fldPersonFax", "fldPersonOffice",
                      "fldPersonPager", "fldPersonOther", "fldPersonDOB", "fldPersonAnniversary",
                      "fldPersonEmail", "fldPersonEmail2", "fldPersonWebsite", "fldPersonCustom1",
                      "fldPersonCustom2", "fldPersonCustom3", "fldPersonCustom4", "fldPersonCustom5",
                      "fldPersonJobTitle"});
    } else if (kind == u"D") {
        // The directory of objects is left as formatSections showed it, and only the notes depend
        // on an option. The subreport must be shown by name, because formatSections passes over
        // it.
        const bool notes = isOn(11);
        setShown(design, u"fldNotes"_s, notes);
        setShown(design, u"fldPersonNotes"_s, notes);
        setShown(design, u"fldAddressTypeTitle"_s, true);
        setShown(design, u"subAddressTypes"_s, true);
        values.ShowAddress = values.ShowCountry = values.ShowCompany = true;
        readCaptions(values);
    } else if (kind == u"C") {
        // Both texts start out as "HCWFPO", and phoneLetters appends. Without emptying them,
        // letters of phones that are switched off would remain. The other kinds keep all six
        // letters.
        values.RoofPhoneFlags.clear();
        values.PersonPhoneFlags.clear();
        setShown(design, u"fTitleAndName"_s, isOn(13));
        values.ShowCompany = isOn(35);
        values.ShowAddress = isOn(14);
        values.ShowCountry = isOn(27);
        // Replaces the false that addressReportKind gives for "C": here option 12 decides whether
        // phones stand in a column.
        values.PhoneReport = isOn(12);
        const bool types = isOn(47);
        setShown(design, u"fldAddressTypeTitle"_s, types);
        setShown(design, u"subAddressTypes"_s, types);
        phoneLetters(design,
                     {{"fldPhone", 15, u'H'}, {"fldCell", 16, u'C'}, {"fldFax", 17, u'F'},
                      {"fldOffice", 22, u'W'}, {"fldPager", 31, u'P'}, {"fldOther", 33, u'O'}},
                     values.RoofPhoneFlags);
        // Must follow phoneLetters, which shows the objects by their options and collects the
        // letters. Hidden earlier, they would be shown again; now the letters are kept for the
        // phone column while the separate objects are gone.
        if (values.PhoneReport) {
            hide(design, {"fldPhone", "fldCell", "fldFax", "fldOffice", "fldPager", "fldOther"});
            layPhoneColumns(design, true);
        }
        // Option 18 rules both household e-mail objects at once, as option 25 does for the two of
        // a person below.
        shownByOption(design, {{"fldImportantDate", 19}, {"fldBirthday", 42}, {"fldEmail", 18},
                               {"fldEmail2", 18}, {"fldWebsite", 32}, {"fldCustom1", 83},
                               {"fldCustom2", 84}, {"fldCustom3", 85}, {"fldCustom4", 86},
                               {"fldCustom5", 87}, {"fldNotes", 20}, {"fldPersonTitleAndName", 21}});
        phoneLetters(design,
                     {{"fldPersonPhone", 45, u'H'}, {"fldPersonCell", 39, u'C'},
                      {"fldPersonFax", 40, u'F'}, {"fldPersonOffice", 23, u'W'},
                      {"fldPersonPager", 41, u'P'}, {"fldPersonOther", 43, u'O'}},
                     values.PersonPhoneFlags);
        // Option 23 rules the work phone here as well as the office phone above. The office
        // edition hides both work objects at the end, so their options are not asked for there.
        if (!IsThisOfficeEdition())
            shownByOption(design, {{"fldPersonWork", 37}, {"fldPersonWorkPhone", 23}});
        // The same order as for the households: first collect the letters, then hide the separate
        // phone objects.
        if (values.PhoneReport)
            hide(design, {"fldPersonPhone", "fldPersonCell", "fldPersonFax", "fldPersonOffice",
                          "fldPersonPager", "fldPersonOther"});
        shownByOption(design, {{"fldPersonEmail", 25}, {"fldPersonEmail2", 25},
                               {"fldPersonWebsite", 46}, {"fldPersonDOB", 24},
                               {"fldPersonAnniversary", 44}, {"fldPersonCustom1", 88},
                               {"fldPersonCustom2", 89}, {"fldPersonCustom3", 90},
                               {"fldPersonCustom4", 91}, {"fldPersonCustom5", 92},
                               {"fldPersonNotes", 26}});
        readCaptions(values);
    }
    // Comes last so that the edition wins over the options. Outside the office edition, the five
    // household custom objects stay hidden even with options 83 to 87 on.
    if (IsThisOfficeEdition())
        hide(design, {"fldPersonWorkPhone", "fldPersonWork"});
    else
        hide(design, {"fPersonFirstPhone", "fPersonRemainingPhone", "fldPersonOffice", "fldCustom1",
                      "fldCustom2", "fldCustom3", "fldCustom4", "fldCustom5"});
}

// Declares the globals first and assigns them after, one statement to a line. The closing `formula
// = ""` gives the formula an empty result, so the field carrying it prints nothing itself. Title
// and name settings are read from the options at this moment; the rest comes from `values`, which
// applyReportContent must have filled by then.
QString globalsFormula(const AddressReportValues& values)
{
    // Puts a text between the quotes of a string literal in the formula: HW becomes "HW".
    const auto quoted = [](const QString& text) { return u"\""_s + text + u"\""_s; };
    const QStringList lines = {
        u"global ShowCountry as boolean"_s,
        u"global RptTitle as string"_s,
        u"global LastNameFirst as boolean"_s,
        u"global ShowTitle as boolean"_s,
        u"global ShowJobTitle as boolean"_s,
        u"global ShowPersonTitle as boolean"_s,
        u"global ShowPersonJobTitle as boolean"_s,
        u"global ShowAddress as boolean"_s,
        u"global ShowCompany as boolean"_s,
        u"global PhoneReport As Boolean"_s,
        u"global RoofPhoneFlags As String "_s,
        u"global PersonPhoneFlags as String "_s,
        u"RptTitle = "_s + quoted(GetReportTitle()),
        u"ShowCountry = "_s + TFString(values.ShowCountry),
        u"ShowTitle = "_s + TFString(GetTitleValue()),
        u"ShowJobTitle = "_s + TFString(GetJobTitleValue()),
        u"ShowPersonTitle = "_s + TFString(GetPersonTitleValue()),
        u"ShowPersonJobTitle = "_s + TFString(GetPersonJobTitleValue()),
        u"LastNameFirst = "_s + TFString(GetLastNameFirstValue()),
        u"ShowAddress = "_s + TFString(values.ShowAddress),
        u"ShowCompany = "_s + TFString(values.ShowCompany),
        u"PhoneReport = "_s + TFString(values.PhoneReport),
        u"RoofPhoneFlags = "_s + quoted(values.RoofPhoneFlags),
        u"PersonPhoneFlags = "_s + quoted(values.PersonPhoneFlags),
        u"formula = \"\""_s,
    };
    return lines.join(u"\r\n"_s);
}

// The variables declared at the top are shared by the steps, which capture them by reference: the
// kind sets the columns, the columns choose the design, and the content step fills what the
// formula and the captions use.
void RefreshOEReport(AddressReportView& view, ReportDesign*& Report)
{
    // Whatever way the build ends, the main window is usable again.
    const auto restore = qScopeGuard([&] {
        // The toolbar is enabled again only here. The pointers are also put back by step 260, but
        // the planner's return or an early leave never gets that far.
        mainwindow::setBusyPointer(false);
        view.setBusy(false);
        mainwindow::setToolbarEnabled(true);
    });
    runProcedure(u"RefreshOEReport", u"frmAddressRpt", [&](Steps& step) {
        AddressReportValues values;
        AddressReportKind kind;
        int columns = 1;
        int plannerPage = 0;
        // The report is laid out on the current printer's paper: a printer
        // that went away is told of once and the one in its place is used.
        step(5, [] { printerToOffer(); });
        step(10, [&] { mainwindow::setToolbarEnabled(false); });
        step(20, [&] { values = AddressReportValues(); });
        // One pass over the households for the four names: the book is read
        // once, not once per name.
        step(30, [&] { clearNullNames(); });
        step(40, [&] {
            kind = addressReportKind(CurrentActivity);
            if (kind.helpTopic)
                view.setHelpTopic(kind.helpTopic);
            // A kind without a column option gets one column, and one without a planner option the
            // standard page. Stored numbers are rounded half to even, so 2.5 columns become 2.
            columns = kind.columnOption ? int(roundHalfEven(GetNOption(kind.columnOption, -1))) : 1;
            plannerPage = kind.plannerOption ? int(roundHalfEven(GetNOption(kind.plannerOption, -1))) : 0;
            values.PhoneReport = kind.phoneReport;
        });
        // A count the dialog never stores (above 3) still finds a design.
        step(50, [&] {
            // Zero and negative counts become 1 and a count of 5 becomes 3. A negative planner
            // page becomes 0, the standard page.
            columns = std::clamp(columns, 1, 3);
            plannerPage = std::max(plannerPage, 0);
        });
        // The planner build takes over completely. The return leaves only this procedure body, and
        // the guard above still restores the toolbar and the pointers.
        if (plannerPage > 0) {
            step(60, [&] { DoDayTimerReportOE(view, Report, plannerPage); });
            return;
        }
        step(70, [&] {
            // Cleared first so that a failure further down in this step does not leave the design
            // of an earlier build in place.
            Report = nullptr;
            Printer& current = printer();
            const QString name = addressDesignName(current.PaperSize(), current.Orientation(), columns);
            // The designs are registered on the first request for a name that is not known yet.
            if (!report::DesignRegistry::instance().contains(name))
                registerAddressDesigns();
            Report = &designInstance(name);
        });
        // Nothing below may run without a design, as the next line dereferences the pointer.
        if (Report == nullptr)
            step.leave();
        ReportDesign& design = *Report;
        step(80, [&] {
            auto& tables = design.Database().Tables();
            // All locations are emptied before the four known ones are set, so no table keeps a
            // path stored in the design. Tables 1 to 3 read the main database and table 4 the
            // options database.
            for (int t = 1; t <= tables.Count(); ++t)
                tables.Item(t).setLocation(QString());
            for (int t = 1; t <= 3; ++t)
                tables.Item(t).setLocation(MainDatabasePath);
            tables.Item(4).setLocation(OptionsDatabase.path());
        });
        step(90, [&] {
            // The subreport has a table list of its own, which the step before does not reach.
            auto& tables = design.OpenSubreport(u"subAddressTypes"_s).Database().Tables();
            tables.Item(1).setLocation(MainDatabasePath);
            tables.Item(2).setLocation(MainDatabasePath);
        });
        step(100, [&] {
            // Has to wait until both table lists have their locations, since the check concerns
            // the databases they now point to.
            design.Database().Verify();
            design.OpenSubreport(u"subAddressTypes"_s).Database().Verify();
        });
        step(110, [&] {
            // Clearing first makes the new value replace an earlier one instead of joining it. The
            // same option 103 decides in step 190 whether the letter index is shown.
            auto& alpha = design.ParameterFields().GetItemByName(u"AlphaBreak"_s);
            alpha.ClearCurrentValueAndRange();
            alpha.AddCurrentValue(isOn(103));
        });
        step(120, [&] {
            // Margins are stored in inches and the design takes twips, 1440 to the inch: 0.5
            // becomes 720. They are set before step 160 reads the section widths.
            design.setTopMargin(int(roundHalfEven(GetMargin(TopMarginOption) * 1440)));
            design.setBottomMargin(int(roundHalfEven(GetMargin(BottomMarginOption) * 1440)));
            design.setLeftMargin(int(roundHalfEven(GetMargin(LeftMarginOption) * 1440)));
            design.setRightMargin(int(roundHalfEven(GetMargin(RightMarginOption) * 1440)));
        });
        step(130, [&] {
            mainwindow::setBusyPointer(true);
            view.setBusy(true);
            DoEvents();
        });
        step(140, [&] { view.zoomViewer(100); });
        // Precedes the first formula text: formatSections gives objects a formula in the
        // `formula=` form, and step 210 writes the globals in the same form.
        step(150, [&] { design.setFormulaSyntax(1); });
        step(160, [&] { formatSections(design, kind.fontSlot); });
        step(170, [&] { applyReportContent(design, values); });
        step(180, [&] {
            const QString title = GetReportTitle();
            view.setCaption(title);
            design.setDocumentName(title);
        });
        // Comes after steps 160 and 170 because the first shows these four page objects and kind
        // "A" suppresses them again. Here the options alone settle it, for all kinds.
        step(190, [&] {
            setShown(design, u"fAlphaIndex1"_s, isOn(103));
            setShown(design, u"fldPrintDate"_s, isOn(100));
            setShown(design, u"fldLast"_s, isOn(101));
            setShown(design, u"fldPageNofM"_s, isOn(102));
        });
        step(200, [&] { view.maximize(); });
        // The first formula field carries the globals. Written any earlier, the text would miss
        // what step 170 puts into `values`.
        step(210, [&] { design.FormulaFields().Item(1).setText(globalsFormula(values)); });
        step(220, [&] {
            setEditionParameter(design);
        });
        // Kinds "A" and "P" never read the captions, so their parameters receive just a colon.
        step(230, [&] {
            setCaptionParameters(design, values.roofCaptions, values.personCaptions);
        });
        // Shows the title whatever the kind, also after kind "A" has suppressed everything.
        step(240, [&] { setShown(design, u"fldReportTitle"_s, true); });
        step(250, [&] {
            // Must precede viewReport, which lays out the first pages before it returns.
            forgetPageNames();
            view.viewReport(design);
        });
        step(260, [&] {
            // viewReport has waited for the first layout, so the window appears with its content
            // and the pointers can go back to normal.
            view.makeVisible();
            mainwindow::setBusyPointer(false);
            view.setBusy(false);
        });
    });
}

} // namespace pendrel
