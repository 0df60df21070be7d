/*
 * Builds the tables that say which action runs on which event of which box, for the Office and the
 * Home window. Each function fills a fresh list for one page or frame and returns it by value, and
 * officeFields and homeFields join them into the table that is installed for a window. Row order
 * matters only among rows with the same box and event. The Office rows give the typing hint on key
 * release, the Home rows on the typed character, and that difference decides where rows may stand.
 */
#include "addressbook/fields/fieldtable.h"

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

using A = FieldAction;
using E = FieldEvent;

// Adds the rules of a plain box: double-click starts the change, a released
// or typed key gives the hint.
void plainBox(FieldTable& table, const QString& box, A change, E keyEvent, const QString& hint,
              const QString& focus = QString())
{
    // An empty focus argument is not the same as NoFocusStep, which is a text of its own, so the
    // two must not be swapped.
    table.append({box, E::DoubleClick, change, focus});
    // The argument also settles which box's lock is tested, since each hint procedure looks at a
    // fixed box and not at the one typed in.
    table.append({box, keyEvent, A::TypingHint, hint});
}

} // namespace

FieldTable officeGeneralFields()
{
    const QString hint = u"NoChange"_s;
    FieldTable t;
    t.append({u"cmbTitle"_s, E::Change, A::TitleOverlay, u"txtTitle"_s});
    // The focus argument names the combo, not the text box that was double-clicked; txtTypes below
    // does the same with cmbTypes.
    t.append({u"txtTitle"_s, E::DoubleClick, A::ChangeHousehold, u"cmbTitle"_s});
    t.append({u"txtTypes"_s, E::DoubleClick, A::ChangeHousehold, u"cmbTypes"_s});
    for (const QString& box : {u"txtName"_s, u"txtMI"_s})
        plainBox(t, box, A::ChangeHousehold, E::KeyUp, hint);
    // Written out instead of using plainBox, because type-ahead and hint share the KeyUp event
    // here and the search has to come first. plainBox would put the hint ahead of it.
    t.append({u"txtLast"_s, E::DoubleClick, A::ChangeHousehold, {}});
    t.append({u"txtLast"_s, E::KeyUp, A::TypeAhead, u"LastName"_s});
    t.append({u"txtLast"_s, E::KeyUp, A::TypingHint, hint});
    for (const QString& box : {u"txtCompany"_s, u"txtJobTitle"_s, u"txtAddress1"_s,
                               u"txtAddress2"_s, u"txtAddress3"_s})
        plainBox(t, box, A::ChangeHousehold, E::KeyUp, hint);
    // Each pair holds the box and the Roof column its type-ahead searches. The three rows keep the
    // order used for txtLast: search, then hint.
    for (const auto& [box, column] : {std::pair{u"txtCity"_s, u"City"_s},
                                      std::pair{u"txtState"_s, u"State"_s},
                                      std::pair{u"txtZip"_s, u"Zip"_s}}) {
        t.append({box, E::DoubleClick, A::ChangeHousehold, {}});
        t.append({box, E::KeyUp, A::TypeAhead, column});
        t.append({box, E::KeyUp, A::TypingHint, hint});
    }
    // This box has type-ahead but no typing hint, unlike the city, state and zip boxes above.
    t.append({u"txtCountry"_s, E::DoubleClick, A::ChangeHousehold, {}});
    t.append({u"txtCountry"_s, E::KeyUp, A::TypeAhead, u"Country"_s});
    for (const QString& box : {u"txtCell"_s, u"txtWork"_s, u"txtHome"_s, u"txtPager"_s,
                               u"txtFax"_s, u"txtOther"_s}) {
        plainBox(t, box, A::ChangeHousehold, E::KeyUp, hint);
        // A phone box ends up with three rows: double-click, key release and focus, each on a
        // different event, so their order is free.
        t.append({box, E::GotFocus, A::NumberToDial, {}});
    }
    for (const QString& box : {u"txtEmail1"_s, u"txtEmail2"_s}) {
        plainBox(t, box, A::ChangeHousehold, E::KeyUp, hint);
        // The argument says which record the box belongs to; the individuals page passes the other
        // value.
        t.append({box, E::Change, A::LinkPointer, u"household"_s});
        t.append({box, E::Click, A::OpenMailLink, {}});
    }
    return t;
}

FieldTable officeDetailsFields()
{
    const QString hint = u"NoChange"_s;
    FieldTable t;
    plainBox(t, u"txtWebsite"_s, A::ChangeHousehold, E::KeyUp, hint);
    t.append({u"txtWebsite"_s, E::Change, A::LinkPointer, u"household"_s});
    t.append({u"txtWebsite"_s, E::Click, A::OpenWebLink, {}});
    for (const QString& box : {u"txtBirthDay"_s, u"txtAnniversary"_s, u"txtCustom1"_s,
                               u"txtCustom2"_s, u"txtCustom3"_s, u"txtCustom4"_s,
                               u"txtCustom5"_s, u"txtNotes"_s})
        plainBox(t, box, A::ChangeHousehold, E::KeyUp, hint);
    // The two notes rows work as a pair on one button: the default flag is switched when the focus
    // comes in and again when it leaves. Change the button name in both or in neither.
    t.append({u"txtNotes"_s, E::GotFocus, A::NotesEnterKey, u"cmdOK(1)"_s});
    t.append({u"txtNotes"_s, E::LostFocus, A::NotesEnterKey, u"cmdOK(1)"_s});
    return t;
}

FieldTable officeIndividualFields()
{
    const QString hint = u"NoChange"_s;
    FieldTable t;
    t.append({u"cmbIndTitle"_s, E::Change, A::TitleOverlay, u"txtIndTitle"_s});
    t.append({u"txtIndTitle"_s, E::DoubleClick, A::ChangeIndividual, u"cmbIndTitle"_s});
    for (const QString& box : {u"txtIndFirstName"_s, u"txtIndMI"_s, u"txtIndLastName"_s,
                               u"txtIndJobTitle"_s})
        plainBox(t, box, A::ChangeIndividual, E::KeyUp, hint);
    for (const QString& box : {u"txtIndCell"_s, u"txtIndHome"_s, u"txtIndFax"_s,
                               u"txtIndWork"_s, u"txtIndPager"_s, u"txtIndOther"_s}) {
        plainBox(t, box, A::ChangeIndividual, E::KeyUp, hint);
        t.append({box, E::GotFocus, A::NumberToDial, {}});
    }
    for (const QString& box : {u"txtIndEmail1"_s, u"txtIndEmail2"_s, u"txtIndWebsite"_s}) {
        plainBox(t, box, A::ChangeIndividual, E::KeyUp, hint);
        t.append({box, E::Change, A::LinkPointer, u"individual"_s});
        // One loop serves mail and web boxes, so the action is picked by name: txtIndWebsite gets
        // OpenWebLink, the two e-mail boxes OpenMailLink.
        t.append({box, E::Click,
                  box == u"txtIndWebsite"_s ? A::OpenWebLink : A::OpenMailLink, {}});
    }
    for (const QString& box : {u"txtIndBirthDay"_s, u"txtIndAnniversary"_s, u"txtIndCustom1"_s,
                               u"txtIndCustom2"_s, u"txtIndCustom3"_s, u"txtIndCustom4"_s,
                               u"txtIndCustom5"_s})
        plainBox(t, box, A::ChangeIndividual, E::KeyUp, hint);
    // Only the double-click is added here, so this box gives no typing hint, while txtNotes on the
    // Details page does.
    t.append({u"txtIndNotes"_s, E::DoubleClick, A::ChangeIndividual, {}});
    t.append({u"txtIndNotes"_s, E::GotFocus, A::NotesEnterKey, u"cmdIndOK"_s});
    t.append({u"txtIndNotes"_s, E::LostFocus, A::NotesEnterKey, u"cmdIndOK"_s});
    return t;
}

FieldTable officeFields()
{
    // No box name occurs on more than one page, so joining the lists cannot change the order in
    // which a box's rows run.
    return officeGeneralFields() + officeDetailsFields() + officeIndividualFields();
}

FieldTable homeAddressFields()
{
    const QString hint = u"NoChangeRoof"_s;
    FieldTable t;
    // These two boxes pass NoFocusStep, so their double-click only calls the change command; the
    // other boxes of this frame leave the focus argument empty.
    for (const QString& box : {u"txtName"_s, u"txtTypes"_s})
        plainBox(t, box, A::ChangeHousehold, E::KeyPress, hint, NoFocusStep);
    for (const QString& box : {u"txtAddress1"_s, u"txtAddress2"_s})
        plainBox(t, box, A::ChangeHousehold, E::KeyPress, hint);
    for (const auto& [box, column] : {std::pair{u"txtCity"_s, u"City"_s},
                                      std::pair{u"txtState"_s, u"State"_s},
                                      std::pair{u"txtZip"_s, u"Zip"_s},
                                      std::pair{u"txtCountry"_s, u"Country"_s}}) {
        plainBox(t, box, A::ChangeHousehold, E::KeyPress, hint);
        // The hint hangs on KeyPress here and the search on KeyUp, so plainBox can be used: for
        // one typed letter the hint row runs at the press and the search row at the release.
        t.append({box, E::KeyUp, A::TypeAhead, column});
    }
    for (const QString& box : {u"txtPhone"_s, u"TxtCell"_s, u"txtFax"_s}) {
        plainBox(t, box, A::ChangeHousehold, E::KeyPress, hint);
        t.append({box, E::GotFocus, A::NumberToDial, {}});
    }
    plainBox(t, u"txtNameEmail"_s, A::ChangeHousehold, E::KeyPress, hint);
    t.append({u"txtNameEmail"_s, E::Click, A::OpenMailLink, {}});
    plainBox(t, u"txtNotes"_s, A::ChangeHousehold, E::KeyPress, hint);
    // The Home button name carries no index, unlike cmdOK(1) on the Office Details page.
    t.append({u"txtNotes"_s, E::GotFocus, A::NotesEnterKey, u"cmdOK"_s});
    t.append({u"txtNotes"_s, E::LostFocus, A::NotesEnterKey, u"cmdOK"_s});
    plainBox(t, u"txtSortName"_s, A::ChangeHousehold, E::KeyPress, hint);
    t.append({u"txtSortName"_s, E::KeyUp, A::TypeAhead, u"SortName"_s});
    plainBox(t, u"txtAnniversary"_s, A::ChangeHousehold, E::KeyPress, hint);
    return t;
}

FieldTable homeIndividualFields()
{
    const QString hint = u"NoChangeInd"_s;
    FieldTable t;
    // All seven boxes get the two plain rows first; the lines after the loop add focus or click
    // rows to three of them.
    for (const QString& box : {u"txtFirstName"_s, u"txtLastName"_s, u"txtWork"_s,
                               u"txtWorkPhone"_s, u"txtBirthDate"_s, u"txtEmail"_s,
                               u"txtIndNotes"_s})
        plainBox(t, box, A::ChangeIndividual, E::KeyPress, hint);
    t.append({u"txtWorkPhone"_s, E::GotFocus, A::NumberToDial, {}});
    t.append({u"txtEmail"_s, E::Click, A::OpenMailLink, {}});
    t.append({u"txtIndNotes"_s, E::GotFocus, A::NotesEnterKey, u"cmdIndOK"_s});
    t.append({u"txtIndNotes"_s, E::LostFocus, A::NotesEnterKey, u"cmdIndOK"_s});
    return t;
}

FieldTable homeFields()
{
    // The two frames share no box name either, for example txtNotes against txtIndNotes, so each
    // box keeps its own rows in order.
    return homeAddressFields() + homeIndividualFields();
}

} // namespace pendrel
