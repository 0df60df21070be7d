/*
 * Builds the report of CurrentActivity on a planner-page design and hands it to the view.
 * DoDayTimerReportOE runs the work as ordered steps: it picks the design, points its tables at the
 * open databases, sets fonts and widths, shows or hides objects, fills the parameters and then
 * starts the viewer. PlannerReportFlags links two of these stages: applyPlannerContent fills it
 * from the options, and the parameter steps read it afterwards. Widths and visibility are set more
 * than once on the same objects, so the later step wins and the order must be kept.
 */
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
#include "platform/forms/forms.h"
#include "platform/report/reportdesign.h"
#include "platform/runtime/numbers.h"
#include "reports/designs/addressdesigns.h"
#include "reports/designs/designinstances.h"
#include "reports/reportfonts.h"
#include "reports/reportoptions.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

using report::ReportDesign;
using report::ReportObject;

// Options 500 to 504 fill the household captions and 510 to 514 those of individuals, so 514 lands
// in personCaptions[4]. The lists are made with five entries, which is what makes the indexed
// assignment valid. Kinds A and P do not call this and keep empty captions.
void readCaptions(PlannerReportFlags& flags)
{
    for (int i = 0; i < 5; ++i) {
        flags.roofCaptions[i] = GetSOption(500 + i);
        flags.personCaptions[i] = GetSOption(510 + i);
    }
}

// Covers the six phone switches in one go. A further phone switch has to be added here as well, or
// kinds A, P and D would leave it off.
void setAllPhones(PlannerReportFlags& flags, bool on)
{
    flags.ShowPhone = flags.ShowCell = flags.ShowFax = on;
    flags.ShowPager = flags.ShowOffice = flags.ShowOtherPhone = on;
}

// The parameters the loop sets by name; names are matched exactly.
const std::vector<std::pair<QString, std::function<QVariant(const PlannerReportFlags&)>>>&
loopParameters()
{
    using F = const PlannerReportFlags&;
    // The list is made once, but its functions run on each build, so changed options and titles
    // are read afresh. AlphaBreak, OE and the custom captions are not in it; steps of their own
    // set them.
    static const std::vector<std::pair<QString, std::function<QVariant(F)>>> list = {
        {u"ReportTitle"_s, [](F) { return QVariant(GetReportTitle()); }},
        {u"LastNameFirst"_s, [](F) { return QVariant(GetLastNameFirstValue()); }},
        {u"ShowCountry"_s, [](F f) { return QVariant(f.ShowCountry); }},
        {u"ShowTitle"_s, [](F) { return QVariant(GetTitleValue()); }},
        {u"ShowJobTitle"_s, [](F) { return QVariant(GetJobTitleValue()); }},
        {u"ShowPersonTitle"_s, [](F) { return QVariant(GetPersonTitleValue()); }},
        {u"ShowPersonJobTitle"_s, [](F) { return QVariant(GetPersonJobTitleValue()); }},
        {u"ShowAddress"_s, [](F f) { return QVariant(f.ShowAddress); }},
        {u"ShowCompany"_s, [](F f) { return QVariant(f.ShowCompany); }},
        {u"ShowPhone"_s, [](F f) { return QVariant(f.ShowPhone); }},
        {u"ShowCell"_s, [](F f) { return QVariant(f.ShowCell); }},
        {u"ShowFax"_s, [](F f) { return QVariant(f.ShowFax); }},
        {u"ShowPager"_s, [](F f) { return QVariant(f.ShowPager); }},
        {u"ShowOffice"_s, [](F f) { return QVariant(f.ShowOffice); }},
        {u"ShowOtherPhone"_s, [](F f) { return QVariant(f.ShowOtherPhone); }},
    };
    return list;
}

} // namespace

// Sections and objects are counted from 1. Page headers and footers take only the font and the
// formula; objects of other sections are also fitted to the section's width.
void formatPlannerSections(ReportDesign& design, int fontSlot)
{
    for (int s = 1; s <= design.Sections().Count(); ++s) {
        report::Section& section = design.Sections().Item(s);
        const int w = section.Width();
        const bool pageBand = section.Kind() == report::PageHeader || section.Kind() == report::PageFooter;
        for (int o = 1; o <= section.ReportObjects().Count(); ++o) {
            ReportObject& object = section.ReportObjects().Item(o);
            if (object.Kind() == report::LineObject)
                continue;
            // The font goes to the first object inside the subreport, not to its frame, and the
            // continue leaves the frame's own place and width alone. The width w is that of the
            // main report's section, which the inner object is stretched to.
            if (!pageBand && object.Kind() == report::SubreportObject
                && object.Name() == u"subAddressTypes") {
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
            if (!pageBand) {
                // An object with less than 50 twips left before the edge is moved to 500 before
                // it, then stretched to the edge. With w at 5000, a left of 4960 becomes 4500 with
                // a width of 500, while 4950 stays and gets a width of 50.
                if (object.Left() + 50 > w)
                    object.setLeft(w - 500);
                object.setWidth(w - object.Left());
            }
            afterFormatFormula(object);
        }
    }
}

// Has to follow formatPlannerSections, which stretches body objects to the section's edge and
// would undo these columns. At a width of 10000 the phones take 3900 from 6100 on and the names
// end at 6000, which leaves a gap of 100.
void layPlannerColumns(ReportDesign& design)
{
    // The width is read anew for each statement, as each may move it.
    auto w = [&] { return double(design.section(u"sRoof"_s).Width()); };
    auto column = [&](const char* name) {
        ReportObject& object = design.object(QString::fromLatin1(name));
        object.setWidth(0.39 * w());
        object.setLeft(w() - object.WidthExact());
    };
    // Both phone objects go to the left edge first, so that the new width has room before the
    // column is moved to the right.
    design.object(u"fFirstPhoneNumber"_s).setLeft(0);
    design.object(u"fRemainingPhoneNumbers"_s).setLeft(0);
    column("fFirstPhoneNumber");
    design.object(u"fldCompanyJobTitleAddressCountry"_s).setWidth(0.6 * w());
    design.object(u"fTitleAndName"_s).setWidth(0.6 * w());
    column("fRemainingPhoneNumbers");
}

// Kinds A and P suppress everything and then show the few objects they need; C and D start with
// everything shown and take objects away. Any other kind leaves the flags false and the objects as
// they were, apart from the edition's own at the end.
void applyPlannerContent(ReportDesign& design, AddressReportView& view, PlannerReportFlags& flags)
{
    const QString kind = CurrentActivity;
    if (kind == u"A") {
        view.setHelpTopic(2190);
        SuppressAll(&design, true);
        setShown(design, u"fTitleAndName"_s, true);
        setShown(design, u"fldCompanyJobTitleAddressCountry"_s, true);
        flags.ShowAddress = flags.ShowCompany = true;
        // The flags turn on for any value but 0, the -1 of a missing option included, whereas the
        // phone objects below are shown only for exactly 1.
        setAllPhones(flags, GetNOption(10, -1) != 0);
        // The option is rounded before the test, so 1.4 counts as 1 and 1.5, rounded to the even
        // 2, does not.
        flags.ShowCountry = roundHalfEven(GetNOption(28, -1)) == 1;
        if (isOn(10)) {
            setShown(design, u"fFirstPhoneNumber"_s, true);
            setShown(design, u"fRemainingPhoneNumbers"_s, true);
        }
    } else if (kind == u"P") {
        view.setHelpTopic(2195);
        SuppressAll(&design, true);
        setAllPhones(flags, true);
        for (const char* name : {"fTitleAndName", "fFirstPhoneNumber", "fRemainingPhoneNumbers"})
            setShown(design, QString::fromLatin1(name), true);
        // One option decides both the flag handed to the design and the object that shows the
        // address, so the two agree.
        flags.ShowAddress = isOn(9);
        setShown(design, u"fldCompanyJobTitleAddressCountry"_s, flags.ShowAddress);
        flags.ShowCompany = isOn(80);
        flags.ShowCountry = true;
    } else if (kind == u"C") {
        view.setHelpTopic(2199);
        SuppressAll(&design, false);
        setShown(design, u"fTitleAndName"_s, isOn(13));
        flags.ShowCompany = isOn(35);
        flags.ShowAddress = isOn(14);
        flags.ShowCountry = isOn(27);
        flags.ShowPhone = isOn(15);
        flags.ShowCell = isOn(16);
        flags.ShowFax = isOn(17);
        flags.ShowOffice = isOn(22);
        flags.ShowPager = isOn(31);
        flags.ShowOtherPhone = isOn(33);
        // Each object follows its own option, except that both e-mail objects of a household share
        // 18 and those of an individual share 25.
        shownByOption(design, {{"fImportantDate", 19}, {"fBirthdate", 42}, {"fEmail", 18},
                               {"fEmail2", 18}, {"fWebsite", 32}, {"fCustom1", 83},
                               {"fCustom2", 84}, {"fCustom3", 85}, {"fCustom4", 86},
                               {"fCustom5", 87}, {"fNotes", 20}, {"fPersonTitleAndName", 21},
                               {"fPersonPhone", 45}, {"fPersonCell", 39}, {"fPersonFax", 40},
                               {"fPersonOffice", 23}});
        // Option 23 also governs fPersonOffice above. The edition block at the end leaves just one
        // of the two: fPersonOffice in the Office edition, fldPersonWorkPhone in the others.
        if (!IsThisOfficeEdition())
            setShown(design, u"fldPersonWorkPhone"_s, isOn(23));
        shownByOption(design, {{"fldPersonWork", 37}, {"fPersonPager", 41}, {"fPersonOther", 43},
                               {"fPersonEmail", 25}, {"fPersonEmail2", 25}, {"fPersonDOB", 24},
                               {"fPersonAnniversary", 44}, {"fPersonCustom1", 88},
                               {"fPersonCustom2", 89}, {"fPersonCustom3", 90},
                               {"fPersonCustom4", 91}, {"fPersonCustom5", 92},
                               {"fPersonNotes", 26}});
        // The heading and the subreport share one option, so that no heading stands over an absent
        // list.
        const bool types = isOn(47);
        setShown(design, u"fldAddressTypeTitle"_s, types);
        setShown(design, u"subAddressTypes"_s, types);
        readCaptions(flags);
    } else if (kind == u"D") {
        view.setHelpTopic(2197);
        SuppressAll(&design, false);
        flags.ShowAddress = flags.ShowCountry = flags.ShowCompany = true;
        setAllPhones(flags, true);
        for (const char* name : {"fTitleAndName", "fFirstPhoneNumber", "fRemainingPhoneNumbers"})
            setShown(design, QString::fromLatin1(name), true);
        // Notes are the one part of the detail report that an option takes away here; a missing
        // option reads -1 and hides them too.
        if (!isOn(11)) {
            setShown(design, u"fNotes"_s, false);
            setShown(design, u"fPersonNotes"_s, false);
        }
        readCaptions(flags);
    }
    const auto hide = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            setShown(design, QString::fromLatin1(name), false);
    };
    // Comes last so that the edition overrides the options: with option 83 on, kind C shows
    // fCustom1 above, and outside the Office edition it is hidden again here.
    if (IsThisOfficeEdition())
        hide({"fldPersonWorkPhone", "fldPersonWork"});
    else
        hide({"fPersonOffice", "fCustom1", "fCustom2", "fCustom3", "fCustom4", "fCustom5"});
}

void DoDayTimerReportOE(AddressReportView& view, ReportDesign*& Report, const int& plannerPage)
{
    runProcedure(u"DoDayTimerReportOE", u"frmAddressRpt", [&](Steps& step) {
        // These three outlive the single steps: the design, the flags and the font slot are set in
        // one step and read in later ones.
        ReportDesign* chosen = nullptr;
        PlannerReportFlags flags;
        int fontSlot = 0;
        step(1, [&] {
            const QString name = plannerDesignName(plannerPage);
            // The planner designs are registered on first need; once the registry has the name,
            // later builds skip this.
            if (!report::DesignRegistry::instance().contains(name))
                registerPlannerDesigns();
            chosen = &designInstance(name);
            chosen->setPaperOrientation(plannerPage == 1 ? 2 : 1);
            // Assigned last in the step, so a failure before it leaves the caller's previous
            // report in place.
            Report = chosen;
        });
        // Without a design there is nothing to bind the reference below to. The busy pointer is
        // not on yet, so leaving here needs no clean-up.
        if (chosen == nullptr)
            step.leave();
        ReportDesign& design = *chosen;
        step(3, [&] {
            mainwindow::setBusyPointer(true);
            view.setBusy(true);
            // Lets waiting events run, so the busy pointer can appear before the long work begins.
            DoEvents();
        });
        step(4, [&] { view.zoomViewer(100); });
        step(5, [&] {
            const QString title = GetReportTitle();
            view.setCaption(title);
            design.setDocumentName(title);
            view.maximize();
        });
        step(6, [&] {
            auto& alpha = design.ParameterFields().GetItemByName(u"AlphaBreak"_s);
            // Adding does not replace, so the value held so far is cleared first. Option 103 also
            // decides in step 16 whether the index objects show, which keeps break and index
            // together.
            alpha.ClearCurrentValueAndRange();
            alpha.AddCurrentValue(isOn(103));
        });
        step(7, [&] {
            // Tables are addressed by their place in the design, counted from 1: the third is read
            // from the options database, the others from the main one. Reordering the tables in a
            // design would send them to the wrong file.
            auto& tables = design.Database().Tables();
            tables.Item(1).setLocation(MainDatabasePath);
            tables.Item(2).setLocation(MainDatabasePath);
            tables.Item(3).setLocation(OptionsDatabase.path());
            tables.Item(4).setLocation(MainDatabasePath);
        });
        step(8, [&] { design.setFormulaSyntax(1); });
        step(9, [&] {
            // A subreport has a table list of its own, which the step before does not reach.
            auto& tables = design.OpenSubreport(u"subAddressTypes"_s).Database().Tables();
            tables.Item(1).setLocation(MainDatabasePath);
            tables.Item(2).setLocation(MainDatabasePath);
        });
        // Follows the two location steps, so that the check runs against the files just set.
        step(10, [&] {
            design.Database().Verify();
            design.OpenSubreport(u"subAddressTypes"_s).Database().Verify();
        });
        step(11, [&] { fontSlot = addressReportKind(CurrentActivity).fontSlot; });
        step(12, [&] { formatPlannerSections(design, fontSlot); });
        step(13, [&] { layPlannerColumns(design); });
        step(14, [&] { applyPlannerContent(design, view, flags); });
        // Follows applyPlannerContent, whose SuppressAll would otherwise override what is shown or
        // hidden here.
        step(16, [&] {
            const bool dates = isOn(100);
            setShown(design, u"fDateFooter1"_s, dates);
            setShown(design, u"fDateFooter2"_s, dates);
            const bool index = isOn(103);
            setShown(design, u"fAlphaIndex1"_s, index);
            setShown(design, u"fAlphaIndex2"_s, index);
        });
        step(17, [&] { design.FormulaFields().Item(1).setText(u"formula = \"\""_s); });
        // Needs the flags that step 14 filled. A parameter whose name is not in the list keeps its
        // value, and a list entry the design has no parameter for is passed over, so one list
        // serves designs with different parameters.
        step(18, [&] {
            for (int p = 1; p <= design.ParameterFields().Count(); ++p) {
                report::ParameterField& field = design.ParameterFields().Item(p);
                for (const auto& [name, value] : loopParameters())
                    if (field.Name() == name)
                        field.setCurrentValue(value(flags));
            }
        });
        step(19, [&] {
            setEditionParameter(design);
        });
        step(20, [&] {
            setCaptionParameters(design, flags.roofCaptions, flags.personCaptions);
        });
        // The page names are dropped before the viewer starts, because it lays out the first page
        // as soon as it gets the report.
        step(21, [&] {
            forgetPageNames();
            view.viewReport(design);
        });
        // Undoes the two busy settings of step 3, once the window is up.
        step(22, [&] {
            view.makeVisible();
            mainwindow::setBusyPointer(false);
            view.setBusy(false);
        });
    });
}

} // namespace pendrel
