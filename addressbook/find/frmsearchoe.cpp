/*
 * Lays out the Office edition's search window and passes a chosen household to the address book.
 * Placing and tab order follow the pattern of the Home window, with more field boxes. On a choice
 * the window hides first, stores FoundRoofNumber, lets the address book find and show the
 * household, and unloads last, so pending events run while it still exists. Closing hides and
 * unloads it and sets ReturnToAddressBook.
 */
#include "addressbook/find/frmsearchoe.h"

#include "addressbook/find/findtarget.h"
#include "foundation/errors/steps.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

frmSearchOE::frmSearchOE() : FindWindow(u"frmSearchOE"_s, FindEdition::Office)
{
    // Creates the controls, so it must come before the placing, which works on pointers that are
    // null until then.
    buildControls(u"Main Listings"_s, u"fraSelect"_s);
    setFixedSize(twipsToPixels(7980), twipsToPixels(6570));

    placeSearchControls();
    setGeometryTwips(mFieldFrame, 3600, 120, 4095, 3135);
    struct Spot { const char16_t* name; int left, top, width; };
    const Spot spots[] = {
        {u"chkName", 240, 300, 975},       {u"chkPhone", 1440, 300, 855},
        {u"chkNotes", 2760, 300, 870},     {u"chkCompany", 240, 617, 1170},
        {u"chkWork", 1440, 617, 855},      {u"chkCustom1", 2760, 617, 1110},
        {u"chkJobTitle", 240, 934, 975},   {u"chkCell", 1440, 934, 855},
        {u"chkCustom2", 2760, 934, 1110},   {u"chkAddress", 240, 1251, 1035},
        {u"chkFax", 1440, 1251, 735},      {u"chkCustom3", 2760, 1251, 1110},
        {u"chkCity", 240, 1568, 855},      {u"chkPager", 1440, 1568, 975},
        {u"chkCustom4", 2760, 1568, 1110},  {u"chkState", 240, 1885, 1170},
        {u"chkOtherPhone", 1440, 1885, 1320}, {u"chkCustom5", 2760, 1885, 1110},
        {u"chkZip", 240, 2202, 1170},      {u"chkEmail", 1440, 2202, 855},
        {u"chkCountry", 240, 2520, 1035},   {u"chkWebsite", 1440, 2520, 975},
    };
    for (const Spot& spot : spots)
        setGeometryTwips(fieldBox(QString::fromUtf16(spot.name)), spot.left, spot.top, spot.width, 255);
    setGeometryTwips(mCmdClear, 2760, 2640, 840, 300);
    setGeometryTwips(mCmdAll, 6360, 2400, 840, 300);
    mCmdAll->raise();   // on the window, over the frame, just above "Clear"
    setGeometryTwips(mLabel1, 240, 3120, 1335, 255);
    setGeometryTwips(mLstFind, 240, 3360, 6015, 2790);
    setGeometryTwips(mCmdSelect, 6600, 5040, 1080, 375);
    setGeometryTwips(mCmdClose, 6600, 5520, 1080, 375);
    setGeometryTwips(mCmdHelp, 6600, 6000, 1080, 375);

    QList<QWidget*> order{mTxtSearchText};
    auto boxes = [&](std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names)
            order.append(fieldBox(QString::fromUtf16(name)));
    };
    boxes({u"chkName", u"chkCountry", u"chkNotes", u"chkAddress", u"chkPhone", u"chkWork",
           u"chkCity", u"chkCell", u"chkState", u"chkFax", u"chkZip", u"chkEmail"});
    order += {mCmdAll, mCmdClear, mCmdSearch, mChkHouseholds, mChkIndividuals, mLstFind,
              mCmdSelect, mCmdClose, mCmdHelp};
    // These ten boxes follow the Help button in the tab order, although they lie among the others
    // on the screen; the twelve before the buttons have the same order as in the Home window.
    boxes({u"chkCompany", u"chkJobTitle", u"chkCustom1", u"chkOtherPhone", u"chkCustom3",
           u"chkWebsite", u"chkCustom4", u"chkCustom5", u"chkCustom2", u"chkPager"});
    // Links the list front to back, so that each widget is put behind one that already has its
    // place.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmSearchOE::cmdSelect_Click()
{
    runProcedure(u"cmdSelect_Click", u"frmSearchOE", [&](Steps& step) {
        FindRow row;
        if (!chosenRow(row))
            step.leave();
        // Created after a line is known to be chosen, so a refused choice shows no hourglass. The
        // optional lets it end at the reset below, and leaving the procedure early ends it too.
        std::optional<WaitPointer> wait;
        wait.emplace();
        // Becomes null if the window is deleted while DoEvents or the address book runs, which
        // keeps the unload at the end from using a dead pointer.
        QPointer<frmSearchOE> self(this);
        step(10, [&] { hide(); });
        step(20, [&] { DoEvents(); });
        // Takes the household's number alone; FoundPersonName is left as it was.
        step(30, [&] { FoundRoofNumber = officeHandOver(row).roofNumber; });
        FindTarget* target = nullptr;
        step(40, [&] {
            target = findTarget(FindEdition::Office);
            if (target != nullptr)
                target->SearchFound();
        });
        step(50, [&] {
            if (target != nullptr)
                target->showAddressBook();
        });
        step(60, [&] { DoEvents(); });
        step(70, [&] {
            if (self)
                Forms::unload(self);
        });
        wait.reset();
    });
}

void frmSearchOE::cmdClose_Click()
{
    runProcedure(u"cmdClose_Click", u"frmSearchOE", [&](Steps& step) {
        step(10, [&] { CurrentActivity = u" "_s; });
        step(20, [&] { hide(); });
        step(30, [&] { findSetMenuOptions(u"Select"_s); });
        // Sets the flag and goes no further: unlike the Home window's close, this procedure does
        // not show the address book itself.
        step(40, [&] { ReturnToAddressBook = true; });
        step(50, [&] { Forms::unload(this); });
    });
}

} // namespace pendrel
