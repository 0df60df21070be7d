// File > Print, Printer Setup, Page Setup, Help > Report Help, the font and
// colour commands and the toolbar's double-click.

#include "shell/tests/shellfixture.h"

#include "foundation/common/isloaded.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/runtime/colors.h"
#include "shell/addressbookhost.h"
#include "shell/outputcommands.h"
#include "shell/programwiring.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Every call the commands make of the windows and of the rebuilds, in order.
class RecordingWindows : public OutputWindows
{
public:
    // Besides noting the call it sets the activity to M, so that a command which opens the preview
    // and then goes on finds the preview as the current output.
    void openPreview() override
    {
        calls << u"openPreview"_s;
        CurrentActivity = u"M"_s;
    }
    void previewPrint() override { calls << u"previewPrint"_s; }
    void previewPrinterSetup() override { calls << u"previewPrinterSetup"_s; }
    void addressReportPrint() override { calls << u"addressReportPrint"_s; }
    void addressReportPrinterSetup() override { calls << u"addressReportPrinterSetup"_s; }
    void dateReportPrint() override { calls << u"dateReportPrint"_s; }
    void dateReportPrinterSetup() override { calls << u"dateReportPrinterSetup"_s; }
    void pageSetup() override { calls << u"pageSetup"_s; }

    // Names in the order of the calls. The fixture's rebuild commands append here as well, so one
    // list shows the order across both.
    QStringList calls;
};

// The main window runs as usual, but its output windows and rebuild commands are replaced by ones
// that only take notes, so a test sees which calls a command makes without any report being laid
// out.
class OutputCommands : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The address book is registered before the start. Its last function may cast to FakeBook
        // because the first one is what creates the form.
        registerAddressBook(false, {[] { return new FakeBook(u"AddressBook"_s); }, {}, {},
                                    [](Form* f) -> QWidget* { return static_cast<FakeBook*>(f)->list; }});
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        setOutputWindows(&windows);
        // Captured by value, since the loop variable is gone by the time a command runs.
        for (const QString& rebuild : {u"RefreshOEReport"_s, u"RefreshReport"_s, u"LoadEnvix"_s})
            frmMDI::setCommand(rebuild, [this, rebuild] { windows.calls << rebuild; });
        // At least one printer must be installed, or Print stops at the message that there is
        // none.
        installPrinters({std::make_shared<RecordingPrinter>()});
        scriptedPrompts().asked.clear();
    }

    // The program is shut down while the hooks still work. Then the commands and the window
    // pointer that refer to this fixture are taken away, because they would outlive it.
    // UpdatingControls is global and some tests leave it true, so it is reset as well.
    void TearDown() override
    {
        shutDown();
        for (const QString& rebuild : {u"RefreshOEReport"_s, u"RefreshReport"_s, u"LoadEnvix"_s})
            frmMDI::setCommand(rebuild, {});
        setOutputWindows(nullptr);
        resetPrinters();
        registerAddressBook(false, {});
        UpdatingControls = false;
        ShellTest::TearDown();
    }

    void run(const char* item) { main->menuItem(QString::fromLatin1(item))->trigger(); }

    // Reads the slot from the store each time, so a test sees what was saved and not the font in
    // use.
    static FontRecord slot(int number)
    {
        FontRecord font;
        LoadFont(number, font);
        return font;
    }

    frmMDI* main = nullptr;
    RecordingWindows windows;
};

TEST_F(OutputCommands, EachActivityHandsTheCommandsToTheWindowThatOwnsItsOutput)
{
    struct Case
    {
        const char* activity;
        const char* print;      // "" shows "Nothing to Print"
        const char* setup;      // calls, comma-separated
        const char* pageSetup;  // the call, "" for none
        int helpTopic;
    };
    // The activity alone picks the receiver. For " " and "S" there is nothing to print, yet
    // Printer Setup still goes to the address report. For "L" the preview is opened first and then
    // asked for its printer setup. A help topic of 0 means that no help opens.
    const Case cases[] = {
        {" ", "", "addressReportPrinterSetup", "", 0},
        {"S", "", "addressReportPrinterSetup", "", 0},
        {"L", "", "openPreview,previewPrinterSetup", "", 0},
        // The label preview's page is set up in the printer's dialog.
        {"M", "previewPrint", "previewPrinterSetup", "previewPrinterSetup", 0},
        {"A", "addressReportPrint", "addressReportPrinterSetup", "pageSetup", 2190},
        {"P", "addressReportPrint", "addressReportPrinterSetup", "pageSetup", 2195},
        {"D", "addressReportPrint", "addressReportPrinterSetup", "pageSetup", 2197},
        {"C", "addressReportPrint", "addressReportPrinterSetup", "pageSetup", 2199},
        {"B", "dateReportPrint", "dateReportPrinterSetup", "pageSetup", 2200},
        {"R", "dateReportPrint", "dateReportPrinterSetup", "pageSetup", 2198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        const QString activity = QString::fromLatin1(c.activity);
        windows.calls.clear();
        helpTopics.clear();
        scriptedPrompts().asked.clear();

        const QString print = QString::fromLatin1(c.print);
        // An answer is queued only for the rows that should show the message.
        if (print.isEmpty())
            scriptedPrompts().answer(vbOK);
        // Set again before each command, because the printer setup of the "L" row moves the
        // activity on to "M".
        CurrentActivity = activity;
        main->mnuPrint_Click();
        if (print.isEmpty()) {
            EXPECT_TRUE(windows.calls.isEmpty());
            ASSERT_EQ(scriptedPrompts().asked.size(), 1);
            const auto& box = scriptedPrompts().asked.first();
            EXPECT_FALSE(box.isMsgBox2);
            EXPECT_EQ(box.title, u"Nothing to Print"_s);
            EXPECT_EQ(box.text, u"You must first display a report, labels or envelopes before printing"_s);
            EXPECT_EQ(box.style, vbOKOnly);
        } else {
            EXPECT_EQ(windows.calls, QStringList{print});
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
        }

        windows.calls.clear();
        CurrentActivity = activity;
        main->mnuPrinterSetup_Click();
        // "openPreview,previewPrinterSetup" becomes two entries, so the order is checked too.
        // Splitting an empty text would give a list with one empty entry, not an empty list, which
        // is why the optional calls test isEmpty() first.
        EXPECT_EQ(windows.calls, QString::fromLatin1(c.setup).split(u','));

        windows.calls.clear();
        CurrentActivity = activity;
        main->mnuPageSetup_Click();
        const QString pageSetup = QString::fromLatin1(c.pageSetup);
        EXPECT_EQ(windows.calls, pageSetup.isEmpty() ? QStringList{} : QStringList{pageSetup});

        main->mnuReportHelp_Click();
        EXPECT_EQ(helpTopics, c.helpTopic ? QList<int>{c.helpTopic} : QList<int>{});
    }
}

TEST_F(OutputCommands, WithNoPrinterAtAllPrintOnlyExplainsWhileTheSetUpsStillRun)
{
    installPrinters({});
    // " " and "L" would otherwise bring up "Nothing to Print", so they show that the check for a
    // printer comes first.
    for (const char* activity : {" ", "L", "M", "A", "B"}) {
        SCOPED_TRACE(activity);
        CurrentActivity = QString::fromLatin1(activity);
        scriptedPrompts().asked.clear();
        windows.calls.clear();

        // This box is answered by the text of its button, where the plain message box above is
        // answered with vbOK.
        scriptedPrompts().answer(u"OK"_s);
        main->mnuPrint_Click();

        EXPECT_TRUE(windows.calls.isEmpty());
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        const auto& box = scriptedPrompts().asked.first();
        EXPECT_TRUE(box.isMsgBox2);
        EXPECT_EQ(box.title, u"No Printers Installed"_s);
        EXPECT_EQ(box.text, u"You do not have any printers set up on your computer.  Please install a "
                            "printer in Windows before trying to print."_s);
        EXPECT_EQ(box.buttons, u"OK"_s);
        EXPECT_EQ(box.helpContextId, 0);
        EXPECT_FALSE(box.showAgainIn);
    }

    // Both set-ups pass straight through to the windows, although the printer list is still empty.
    CurrentActivity = u"A"_s;
    windows.calls.clear();
    main->mnuPrinterSetup_Click();
    main->mnuPageSetup_Click();
    EXPECT_EQ(windows.calls, (QStringList{u"addressReportPrinterSetup"_s, u"pageSetup"_s}));
}

TEST_F(OutputCommands, ThePdfPrinterAloneIsEnoughToPrint)
{
    installPrinters({std::make_shared<PdfPrinter>()});
    CurrentActivity = u"B"_s;

    // Goes through the toolbar button, so its link to the Print command is covered as well.
    main->button(u"Print"_s)->trigger();

    EXPECT_EQ(windows.calls, QStringList{u"dateReportPrint"_s});
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// The program as main wires it, printing to PDF only.
class PrintedReportNames : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Wired before the start, with the real output windows: the reports must exist for their
        // titles to be proposed.
        wireProgram();
        installPrinters({std::make_shared<PdfPrinter>()});
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
    }

    void TearDown() override
    {
        // The program goes down while its printer is still installed; only then are the printers
        // reset.
        shutDown();
        resetPrinters();
        ShellTest::TearDown();
    }

    frmMDI* main = nullptr;
};

// Each report printed to PDF proposes a file named as its window's title
// says, a title the user gave it included, not after the design it is laid
// out in (which four reports share).
TEST_F(PrintedReportNames, EachReportProposesItsOwnTitle)
{
    for (const int hint : {903, 904, 905})
        SetNOption(hint, 0);
    // Option 8 holds the title the user gave the custom report; the mnuCustom row below expects it
    // as the file name.
    SetSOption(8, u"Family Notes"_s);
    const struct
    {
        const char* item;
        const char16_t* proposed;
    } cases[] = {
        {"mnuAddress", u"Address Report"},
        {"mnuPhone", u"Phone Report"},
        {"mnuDetails", u"Detail Report"},
        {"mnuCustom", u"Family Notes"},
        {"mnuBirthDates", u"Birthday Report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        main->menuItem(QString::fromLatin1(c.item))->trigger();
        // Cleared after the report has opened, so the count below covers only what Print asks.
        scriptedPrompts().asked.clear();
        // No value means that the print dialog is cancelled. The proposed file is read from the
        // recorded request, so nothing needs to be printed.
        scriptedPrompts().answerPrint(std::nullopt);
        main->menuItem(u"mnuPrint"_s)->trigger();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        // Strips the folder and the last extension: "Family Notes.pdf" in any folder leaves
        // "Family Notes".
        EXPECT_EQ(QFileInfo(scriptedPrompts().asked[0].print.outputFile).completeBaseName(),
                  QString::fromUtf16(c.proposed));
    }
}

// ---------------------------------------------------------------------------
// Fonts

FontChoice courier()
{
    // Name and size differ from those of a default FontRecord (Arial, 10), so a stored choice
    // cannot be mistaken for an untouched slot. Italic stays off, to show that it is not switched
    // on by mistake.
    FontChoice font;
    font.name = u"Courier New"_s;
    font.size = 14;
    font.bold = true;
    font.underline = true;
    return font;
}

TEST_F(OutputCommands, TheFontDialogStoresTheSlotOfTheActivityAndRebuildsItsView)
{
    struct Case
    {
        const char* activity;
        int slot;  // 0: nothing stored
        const char* rebuild;
        bool clearsReturn;
    };
    // Each of A, P, D and C has its own slot but they share one rebuild, and only they clear
    // ReturnToAddressBook. B and R share the other report's rebuild. "L" and " " store nothing and
    // rebuild nothing.
    const Case cases[] = {
        {"A", 3, "RefreshOEReport", true}, {"P", 4, "RefreshOEReport", true},
        {"D", 5, "RefreshOEReport", true}, {"C", 6, "RefreshOEReport", true},
        {"B", 7, "RefreshReport", false},  {"R", 9, "RefreshReport", false},
        {"M", 2, "LoadEnvix", false},      {"L", 0, "", false},
        {" ", 0, "", false},
    };
    const int fontSlots[] = {2, 3, 4, 5, 6, 7, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        // All slots go back to the default for each row, so a write to a wrong slot shows.
        for (int s : fontSlots)
            SaveFont(s, FontRecord());
        windows.calls.clear();
        ReturnToAddressBook = true;
        CurrentActivity = QString::fromLatin1(c.activity);
        scriptedPrompts().answerFont(courier());

        main->mnu_Font_Click();

        for (int s : fontSlots) {
            const FontRecord stored = slot(s);
            // For "P" slot 4 must hold Courier New and the other six Arial; for a row with slot 0
            // all seven stay Arial.
            EXPECT_EQ(stored.name(), s == c.slot ? u"Courier New"_s : u"Arial"_s) << "slot " << s;
        }
        if (c.slot != 0) {
            const FontRecord stored = slot(c.slot);
            EXPECT_EQ(stored.size(), 14);
            EXPECT_TRUE(stored.bold());
            EXPECT_TRUE(stored.underline());
            EXPECT_FALSE(stored.italic());
        }
        // The font in use takes the choice in each row, even where no slot is written.
        EXPECT_EQ(PictureFont.name(), u"Courier New"_s);
        const QString rebuild = QString::fromLatin1(c.rebuild);
        EXPECT_EQ(windows.calls, rebuild.isEmpty() ? QStringList{} : QStringList{rebuild});
        // It was set to true above, so false can only come from the command.
        EXPECT_EQ(ReturnToAddressBook, !c.clearsReturn);
        EXPECT_EQ(main->cmbFontSize->currentText(), u"14"_s) << "the toolbar shows the new font";
    }
}

TEST_F(OutputCommands, CancelInTheFontDialogStoresTheFontUnchangedAndRebuildsOnce)
{
    FontRecord working;
    working.setName(u"Times New Roman"_s);
    working.setSize(11);
    working.setItalic(true);
    // The slot and the font in use differ on purpose: the dialog must offer the font in use, and
    // after Cancel slot 7 holds that font and no longer the default.
    SaveFont(7, FontRecord());
    PictureFont = working;
    CurrentActivity = u"B"_s;
    scriptedPrompts().answerFont(std::nullopt);

    main->mnu_Font_Click();

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const FontChoice offered = scriptedPrompts().asked.first().font;
    EXPECT_EQ(offered.name, u"Times New Roman"_s);
    EXPECT_EQ(offered.size, 11);
    EXPECT_TRUE(offered.italic);
    EXPECT_EQ(slot(7), working);
    // Cancel does not skip the rebuild; it still runs exactly once.
    EXPECT_EQ(windows.calls, QStringList{u"RefreshReport"_s});
}

TEST_F(OutputCommands, TheNameBoxAlsoRebuildsALoadedHiddenAddressReport)
{
    // A plain form will do, because the name is what makes it count as the loaded address report.
    // Hidden, it must be rebuilt all the same.
    Form* report = Forms::create<Form>(u"frmAddressRpt"_s);
    report->hide();
    main->cmbFonts->clear();
    main->cmbFonts->addItems({u"Arial"_s, u"Courier New"_s});
    main->cmbFonts->setCurrentIndex(1);
    FontRecord stored;
    stored.setSize(16);
    // A size of 16 differs from the default 10, so the test can tell a changed name from a whole
    // new record.
    SaveFont(2, stored);

    struct Case
    {
        bool updating;
        QStringList calls;
    };
    const Case cases[] = {
        {false, {u"RefreshOEReport"_s, u"LoadEnvix"_s}},
        // Code filling the boxes: the slot is still stored and the report
        // rebuilt, the preview is left alone.
        {true, {u"RefreshOEReport"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updating);
        // Put back for each row, since the row before has already changed the name in slot 2.
        SaveFont(2, stored);
        windows.calls.clear();
        ReturnToAddressBook = true;
        UpdatingControls = c.updating;
        CurrentActivity = u"M"_s;

        main->cmbFonts_Click();

        EXPECT_EQ(windows.calls, c.calls);
        EXPECT_EQ(slot(2).name(), u"Courier New"_s);
        EXPECT_EQ(slot(2).size(), 16) << "only the name changes";
        // Cleared in both rows, though the activity is M; in the font dialog test, where this
        // report is not loaded, M leaves it set.
        EXPECT_FALSE(ReturnToAddressBook);
    }
    Forms::unload(report);
}

TEST_F(OutputCommands, TheNameBoxInTheLabelSelectionStoresTheDeliveryAddressFont)
{
    main->cmbFonts->clear();
    main->cmbFonts->addItems({u"Arial"_s, u"Courier New"_s});
    main->cmbFonts->setCurrentIndex(1);
    SaveFont(2, FontRecord());
    CurrentActivity = u"L"_s;

    // Sends the box's own signal and does not call the handler, so the connection is tested too.
    // Here "L" writes slot 2, whereas the font dialog stores nothing for it.
    emit main->cmbFonts->activated(1);

    EXPECT_EQ(slot(2).name(), u"Courier New"_s);
    EXPECT_TRUE(windows.calls.isEmpty());
}

TEST(FontSizeText, LeadingNumberRoundedHalfToEvenWithTwelveForNoneAndNinetyNineAtMost)
{
    // Halves go to the even neighbour: 10.5 gives 10, 11.5 gives 12, and 12.5 also gives 12. What
    // is below 1 after rounding counts as no size, so 0.4 and .5 both become 0 and then 12. Blanks
    // inside are skipped (" 1 4 " is 14). 1e9 is a number and is held at 99, but 1e999 is too
    // large for a double and falls back to 12.
    const std::pair<const char*, int> cases[] = {
        {"10", 10},  {"10.5", 10}, {"11.5", 12}, {"12.5", 12}, {" 1 4 ", 14}, {"12pt", 12},
        {"abc", 12}, {"", 12},     {"0", 12},    {"-5", 12},   {"0.4", 12},   {"1e9", 99},
        {"100", 99}, {"99", 99},   {".5", 12},   {"1e999", 12},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(fontSizeFromText(QString::fromLatin1(text)), size) << text;

    // While typing only a number above 99 is replaced, 99.4 included. Other texts stay as they
    // are, even those that would give 12, so that the user can finish typing.
    const std::pair<const char*, const char*> typed[] = {
        {"100", "99"}, {"1e9", "99"}, {"99.4", "99"}, {"99", "99"}, {"abc", "abc"}, {"-500", "-500"}, {"", ""},
    };
    for (const auto& [text, after] : typed)
        EXPECT_EQ(typedFontSizeText(QString::fromLatin1(text)), QString::fromLatin1(after)) << text;
}

TEST_F(OutputCommands, ATypedSizeIsCutTo99OnReleaseAndAppliedOnEnter)
{
    // lineEdit() returns null for a box that is not editable, so this must hold before the next
    // line is used.
    ASSERT_TRUE(main->cmbFontSize->isEditable());
    QLineEdit* edit = main->cmbFontSize->lineEdit();
    SaveFont(3, FontRecord());
    CurrentActivity = u"A"_s;

    main->cmbFontSize->setEditText(u"100"_s);
    // Setting the text sends no key, so the release of the 0 that completes "100" is sent by hand;
    // it is what triggers the cut to 99.
    QKeyEvent zero(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, u"0"_s);
    QCoreApplication::sendEvent(edit, &zero);
    EXPECT_EQ(main->cmbFontSize->currentText(), u"99"_s);
    EXPECT_EQ(slot(3).size(), 10) << "only Enter applies";
    EXPECT_TRUE(windows.calls.isEmpty());

    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    EXPECT_EQ(slot(3).size(), 99);
    EXPECT_EQ(windows.calls, QStringList{u"RefreshOEReport"_s});

    windows.calls.clear();
    main->cmbFontSize->setEditText(u"abc"_s);
    // 13 is the key code of Enter. The text "abc" is left alone while typing, but on Enter it
    // counts as 12, which replaces the 99 stored before.
    main->cmbFontSize_KeyUp(13, 0);
    EXPECT_EQ(slot(3).size(), 12);

    // Code filling the box: nothing is loaded, stored or rebuilt.
    windows.calls.clear();
    UpdatingControls = true;
    main->cmbFontSize->setEditText(u"20"_s);
    main->cmbFontSize_KeyUp(13, 0);
    EXPECT_EQ(slot(3).size(), 12);
    EXPECT_TRUE(windows.calls.isEmpty());
}

TEST_F(OutputCommands, ThePickedSizeGoesToTheSlotOfTheActivity)
{
    // With "L" the picked size goes to slot 0 and no view is rebuilt, while the other rows use the
    // same slots and rebuilds as the font dialog.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"M", 2, "LoadEnvix"}, {"R", 9, "RefreshReport"}, {"C", 6, "RefreshOEReport"}, {"L", 0, ""},
    };
    for (const auto& [activity, number, rebuild] : cases) {
        SCOPED_TRACE(activity);
        SaveFont(number, FontRecord());
        windows.calls.clear();
        CurrentActivity = QString::fromLatin1(activity);
        main->cmbFontSize->setEditText(u"18"_s);

        main->cmbFontSize_Click();

        EXPECT_EQ(slot(number).size(), 18);
        const QString view = QString::fromLatin1(rebuild);
        EXPECT_EQ(windows.calls, view.isEmpty() ? QStringList{} : QStringList{view});
    }
}

// ---------------------------------------------------------------------------
// Font colour

TEST_F(OutputCommands, FontColorStoresTheChosenColourAndRebuildsThePreview)
{
    SetNOption(519, colorNumber(QColor(0, 128, 0)));
    CurrentActivity = u"L"_s;
    scriptedPrompts().answerColor(QColor(255, 0, 0));

    main->mnuFontColor_Click();

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    // The dialog must open on the stored colour, so the number in option 519 has to turn back into
    // the same green.
    EXPECT_EQ(scriptedPrompts().asked.first().color, QColor(0, 128, 0));
    // Red sits in the lowest byte of the stored number: (255, 0, 0) gives 255, where red in the
    // highest of three bytes would give 16711680.
    EXPECT_EQ(GetNOption(519, -1), 255);
    EXPECT_EQ(windows.calls, QStringList{u"LoadEnvix"_s});
    EXPECT_FALSE(IsLoaded(u"frmCommonDialog"_s));
}

TEST_F(OutputCommands, CancelInTheColourDialogStoresNothing)
{
    SetNOption(519, colorNumber(QColor(0, 128, 0)));
    scriptedPrompts().answerColor(std::nullopt);

    main->mnuFontColor_Click();

    // The default of -1 would show if the option had been removed, so this proves that the old
    // green is still stored.
    EXPECT_EQ(GetNOption(519, -1), colorNumber(QColor(0, 128, 0)));
    EXPECT_TRUE(windows.calls.isEmpty());
}

// ---------------------------------------------------------------------------
// Toolbar double-click

TEST_F(OutputCommands, DoubleClickRestoresAMaximisedAddressBookOntoTheScreen)
{
    Form* book = addressBook();
    ASSERT_NE(book, nullptr);
    main->setChildVisible(book, true);
    // Once shown as a child, the form sits inside an MDI frame; position and maximised state
    // belong to that frame and not to the form.
    auto* frame = qobject_cast<QMdiSubWindow*>(book->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    // Partly off the area at the top left, so a later move to (0, 0) can be seen.
    frame->setGeometry(-40, -30, 300, 200);

    main->PNOToolbar_DblClick();
    EXPECT_EQ(frame->pos(), QPoint(-40, -30)) << "a window not maximised is left alone";

    frame->showMaximized();
    ASSERT_TRUE(frame->isMaximized());
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A real double-click event sent to the toolbar, where the first check called the handler
    // directly.
    QCoreApplication::sendEvent(main->PNOToolbar, &click);

    EXPECT_FALSE(frame->isMaximized());
    // Restoring alone would bring back (-40, -30). The handler also moves the frame to the corner
    // but keeps the 300 by 200 size from before it was maximised.
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(frame->size(), QSize(300, 200));
}

// A window that comes up maximised over a maximised one (the envelope
// preview over a report) restores the one below while it shows; once it goes,
// the one below is maximised again, as it was, whether the window above is
// hidden or unloaded.
TEST_F(OutputCommands, AWindowBelowAMaximisedOneIsMaximisedAgainWhenThatGoes)
{
    // A working window of the main window's, shown maximised; its frame.
    auto showMaximised = [this](const QString& name) {
        // The maximised state is set before the form becomes a visible child, so that its frame
        // comes up maximised at once, as the preview does.
        auto* window = new Form(name);
        Forms::load(window);
        window->resize(400, 300);
        window->setWindowState(Qt::WindowMaximized);
        main->setChildVisible(window, true);
        return window;
    };
    auto frameOf = [](Form* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); };
    // One round for each way the upper window can go: hidden it still exists, unloaded it does
    // not.
    for (const bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "unloaded" : "hidden");
        Form* below = showMaximised(u"frmBelow"_s);
        QMdiSubWindow* belowFrame = frameOf(below);
        ASSERT_NE(belowFrame, nullptr);
        ASSERT_TRUE(belowFrame->isMaximized());

        Form* above = showMaximised(u"frmAbove"_s);
        ASSERT_NE(frameOf(above), nullptr);
        EXPECT_TRUE(frameOf(above)->isMaximized());

        if (unload)
            Forms::unload(above);
        else
            above->hide();
        // Lets pending events run before the state is read, so work that follows the upper
        // window's going has been done.
        QCoreApplication::processEvents();
        EXPECT_TRUE(belowFrame->isMaximized());
        Forms::unload(above);
        Forms::unload(below);
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace pendrel::test
