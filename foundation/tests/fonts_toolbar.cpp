// The font tools of the main window's toolbar: what SetCmbFonts shows, and
// which slot Bold and Italic change and which windows they rebuild.

#include "foundation/fonts/fonts.h"
#include "foundation/fonts/fonttools.h"
#include "foundation/options/databases.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;

// Records what the routines do to the toolbar and the windows.
class FakeFontTools : public FontTools
{
public:
    // Keeps the last value for each key, so a test sees the final state of a button and not how
    // often it was set.
    void setToolbarButtonValue(const QString& key, int value) override { buttons[key] = value; }
    QStringList fontNameEntries() const override { return entries; }
    void selectFontNameEntry(int index) override { selected = index; }
    void setFontSizeText(const QString& text) override { sizeText = text; }
    // The three rebuild calls add to one list, so comparing it checks their order as well as which
    // of them ran.
    void RefreshOEReport() override { refreshed.append(u"AddressReport"_s); }
    void LoadEnvix() override { refreshed.append(u"Preview"_s); }
    void RefreshReport() override { refreshed.append(u"DateReport"_s); }

    QStringList entries = {u"Arial"_s, u"Courier New"_s, u"Times New Roman"_s, u"Verdana"_s};
    QMap<QString, int> buttons;
    // Entries are numbered from 0, so -2 can only mean that no entry was selected.
    int selected = -2;
    QString sizeText;
    QStringList refreshed;
};

class FontToolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        OptionsDatabase = dao::Database::create(mDir.filePath(u"options.mdb"_s));
        PictureFont = FontRecord();
        // Hands out a pointer to a member of this fixture. TearDown takes it back before the
        // object is destroyed.
        setFontTools(&tools);
    }
    void TearDown() override
    {
        setFontTools(nullptr);
        OptionsDatabase.close();
        PictureFont = FontRecord();
        // Activity, address book flag and working font are globals, so each is put back for the
        // next test.
        CurrentActivity = u" "_s;
        ReturnToAddressBook = false;
    }

    FontRecord stored(int slot)
    {
        FontRecord f;
        // Reading goes through LoadFont and is not free of side effects: a slot that does not
        // exist is written first, and the working font becomes Arial 10 on the way.
        LoadFont(slot, f);
        return f;
    }

    QTemporaryDir mDir;
    FakeFontTools tools;
};

TEST_F(FontToolbar, ShowsTheWorkingFont)
{
    // Names match with outer blanks and case ignored, so "times new roman " finds entry 2. Sizes
    // are shown in whole points with a half going to the even number: 10.5 gives "10", 11.5 gives
    // "12" and 12.5 gives "12". A name without an entry here leaves the selection alone.
    const struct {
        const char* name;
        double size;
        bool bold, italic;
        const char* sizeText;
        int selected;  // -2: no entry selected by the call
    } cases[] = {
        {"times new roman ", 10.5, false, false, "10", 2},
        {"  VERDANA", 11.5, true, false, "12", 3},
        {"Arial", 12.5, false, true, "12", 0},
        {"Wingdings", 9, true, true, "9", -2},
        {"", 8, false, false, "8", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case that selects nothing would still show the entry chosen by the case
        // before.
        tools.selected = -2;
        PictureFont.setName(QString::fromLatin1(c.name));
        PictureFont.setSize(c.size);
        PictureFont.setBold(c.bold);
        PictureFont.setItalic(c.italic);

        SetCmbFonts();

        EXPECT_EQ(tools.sizeText, QString::fromLatin1(c.sizeText));
        EXPECT_EQ(tools.buttons.value(u"Bold"_s), c.bold ? 1 : 0);
        EXPECT_EQ(tools.buttons.value(u"Italic"_s), c.italic ? 1 : 0);
        EXPECT_EQ(tools.selected, c.selected);
    }
}

// The screen's own list holds the installed families, not the names the
// stored fonts carry: Arial and Times New Roman are drawn in their metric
// twins, and the box shows those rather than its first entry.
TEST_F(FontToolbar, ANameWithoutAnEntryShowsTheFontDrawnInItsPlace)
{
    tools.entries = {u"C059 [UKWN]"_s, u"DejaVu Math TeX Gyre"_s, u"Liberation Mono"_s,
                     u"Liberation Sans [1ASC]"_s, u"Liberation Serif"_s};
    // "Arial" must reach "Liberation Sans [1ASC]" at 3, so the bracketed part of an entry cannot
    // count against a match. The last two names are entries themselves, and the full text with its
    // brackets matches as well.
    const struct {
        const char* name;
        int selected;
    } cases[] = {
        {"Arial", 3},
        {"times new roman", 4},
        {"Courier New", 2},
        {"Liberation Mono", 2},
        {"c059 [ukwn]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools.selected = -2;
        PictureFont.setName(QString::fromLatin1(c.name));
        SetCmbFonts();
        EXPECT_EQ(tools.selected, c.selected);
    }
}

TEST_F(FontToolbar, BoldAndItalicToggleTheSlotAndRebuildWhatShowsIt)
{
    // The activity picks the slot, and M and L share slot 2. A loaded address report is rebuilt
    // first, whatever the activity; then M and L rebuild the preview, and B and R the date report.
    // A, P, D and C add nothing of their own.
    const struct {
        const char* activity;
        bool addressReportLoaded;
        int slot;
        QStringList refreshed;
    } cases[] = {
        {"A", true, 3, {u"AddressReport"_s}},
        {"P", false, 4, {}},
        {"D", false, 5, {}},
        {"C", true, 6, {u"AddressReport"_s}},
        {"M", true, 2, {u"AddressReport"_s, u"Preview"_s}},
        {"L", false, 2, {u"Preview"_s}},
        {"B", false, 7, {u"DateReport"_s}},
        {"B", true, 7, {u"AddressReport"_s, u"DateReport"_s}},
        {"R", false, 9, {u"DateReport"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity);
        // Drops the form made by an earlier case, which would otherwise still count as a loaded
        // address report.
        Forms::clear();
        if (c.addressReportLoaded)
            Forms::create<Form>(u"frmAddressRpt"_s);
        CurrentActivity = QString::fromLatin1(c.activity);
        ReturnToAddressBook = true;
        // Slots keep their state from case to case. M leaves slot 2 bold and italic, so L then
        // turns both off, and the checks therefore compare with this record and not with fixed
        // values.
        const FontRecord before = stored(c.slot);
        tools.refreshed.clear();

        FormatBoldClick();

        FontRecord after = stored(c.slot);
        EXPECT_EQ(after.bold(), !before.bold());
        EXPECT_EQ(after.italic(), before.italic());
        EXPECT_EQ(PictureFont, after);
        EXPECT_EQ(tools.buttons.value(u"Bold"_s), after.bold() ? 1 : 0);
        EXPECT_EQ(tools.refreshed, c.refreshed);
        // The flag was set to true before the click and is cleared only when the address report is
        // loaded.
        EXPECT_EQ(ReturnToAddressBook, !c.addressReportLoaded);

        tools.refreshed.clear();
        FormatItalicClick();

        after = stored(c.slot);
        // Still compared with the state before both clicks: Italic must keep the change that Bold
        // has just stored.
        EXPECT_EQ(after.bold(), !before.bold());
        EXPECT_EQ(after.italic(), !before.italic());
        EXPECT_EQ(tools.buttons.value(u"Italic"_s), after.italic() ? 1 : 0);
        EXPECT_EQ(tools.refreshed, c.refreshed);
    }
    // Other slots were never touched: the first Bold made slots 1 to 6 plain.
    EXPECT_FALSE(stored(1).bold());
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

TEST_F(FontToolbar, BoldTwiceRestoresTheSlot)
{
    CurrentActivity = u"D"_s;
    // Nothing has read the slot yet, so the click itself has to cope with the missing table before
    // it can toggle slot 5.
    FormatBoldClick();
    EXPECT_TRUE(stored(5).bold());
    EXPECT_EQ(stored(5).weight(), 700);
    FormatBoldClick();
    EXPECT_FALSE(stored(5).bold());
    // The weight must go back along with the flag, or the slot would be stored as plain with
    // weight 700.
    EXPECT_EQ(stored(5).weight(), 400);
}

TEST_F(FontToolbar, WithoutToolsOnlyTheStoreChanges)
{
    setFontTools(nullptr);
    CurrentActivity = u"R"_s;
    // The new state has to be stored even though there is no toolbar to show it and no window to
    // rebuild.
    FormatItalicClick();
    EXPECT_TRUE(stored(9).italic());
    SetCmbFonts();
    // The fake is still alive but no longer installed, so its empty text shows that SetCmbFonts
    // did not reach it.
    EXPECT_TRUE(tools.sizeText.isEmpty());
}

} // namespace
} // namespace pendrel
