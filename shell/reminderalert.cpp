/*
 * Builds the start-up reminder box and acts on the button chosen in it. ReminderAlert checks the
 * options, has the date-report builder refill tempDateRptTable, then lets reminderAlertText turn
 * the rows into the message. The refill must come first, because the text is read from whatever
 * rows the table holds. An empty text means no rows and so no box.
 */
#include "shell/reminderalert.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/dao/value.h"
#include "reports/reportwindows.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The closing sentence of the message spells out 20 itself, so change both together.
constexpr int kMostLines = 20;

// A number option as the text shows it: 30, not 30.0.
QString plainNumber(double value)
{
    // Fifteen significant digits keep larger whole numbers out of exponent form: 1000000 would
    // print as 1e+06 at the default six.
    return QString::number(value, 'g', 15);
}

// The day a row reminds of, as the reminder report prints it: its reminder
// date, on which 29 February falls on the 28th; the stored date for a row
// without one (1 January 2000 marks a row built for another report).
QDate dateReminded(const dao::Recordset& row)
{
    const QDate reminder = row.field(u"ReminderDate"_s).toDateTime().date();
    if (reminder.isValid() && reminder != QDate(2000, 1, 1))
        return reminder;
    return row.field(u"ReportDate"_s).toDateTime().date();
}

} // namespace

QString reminderAlertText()
{
    QString text;
    runProcedure(u"ReminderAlert", u"frmMDI", [&](Steps& step) {
        step(40, [&] {
            dao::Recordset rows = OptionsDatabase.openRecordset(
                u"Select * from tempDateRptTable order by reminderdate"_s, dao::RecordsetType::Snapshot);
            if (rows.eof())
                return;
            text = u"Reminders for the next "_s + plainNumber(GetNOption(162, 30)) + u" days"_s;
            // With option 162 at 30 and 163 at 7 the heading reads "Reminders for the next 30 days
            // and prior 7 days:"; a prior of 0 drops the middle phrase.
            const double prior = GetNOption(163, 7);
            if (prior > 0)
                text += u" and prior "_s + plainNumber(prior) + u" days"_s;
            text += u":\r\n\r\n"_s;
            const QString word = IsThisOfficeEdition() ? u"Anniversary"_s : u"Important Date"_s;
            const QLocale locale;
            int listed = 0;
            bool more = false;
            while (!rows.eof()) {
                // Tested before a row is added, so exactly 20 rows end at eof without the closing
                // note, and a 21st sets it.
                if (listed == kMostLines) {
                    more = true;
                    break;
                }
                const QDate date = dateReminded(rows);
                const QString kind = rows.field(u"DateType"_s).toString() == u"B"
                    ? u" - Birthday"_s
                    : u" - "_s + word;
                text += u" "_s + locale.toString(date, u"MMM d"_s) + u"\t"_s
                    + rows.field(u"DisplayName"_s).toString() + kind + u"\r\n"_s;
                ++listed;
                rows.moveNext();
            }
            if (more)
                text += u"\r\n\r\nOnly the 1st 20 are displayed.  See the report for additional "
                        "reminders."_s;
        });
    });
    return text;
}

bool ReminderAlert(const std::function<void()>& openReport)
{
    bool result = false;
    runProcedure(u"ReminderAlert", u"frmMDI", [&](Steps& step) {
        bool wanted = false;
        step(20, [&] { wanted = GetNOption(160, 0) == 1 || GetNOption(161, 0) == 1; });
        if (!wanted)
            return;
        step(30, [&] {
            // The builder takes no argument; the shared activity code is R around its call and a
            // single blank afterwards, not its previous value.
            CurrentActivity = u"R"_s;
            runDateReportBuilder();
            CurrentActivity = u" "_s;
        });
        const QString text = reminderAlertText();
        if (text.isEmpty())
            return;
        QString answer;
        step(90, [&] {
            bool showAgain = false;
            answer = MsgBox2(text, u"Report,Close"_s, u"Reminder Alert"_s, 0, showAgain);
        });
        // The answer is compared with the button's caption, so the two strings must stay equal.
        if (answer == u"Report") {
            step(100, [&] { openReport(); });
            result = true;
        }
    });
    return result;
}

} // namespace pendrel
