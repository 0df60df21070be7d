/*
 * Reads and writes numbered settings as rows of two tables, one for numbers and one for text. A
 * call picks its database by edition and, for text, by number, gives up if that database is
 * closed, opens the table afresh and looks the row up by OptionNumber. The getters fall back to a
 * default or empty text when no row matches. The setters add a row or edit the one found, then
 * update it while a SettingsWrite lives, so that the changed rows count as changes of settings.
 */
#include "foundation/options/options.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "foundation/options/settingswrites.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"

namespace pendrel {

namespace {

// The custom field captions, which all users share in the main database.
bool isSharedCaption(int32_t number)
{
    // Both ranges include their ends: 504 and 510 are shared, while 505 to 509 lie between them
    // and follow the edition.
    return (number >= 500 && number <= 504) || (number >= 510 && number <= 514);
}

dao::Database& numberOptionsDatabase()
{
    // Returns a reference to one of the program-wide databases, so callers may keep its address.
    // The edition is asked on each call.
    return IsThisOfficeEdition() ? OptionsDatabase : MainDatabase;
}

dao::Database& textOptionsDatabase(int32_t number)
{
    // In the Home edition both branches give the main database. In the Office edition 502 goes to
    // the main database and 505 to the options database.
    return isSharedCaption(number) ? MainDatabase : numberOptionsDatabase();
}

dao::Criterion optionRow(int32_t number)
{
    return {QStringLiteral("OptionNumber"), dao::Compare::Equal, dao::Value(number)};
}

// The number a setting value stands for: numbers as they are, true and false
// as -1 and 0, texts that read as a number (thousands commas, a currency sign
// and a sign before or after allowed). Nothing when it is not a number.
std::optional<double> optionNumber(const QVariant& value)
{
    // Goes by the type the variant holds, not by what it could convert to: an empty variant or a
    // date reaches the default branch and counts as no number.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (!IsNumeric(text))
            return std::nullopt;
        // The check above sees the text as typed; only then are commas and dollar signs taken out.
        // "1,234-" becomes "1234-", the trailing minus is noted and cut, Val reads 1234 and the
        // result is -1234. A leading sign stays in the text for Val.
        QString plain = text.trimmed().remove(u',').remove(u'$');
        bool negative = false;
        if (plain.endsWith(u'-') || plain.endsWith(u'+')) {
            negative = plain.endsWith(u'-');
            // A trailing plus is cut as well, leaving the number positive.
            plain.chop(1);
        }
        const double number = Val(plain);
        return negative ? -number : number;
    }
    default:
        return std::nullopt;
    }
}

QString shownValue(const QVariant& value)
{
    // Used for the error box only. Booleans are spelled out here because QVariant would give them
    // in lower case.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

} // namespace

double GetNOption(int32_t OptionNumber, int32_t Default)
{
    // This 0 is what a closed database gives; Default is used only when the table was searched and
    // has no such row.
    double result = 0;
    runProcedure(u"GetNOption", u"MISC", [&](Steps& step) {
        step.quietWhileShuttingDown();
        // A pointer rather than a reference, because it is filled in later, inside the step's
        // lambda.
        dao::Database* db = nullptr;
        step(10, [&] { db = &numberOptionsDatabase(); });
        if (db == nullptr || !db->isOpen())
            return;
        dao::Recordset rs;
        step(20, [&] { rs = db->openRecordset(QStringLiteral("NumberOptions")); });
        step(30, [&] { rs.findFirst(optionRow(OptionNumber)); });
        if (step.test(40, [&] { return rs.noMatch(); }))
            step(50, [&] { result = Default; });
        else
            step(60, [&] { result = rs.field(QStringLiteral("Option")).toDouble(); });
    });
    return result;
}

void SetNOption(int32_t OptionNumber, const QVariant& Value)
{
    runProcedure(u"SetNOption", u"MISC", [&](Steps& step) {
        step.quietWhileShuttingDown();
        std::optional<double> number;
        // Converted before the database is touched, so a refused value leaves an existing row as
        // it was, and the box appears even when the database is closed.
        step(10, [&] { number = optionNumber(Value); });
        if (!number) {
            MsgBox(QStringLiteral("Error setting option value.\r\n\r\nOption Number: ")
                       + QString::number(OptionNumber) + QStringLiteral("\r\nOption Value: ")
                       + shownValue(Value),
                   vbOKOnly, QStringLiteral("Error"));
            return;
        }
        dao::Database* db = nullptr;
        step(20, [&] { db = &numberOptionsDatabase(); });
        if (db == nullptr || !db->isOpen())
            return;
        dao::Recordset rs;
        step(30, [&] { rs = db->openRecordset(QStringLiteral("NumberOptions")); });
        step(40, [&] { rs.findFirst(optionRow(OptionNumber)); });
        // The two branches differ only in how the row is opened for writing. A new row also needs
        // its OptionNumber, or the next search would not find it.
        if (step.test(50, [&] { return rs.noMatch(); })) {
            step(60, [&] { rs.addNew(); });
            step(70, [&] { rs.setField(QStringLiteral("OptionNumber"), dao::Value(OptionNumber)); });
        } else {
            step(80, [&] { rs.edit(); });
        }
        // Must follow addNew or edit: a DAO recordset takes field values only once one of them has
        // begun a change, and stores them at update.
        step(90, [&] { rs.setField(QStringLiteral("Option"), dao::Value(*number)); });
        step(100, [&] {
            // Must be constructed before the update and die after it, since it compares the
            // connection's change count at those two moments.
            const SettingsWrite counted(*db);
            rs.update();
        });
    });
}

QString GetSOption(int32_t OptionNumber)
{
    QString result;
    runProcedure(u"GetSOption", u"MISC", [&](Steps& step) {
        dao::Database* db = nullptr;
        step(10, [&] { db = &textOptionsDatabase(OptionNumber); });
        if (db == nullptr || !db->isOpen())
            return;
        dao::Recordset rs;
        step(20, [&] { rs = db->openRecordset(QStringLiteral("StringOptions")); });
        step(30, [&] { rs.findFirst(optionRow(OptionNumber)); });
        // Without a match the result stays empty, so a caller cannot tell a missing row from one
        // that holds empty text.
        if (!step.test(40, [&] { return rs.noMatch(); }))
            step(50, [&] { result = rs.field(QStringLiteral("Option")).toStringOrEmpty(); });
    });
    return result;
}

void SetSOption(int16_t OptionNumber, const QString& Value)
{
    runProcedure(u"SetSOption", u"MISC", [&](Steps& step) {
        dao::Database* db = nullptr;
        step(10, [&] { db = &textOptionsDatabase(OptionNumber); });
        if (db == nullptr || !db->isOpen())
            return;
        dao::Recordset rs;
        step(20, [&] { rs = db->openRecordset(QStringLiteral("StringOptions")); });
        step(30, [&] { rs.findFirst(optionRow(OptionNumber)); });
        if (step.test(40, [&] { return rs.noMatch(); })) {
            step(50, [&] { rs.addNew(); });
            step(60, [&] { rs.setField(QStringLiteral("OptionNumber"), dao::Value(int(OptionNumber))); });
            // Only a new row is given a description; editing leaves the stored one alone.
            step(70, [&] { rs.setField(QStringLiteral("OptionDescription"), dao::Value(QString(u""_qs))); });
        } else {
            step(80, [&] { rs.edit(); });
        }
        step(90, [&] { rs.setField(QStringLiteral("Option"), dao::Value(Value)); });
        step(100, [&] {
            const SettingsWrite counted(*db);
            rs.update();
        });
    });
}

} // namespace pendrel
