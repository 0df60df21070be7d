/*
 * Lays out the Home edition's search window and passes its outcome to the address book. The
 * constructor has the base class build the controls, then places them in twips and chains the tab
 * order. A search is refused while no field box is ticked. Choosing a line stores the hit in
 * FoundRoofNumber and FoundPersonName before the window unloads and the address book is asked to
 * look them up; closing sets ReturnToAddressBook instead and shows the address book of the running
 * edition.
 */
#include "addressbook/find/frmsearch.h"

#include "addressbook/find/findtarget.h"
#include "data/startup/messagestyles.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

frmSearch::frmSearch() : FindWindow(u"frmSearch"_s, FindEdition::Home)
{
    // Has to run first: the control pointers are null until it has built the controls placed
    // below.
    buildControls(u"Households, Businesses, etc."_s, u"fraFields"_s);
    setFixedSize(twipsToPixels(7455), twipsToPixels(5250));

    placeSearchControls();
    setGeometryTwips(mFieldFrame, 3600, 120, 3615, 1875);
    struct Spot { const char16_t* name; int left, top, width; };
    const Spot spots[] = {
        {u"chkName", 240, 300, 975},     {u"chkAddress", 240, 600, 1035},
        {u"chkCity", 240, 900, 855},     {u"chkState", 240, 1200, 1170},
        {u"chkZip", 240, 1500, 1170},    {u"chkCountry", 1440, 300, 1035},
        {u"chkPhone", 1440, 600, 855},   {u"chkCell", 1440, 900, 855},
        {u"chkFax", 1440, 1200, 735},    {u"chkEmail", 1440, 1500, 855},
        {u"chkNotes", 2520, 300, 870},   {u"chkWork", 2520, 600, 855},
    };
    for (const Spot& spot : spots)
        setGeometryTwips(fieldBox(QString::fromUtf16(spot.name)), spot.left, spot.top, spot.width, 255);
    // "All" lies on the window over the frame's right-hand column, above
    // "Clear".
    setGeometryTwips(mCmdAll, 6120, 1080, 840, 300);
    // The button's place, 6120 by 1080, falls inside the frame (3600 + 2520, 120 + 960), so it
    // must stand above the frame or be covered by it.
    mCmdAll->raise();
    setGeometryTwips(mCmdClear, 2520, 1440, 840, 300);
    setGeometryTwips(mLabel1, 240, 2160, 1335, 255);
    setGeometryTwips(mLstFind, 240, 2400, 5535, 2400);
    setGeometryTwips(mCmdSelect, 6120, 3720, 1080, 375);
    setGeometryTwips(mCmdClose, 6120, 4200, 1080, 375);
    setGeometryTwips(mCmdHelp, 6120, 4680, 1080, 375);

    QList<QWidget*> order{mTxtSearchText};
    // Tab walks the boxes row by row across the columns, not in the order of the table above.
    for (const char16_t* name : {u"chkName", u"chkCountry", u"chkNotes", u"chkAddress",
                                 u"chkPhone", u"chkWork", u"chkCity", u"chkCell", u"chkState",
                                 u"chkFax", u"chkZip", u"chkEmail"})
        order.append(fieldBox(QString::fromUtf16(name)));
    order += {mCmdAll, mCmdClear, mCmdSearch, mChkHouseholds, mChkIndividuals, mLstFind,
              mCmdSelect, mCmdClose, mCmdHelp};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// One ticked box is enough; with none, the focus goes to the Name box and the search is refused.
bool frmSearch::checkFields()
{
    if (!tickedFields().isEmpty())
        return true;
    MsgBox(u"Must select search fields!"_s, StyleWarning, u"Search Fields Not Selected"_s);
    fieldBox(u"chkName"_s)->setFocus();
    return false;
}

void frmSearch::cmdSelect_Click()
{
    runProcedure(u"cmdSelect_Click", u"frmSearch", [&](Steps& step) {
        FindRow row;
        if (!chosenRow(row))
            step.leave();
        step(10, [&] {
            // Both values must be set before SearchFound runs, because the address book reads them
            // from there and returns at once for a number of 0 or less.
            const FoundHit hit = homeHandOver(row);
            FoundRoofNumber = hit.roofNumber;
            FoundPersonName = hit.personName;
        });
        step(20, [&] { Forms::unload(this); });
        FindTarget* target = nullptr;
        step(30, [&] {
            target = findTarget(FindEdition::Home);
            if (target != nullptr)
                target->SearchFound();
        });
        step(40, [&] {
            if (target != nullptr)
                target->showAddressBook();
        });
    });
}

void frmSearch::cmdClose_Click()
{
    runProcedure(u"cmdClose_Click", u"frmSearch", [&](Steps& step) {
        // A blank, not an empty string: Form_Load of the address book sets the menu options itself
        // when this is empty.
        step(10, [&] { CurrentActivity = u" "_s; });
        // Gone from the screen at once, as in the Office edition: while the
        // address book fills again, what the user types goes to the main
        // window.
        step(15, [&] { hide(); });
        step(20, [&] { findSetMenuOptions(u"Select"_s); });
        step(30, [&] { ReturnToAddressBook = true; });
        step(40, [&] { Forms::unload(this); });
        step(50, [&] {
            const FindEdition edition =
                IsThisOfficeEdition() ? FindEdition::Office : FindEdition::Home;
            if (FindTarget* target = findTarget(edition))
                target->showAddressBook();
        });
    });
}

} // namespace pendrel
