/*
 * Flips bold or italic in the stored font that belongs to the current activity, then brings the
 * toolbar and the window showing that font in line with it. A click maps CurrentActivity to a
 * slot, loads the slot into PictureFont, changes it there and saves it back; SetCmbFonts then
 * reads PictureFont, so it has to run after the change. Windows are reached through one installed
 * FontTools pointer, and while that is null no toolbar or report is touched.
 */
#include "foundation/fonts/fonttools.h"

#include "foundation/common/isloaded.h"
#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "platform/runtime/numbers.h"

#include <QFontInfo>

using namespace Qt::StringLiterals;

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
        // Loading first makes the toggle start from the slot's stored state, not from whatever
        // slot PictureFont held before.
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
            // Cleared before the rebuild, so RefreshOEReport already finds it false.
            step(80, [] { ReturnToAddressBook = false; });
            step(90, [] {
                if (gFontTools)
                    gFontTools->RefreshOEReport();
            });
        }
        // M and L share slot 2 and one preview; B and R have slots 7 and 9 but are redrawn by the
        // same call.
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

// The entry naming `family`, also where the list adds the foundry in
// brackets ("Liberation Sans [1ASC]"); -1 when none does.
int entryOfFamily(const QStringList& entries, const QString& family)
{
    const QString wanted = family.trimmed().toLower();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        const QString entry = entries[i].trimmed().toLower();
        if (entry == wanted)
            return i;
        if (entry.endsWith(u']')) {
            // For "liberation sans [1asc]" the last " [" is at 15, and the 15 characters before it
            // are compared. Requiring a position above 0 keeps an entry that is only a bracket
            // from matching.
            const qsizetype open = entry.lastIndexOf(u" ["_s);
            if (open > 0 && entry.left(open).trimmed() == wanted)
                return i;
        }
    }
    return -1;
}

} // namespace

void setFontTools(FontTools* tools)
{
    // Only the pointer is kept, so the installer must pass nullptr before its object is destroyed.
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
    // Also keeps front() from being called on an empty string. The match below is case-sensitive:
    // "A" gives 3, "a" gives 0.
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
        // Read after DoEvents, since events handled there may install or remove the tools.
        FontTools* tools = gFontTools;
        if (!tools)
            return;
        step(20, [&] {
            // Halves go to the even number: 10.5 shows "10", 11.5 shows "12".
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
        int found = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (step.test(60, [&] { return entries[i].trimmed().toLower() == wanted; })) {
                found = i;
                step(70, [&] { tools->selectFontNameEntry(i); });
                break;
            }
        }
        // A stored name the screen has no font of (Arial where only its
        // metric twin is installed) is drawn in a substitute: the box shows
        // that one rather than staying on whatever entry it held.
        if (found < 0) {
            step(80, [&] {
                // QFontInfo names the family really used for drawing, not the one asked for.
                const int used = entryOfFamily(entries, QFontInfo(PictureFont.toQFont()).family());
                if (used >= 0)
                    tools->selectFontNameEntry(used);
            });
        }
    });
}

} // namespace pendrel
