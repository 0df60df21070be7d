#pragma once

#include <QList>
#include <QString>

namespace pendrel {

// The events of a box that field behaviour listens to.
enum class FieldEvent {
    DoubleClick,
    KeyUp,      // key released: the key code
    KeyPress,   // character typed: the character code
    GotFocus,
    LostFocus,
    Change,     // text of the box or combo changed
    Click,
};

// The ten field actions that both address-book windows wire to their boxes.
enum class FieldAction {
    ChangeHousehold,    // argument: the control that takes the focus afterwards
    ChangeIndividual,   // argument: as ChangeHousehold
    TypingHint,         // argument: the hint procedure (NoChange, NoChangeRoof, NoChangeInd)
    TypeAhead,          // argument: the Roof column searched
    NumberToDial,
    NotesEnterKey,      // argument: the OK button whose default flag is switched
    LinkPointer,        // argument: "household" or "individual"
    OpenMailLink,
    OpenWebLink,
    TitleOverlay,       // argument: the overlay box
};

// One line of a field table: on this event of this box run this action.
// Lines for the same box and event run in table order.
struct FieldRule
{
    QString box;
    FieldEvent event;
    FieldAction action;
    QString argument;
};

using FieldTable = QList<FieldRule>;

// Argument of a change action whose handler only calls the command.
inline const QString NoFocusStep = QStringLiteral("(no focus step)");

// The field tables of the Office window's Main, Details and Individuals pages.
FieldTable officeGeneralFields();
FieldTable officeDetailsFields();
FieldTable officeIndividualFields();
// All three Office pages.
FieldTable officeFields();

// The field tables of the Home window's household and individuals frames.
FieldTable homeAddressFields();
FieldTable homeIndividualFields();
// Both Home frames.
FieldTable homeFields();

} // namespace pendrel
