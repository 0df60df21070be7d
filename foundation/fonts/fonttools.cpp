#include "foundation/fonts/fonttools.h"

#include "foundation/common/isloaded.h"
#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "platform/runtime/numbers.h"

namespace pendrel {

namespace {

FontTools* gFontTools = nullptr;

// Toggles bold or italic of the current slot and refreshes what shows it.
void formatClick(QStringView procedure, bool bold)
{
    runProcedure(procedure, u"MISC", [&](Steps& step) {
        int slot = 0;
        step(10, [&] { slot = fontSlotForActivity(CurrentActivity); });
        if (bold)
            step(20, [] { DoEvents(); });
        step(30, [&] { LoadFont(slot, PictureFont); });
        step(40, [&] {
            if (bold)
                PictureFont.setBold(!PictureFont.bold());
            else
                PictureFont.setItalic(!PictureFont.italic());
        });
        step(50, [&] { SaveFont(slot, PictureFont); });
        step(60, [] { SetCmbFonts(); });
        if (step.test(70, [] { return IsLoaded(QStringLiteral("frmaddressrpt")); })) {
            step(80, [] { ReturnToAddressBook = false; });
            step(90, [] {
                if (gFontTools)
                    gFontTools->RefreshOEReport();
            });
        }
        if (step.test(100, [] { return CurrentActivity == u"M" || CurrentActivity == u"L"; })) {
            step(110, [] {
                if (gFontTools)
                    gFontTools->LoadEnvix();
            });
        } else if (step.test(120,
                             [] { return CurrentActivity == u"B" || CurrentActivity == u"R"; })) {
            step(130, [] {
                if (gFontTools)
                    gFontTools->RefreshReport();
            });
        }
    });
}

} // namespace

void setFontTools(FontTools* tools)
{
    gFontTools = tools;
}

FontTools* fontTools()
{
    return gFontTools;
}

int fontSlotForActivity(const QString& activity)
{
    static const struct { char16_t code; int slot; } kSlots[] = {
        {u'A', 3}, {u'P', 4}, {u'D', 5}, {u'C', 6}, {u'M', 2}, {u'L', 2}, {u'B', 7}, {u'R', 9},
    };
    if (activity.size() != 1)
        return 0;
    for (const auto& s : kSlots) {
        if (activity.front() == QChar(s.code))
            return s.slot;
    }
    return 0;
}

void FormatBoldClick()
{
    formatClick(u"FormatBoldClick", true);
}

void FormatItalicClick()
{
    formatClick(u"FormatItalicClick", false);
}

void SetCmbFonts()
{
    runProcedure(u"SetCmbFonts", u"MISC", [](Steps& step) {
        step(10, [] { DoEvents(); });
        FontTools* tools = gFontTools;
        if (!tools)
            return;
        step(20, [&] {
            tools->setFontSizeText(QString::number(qint64(roundHalfEven(PictureFont.size()))));
        });
        step(30, [&] { tools->setToolbarButtonValue(QStringLiteral("Bold"), PictureFont.bold() ? 1 : 0); });
        step(40, [&] {
            tools->setToolbarButtonValue(QStringLiteral("Italic"), PictureFont.italic() ? 1 : 0);
        });
        QStringList entries;
        QString wanted;
        step(50, [&] {
            entries = tools->fontNameEntries();
            wanted = PictureFont.name().trimmed().toLower();
        });
        for (int i = 0; i < entries.size(); ++i) {
            if (step.test(60, [&] { return entries[i].trimmed().toLower() == wanted; })) {
                step(70, [&] { tools->selectFontNameEntry(i); });
                break;
            }
        }
    });
}

} // namespace pendrel
