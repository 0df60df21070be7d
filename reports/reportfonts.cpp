/*
 * Adjusts report objects in code: one function sets font size and boldness from a table keyed by
 * object name, the other hides or shows a whole report's objects. The table works from the size of
 * PictureFont, so that font must be set before the sizing runs. An object whose name is not in the
 * table keeps its font.
 */
#include "reports/reportfonts.h"

#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "platform/report/reportdesign.h"
#include "platform/runtime/numbers.h"

#include <QStringList>

namespace pendrel {

namespace {

// How one group of object names is sized: added to the base size (or left,
// when `keepSize`), capped (0: no cap), and made bold or left.
struct FontRule
{
    QStringList names;
    bool keepSize;
    int add;
    int cap;
    bool bold;
};

// Names are in lower case, and each stands in one rule only, so the order of the rules does not
// affect the result.
const QList<FontRule>& fontRules()
{
    static const QList<FontRule> rules = {
        {{QStringLiteral("field24"), QStringLiteral("fldreporttitle"), QStringLiteral("freporttitle")},
         false, 6, 22, true},
        {{QStringLiteral("field40"), QStringLiteral("froofname"), QStringLiteral("ftitleandname")},
         false, 2, 0, true},
        {{QStringLiteral("field41"), QStringLiteral("fldpersontitleandname"),
          QStringLiteral("fpersontitleandname")},
         true, 0, 0, true},
        {{QStringLiteral("field5")}, false, 1, 14, false},
        {{QStringLiteral("falphaindex1"), QStringLiteral("falphaindex2")}, false, 2, 20, true},
        {{QStringLiteral("field1"), QStringLiteral("field23"), QStringLiteral("fdatefooter1"),
          QStringLiteral("fdatefooter2"), QStringLiteral("ffooterdate"),
          QStringLiteral("ffooterpage"), QStringLiteral("fldprintdate"), QStringLiteral("fldlast"),
          QStringLiteral("fldpagenofm")},
         true, 0, 14, false},
        {{QStringLiteral("tmonth"), QStringLiteral("tday"), QStringLiteral("tdayofweek"),
          QStringLiteral("tname"), QStringLiteral("tyear"), QStringLiteral("fagetitle"),
          QStringLiteral("ttype")},
         false, 1, 14, true},
    };
    return rules;
}

} // namespace

// Finds the object's rule by name, then sets size, cap and boldness in that order. With a base of
// 12 a "field24" object gets 12 + 6 = 18; with a base of 18 the sum of 24 is cut to 22.
void TweakFontOE(report::ReportObject& obj)
{
    runProcedure(u"TweakFontOE", u"MISC", [&](Steps& step) {
        double base = 0;
        // Halves go to the even number: 10.5 gives 10, 11.5 gives 12.
        step(10, [&] { base = roundHalfEven(PictureFont.size()); });
        // The list lookup is case-sensitive, so the name must be lowered to match the table.
        const QString name = obj.Name().toLower();
        for (const FontRule& rule : fontRules()) {
            if (!rule.names.contains(name))
                continue;
            report::ReportFont& font = obj.Font();
            if (!rule.keepSize)
                step(20, [&] { font.setSize(base + rule.add); });
            // Reads the size back, so it must follow the step above. It also limits kept sizes: a
            // "field1" object at 16 drops to 14, one at 9 stays.
            if (rule.cap > 0)
                step(30, [&] {
                    if (font.Size() > rule.cap)
                        font.setSize(rule.cap);
                });
            if (rule.bold)
                step(40, [&] { font.setBold(true); });
            break;
        }
    });
}

// Passing false shows every object except lines, including those hidden individually before. A
// null report is ignored.
void SuppressAll(report::ReportDesign* report, const bool& suppress)
{
    runProcedure(u"SuppressAll", u"MISC", [&](Steps& step) {
        if (!report)
            return;
        const int sections = report->Sections().Count();
        // Sections and objects are both numbered from 1, so the loops include the count itself.
        for (int s = 1; s <= sections; ++s) {
            report::Section& section = report->Sections().Item(s);
            const int objects = section.ReportObjects().Count();
            for (int o = 1; o <= objects; ++o)
                step(10, [&] {
                    report::ReportObject& object = section.ReportObjects().Item(o);
                    if (object.Kind() != report::LineObject)
                        object.setSuppress(suppress);
                });
        }
    });
}

} // namespace pendrel
