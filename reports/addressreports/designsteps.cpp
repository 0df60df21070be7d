/*
 * Small steps that set up a design for the address reports: visibility by option, fonts by slot,
 * and the parameters for edition and captions. Visibility goes through setShown, which inverts its
 * argument because objects store whether they are suppressed.
 */
#include "reports/addressreports/designsteps.h"

#include "foundation/edition/edition.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"

using namespace Qt::StringLiterals;

namespace pendrel {

bool isOn(int option)
{
    // Compares without rounding: a stored 0.6 is off.
    return GetNOption(option, -1) == 1;
}

void setShown(const report::ReportDesign& design, const QString& name, bool shown)
{
    design.object(name).setSuppress(!shown);
}

void shownByOption(const report::ReportDesign& design,
                   std::initializer_list<std::pair<const char*, int>> objects)
{
    for (const auto& [name, option] : objects)
        setShown(design, QString::fromLatin1(name), isOn(option));
}

void giveFont(report::ReportObject& object, int fontSlot)
{
    // The font record is loaded anew for each object, so a changed slot takes effect at the next
    // build.
    FontRecord font;
    LoadFont(fontSlot, font);
    report::ReportFont& target = object.Font();
    target.setName(font.name());
    target.setBold(font.bold());
    target.setCharset(font.charset());
    target.setItalic(font.italic());
    target.setSize(font.size());
    target.setStrikethrough(font.strikethrough());
    target.setUnderline(font.underline());
    target.setWeight(font.weight());
}

void afterFormatFormula(report::ReportObject& object)
{
    // A refused formula must not end the formatting of the remaining objects.
    try {
        object.setConditionFormula(report::AfterFormat, u"formula=Chr(9)"_s);
    } catch (...) {
        // An object without this formula keeps its other settings.
    }
}

void setEditionParameter(report::ReportDesign& design)
{
    auto& oe = design.ParameterFields().GetItemByName(u"OE"_s);
    // Without clearing, the value would be added to an earlier one.
    oe.ClearCurrentValueAndRange();
    oe.AddCurrentValue(IsThisOfficeEdition());
}

void setCaptionParameters(report::ReportDesign& design, const QStringList& roofCaptions,
                          const QStringList& personCaptions)
{
    const auto set = [&](const QString& prefix, const QStringList& captions) {
        // Parameters count from 1 and captions from 0: lblCustom1 takes entry 0. A missing entry
        // counts as empty and gives ":".
        for (int i = 1; i <= 5; ++i) {
            auto& caption = design.ParameterFields().GetItemByName(prefix + QString::number(i));
            caption.ClearCurrentValueAndRange();
            caption.AddCurrentValue(captions.value(i - 1) + u":"_s);
        }
    };
    set(u"lblCustom"_s, roofCaptions);
    set(u"lblIndCustom"_s, personCaptions);
}

} // namespace pendrel
