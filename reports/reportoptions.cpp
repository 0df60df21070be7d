/*
 * Answers questions about the report named by the one-letter code in CurrentActivity, by looking
 * up numbered options. Each reader fills a local result inside runProcedure and returns it
 * afterwards, so a run that ends early answers the initial false or empty text. The flag readers
 * share flagOf and differ in their tables of codes and options. GetReportTitle also writes: for
 * code B it stores the title it settled on.
 */
#include "reports/reportoptions.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/runtime/numbers.h"

namespace pendrel {

namespace {

constexpr int DateReportKindOption = 145;
constexpr int DateTitleOption = 9;

// Whether a number option, rounded half to even, is 1.
bool optionIsOne(int number)
{
    // Values above 0.5 and below 1.5 count as 1; both ends round to the even neighbour, 0.5 to 0
    // and 1.5 to 2.
    return roundHalfEven(GetNOption(number, -1)) == 1;
}

// A Boolean option reader: for each report code the option that answers, 0
// for a fixed true; codes not listed answer false.
bool flagOf(QStringView procedure, std::initializer_list<std::pair<char16_t, int>> options)
{
    bool result = false;
    runProcedure(procedure, u"MISC", [&](Steps& step) {
        step(10, [&] {
            for (const auto& [code, option] : options)
                if (CurrentActivity == QString(QChar(code)))
                    result = option == 0 ? true : optionIsOne(option);
        });
    });
    return result;
}

} // namespace

QString GetReportTitle()
{
    QString result;
    runProcedure(u"GetReportTitle", u"MISC", [&](Steps& step) {
        QString title;
        step(10, [&] {
            const QString word = IsThisOfficeEdition() ? QStringLiteral("Anniversary")
                                                       : QStringLiteral("Important Date");
            struct Kind
            {
                const char16_t* code;
                int option;
                const char16_t* fallback;
            };
            // The option numbers must agree with reportTitleOption, under which the selection
            // dialog stores its title: P is 6 in both places.
            static const Kind kinds[] = {
                {u"A", 5, u"Address Report"}, {u"P", 6, u"Phone Report"},
                {u"D", 7, u"Detail Report"},  {u"C", 8, u"Custom Report"},
                {u"R", 10, u"Reminder Report"},
            };
            for (const Kind& kind : kinds)
                if (CurrentActivity == QStringView(kind.code)) {
                    title = GetSOption(kind.option);
                    if (title.isEmpty())
                        title = QString::fromUtf16(kind.fallback);
                }
            if (CurrentActivity == u"B") {
                // A title equal to one of the three automatic ones is dropped and made anew, even
                // if a user typed it. With "Birthday Report" stored and the kind of dates now 1,
                // the result outside the Office edition is "Important Date Report".
                title = GetSOption(DateTitleOption);
                // An automatic title follows the kind of dates shown.
                if (title == u"Birthday Report" || title == word + QStringLiteral(" Report")
                    || title == word + QStringLiteral(" and Birthday Report"))
                    title.clear();
                const double kind = GetNOption(DateReportKindOption, -1);
                if (title.isEmpty()) {
                    if (kind == 0)
                        title = QStringLiteral("Birthday Report");
                    else if (kind == 1)
                        title = word + QStringLiteral(" Report");
                    else
                        title = word + QStringLiteral(" and Birthday Report");
                }
                // Stored before step 20 replaces the quotes, so the option keeps any double quotes
                // the title holds.
                SetSOption(DateTitleOption, title);
            }
        });
        step(20, [&] { result = title.replace(u'"', u'\''); });
    });
    return result;
}

QString GetAgeYearHeading()
{
    QString result;
    runProcedure(u"GetAgeYearHeading", u"MISC", [&](Steps& step) {
        step(10, [&] {
            const double kind = GetNOption(DateReportKindOption, -1);
            result = kind == 0   ? QStringLiteral("Age")
                     : kind == 1 ? QStringLiteral("Years")
                                 : QStringLiteral("Age/ Years");
        });
    });
    return result;
}

bool GetLastNameFirstValue()
{
    bool result = false;
    runProcedure(u"GetLastNameFirstValue", u"MISC", [&](Steps& step) {
        step(10, [&] {
            static const std::pair<const char16_t*, int> options[] = {
                {u"A", 70}, {u"P", 71}, {u"D", 72}, {u"C", 73}};
            // Here 0 means yes, the reverse of flagOf: an option of 0 gives true, 1 or -1 gives
            // false, and so does a code missing from the table.
            for (const auto& [code, option] : options)
                if (CurrentActivity == QStringView(code))
                    result = CInt(GetNOption(option, -1)) == 0;
        });
    });
    return result;
}

bool GetTitleValue()
{
    return flagOf(u"GetTitleValue", {{u'A', 74}, {u'P', 81}, {u'D', 0}, {u'C', 34}});
}

bool GetJobTitleValue()
{
    return flagOf(u"GetJobTitleValue", {{u'A', 75}, {u'P', 82}, {u'D', 0}, {u'C', 28}});
}

bool GetPersonTitleValue()
{
    // Codes A and P have no entry, so those reports answer false whatever the options hold.
    return flagOf(u"GetPersonTitleValue", {{u'D', 0}, {u'C', 38}});
}

bool GetPersonJobTitleValue()
{
    return flagOf(u"GetPersonJobTitleValue", {{u'D', 0}, {u'C', 36}});
}

QString TFString(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace pendrel
