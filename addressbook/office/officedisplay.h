#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace pendrel {

namespace dao {
class Value;
}

// What the Office address-book window shows and decides, without a screen.

// A database value as the window's display routines take it: Null as a
// null QVariant, a date as a QDateTime, numbers and texts as themselves.
QVariant displayValue(const dao::Value& value);

// A date box and its tool tip: a date without a year (3964) shows month and
// day and no tool tip; another date shows the short date and the tip prefix
// ("Age: ", "Years: ") with the whole years up to `today`; anything else
// shows nothing.
struct ShownDate
{
    QString text;
    QString toolTip;
};
ShownDate shownDate(const QVariant& value, const QString& tipPrefix, const QDate& today);

// The page captions and custom captions.
inline const QString GeneralPage = QStringLiteral(" General ");
inline const QString DetailsPage = QStringLiteral(" Details ");
inline const QString IndividualsPage = QStringLiteral(" Individuals ");

// The captions of the five household and five individual custom fields,
// read from text options 500 to 504 and 510 to 514, each followed by ":".
QStringList customFieldCaptions();

// The ten headings the custom field dialog stores, in the order of the
// options 500 to 504 and 510 to 514: an empty or spaces-only heading becomes
// "Custom 1" to "Custom 5" by its place in its column; others are kept as
// typed.
QStringList headingsToStore(const QStringList& boxes);
// The option numbers of the ten headings, in that order.
QList<int> customHeadingOptions();

// What a window mode changes; a field left empty stays as it was.
struct ModeLook
{
    bool listingShown = false;      // listing frame and household Add/Change/Delete
    bool okCancelShown = false;     // both household OK/Cancel pairs and the individual pair
    bool individualButtonsShown = false;
    std::optional<bool> personsEnabled;
    bool defaultAndCancelOnOk = false;   // OK(0) the default, Cancel(0) the cancel button
    std::optional<int> helpContextId;
};
// The look of the mode word ("Normal", "AddRoof", "Detail", "Individual",
// letter case counting); nothing for any other word.
std::optional<ModeLook> modeLook(const QString& word);

// The window's help topic: 2090 while browsing, else 2100 on the
// Individuals tab and 2095 on the others.
int listingsHelpId(bool householdLocked, const QString& tabText);

// The change test of the household's address types against the types
// shown: with more than one type ticked, changed when the count or any
// number differs from the comma list in `tag`; otherwise changed unless
// the tag is exactly the chosen combo entry's number.
bool typesChanged(const QList<int32_t>& ticked, const QString& tag, int32_t chosenItemData);

} // namespace pendrel
