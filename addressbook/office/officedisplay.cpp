/*
 * Works out what the address-book window shows from stored values, options and window state,
 * without touching a control. The date and value routines turn data into display form, and the
 * heading routines share the option order that customHeadingOptions() fixes. The mode, help and
 * type tests answer from their arguments alone, so the window has to apply the results itself.
 */
#include "addressbook/office/officedisplay.h"

#include "foundation/dates/dates.h"
#include "foundation/names/trimspaces.h"
#include "foundation/options/options.h"
#include "platform/dao/value.h"

using namespace Qt::StringLiterals;

namespace pendrel {

QVariant displayValue(const dao::Value& value)
{
    switch (value.kind()) {
    case dao::Value::Kind::Null:
        return {};
    case dao::Value::Kind::Integer:
        return value.toLongLong();
    case dao::Value::Kind::Double:
        return value.toDouble();
    case dao::Value::Kind::DateTime:
        return value.toDateTime();
    case dao::Value::Kind::Text:
        return value.toString();
    case dao::Value::Kind::Binary:
        return value.toBinary();
    }
    return {};
}

ShownDate shownDate(const QVariant& value, const QString& tipPrefix, const QDate& today)
{
    QDate date;
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    // Null, text and numbers leave the date invalid and end here with both strings empty.
    if (!date.isValid())
        return {};
    const QString text = FormatDate(value);
    if (date.year() == NoYearMarker)
        return {text, QString()};
    // Both dates go in as the start of their day, so a time of day in the value cannot affect the
    // years.
    const int16_t years = Age(QVariant(date.startOfDay()), QVariant(today.startOfDay()));
    return {text, tipPrefix + QString::number(years)};
}

QStringList customFieldCaptions()
{
    QStringList captions;
    for (int option : customHeadingOptions())
        captions.append(GetSOption(option) + u":"_s);
    return captions;
}

QList<int> customHeadingOptions()
{
    return {500, 501, 502, 503, 504, 510, 511, 512, 513, 514};
}

QStringList headingsToStore(const QStringList& boxes)
{
    QStringList headings = boxes;
    for (int i = 0; i < headings.size(); ++i)
        if (trimSpaces(headings.at(i)).isEmpty())
            headings[i] = u"Custom "_s + QString::number(i % 5 + 1);
    return headings;
}

std::optional<ModeLook> modeLook(const QString& word)
{
    if (word == u"AddRoof"_s || word == u"Detail"_s) {
        // Both words leave the persons list as it was; "AddRoof" also leaves the help topic alone.
        ModeLook look{false, true, false, std::nullopt, false, std::nullopt};
        if (word == u"Detail"_s) {
            look.defaultAndCancelOnOk = true;
            look.helpContextId = 2095;
        }
        return look;
    }
    if (word == u"Normal"_s)
        return ModeLook{true, false, true, true, false, std::nullopt};
    if (word == u"Individual"_s)
        return ModeLook{false, true, false, false, false, std::nullopt};
    return std::nullopt;
}

int listingsHelpId(bool householdLocked, const QString& tabText)
{
    // The lock is tested first, so a locked household gives this topic even on the Individuals
    // tab.
    if (householdLocked)
        return 2090;
    return trimSpaces(tabText) == u"Individuals"_s ? 2100 : 2095;
}

bool typesChanged(const QList<int32_t>& ticked, const QString& tag, int32_t chosenItemData)
{
    if (ticked.size() > 1) {
        // The added commas make each number match whole: type 1 is not found in ",3,12,", while 3
        // and 12 are, in either order.
        const QString framed = u","_s + tag + u","_s;
        // Splitting an empty text gives one empty piece, so an empty tag is counted as zero types.
        const int listed = tag.isEmpty() ? 0 : int(tag.split(u',').size());
        if (listed != ticked.size())
            return true;
        for (int32_t type : ticked)
            if (!framed.contains(u","_s + QString::number(type) + u","_s))
                return true;
        return false;
    }
    // With one type ticked or none, `ticked` is ignored; a tag of "3,12" against the chosen entry
    // 3 counts as changed.
    return tag != QString::number(chosenItemData);
}

} // namespace pendrel
