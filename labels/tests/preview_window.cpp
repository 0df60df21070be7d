// The preview window over a recording control: the fill, the buttons, the
// way out and what the window stores as it goes.

#include "previewfixture.h"

#include "foundation/common/isloaded.h"
#include "foundation/fonts/fonts.h"
#include "foundation/programstate.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "labels/preview/frmenvix.h"
#include "tests/support/layoutcheck.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The tests drive the real preview form over a FakeLabel, which keeps the pieces, zoom and items
// it is given and records calls, so the form's effect can be read back. open() writes the shared
// label run and then has LoadEnvix fill the form from it; a test next clicks a button or unloads
// the form, and compares the control, the numbered options, the PieceLayout rows and the main
// window's recorded calls. The layout and stock dialogs are callbacks on the fake, and message
// boxes take queued answers, so both have to be set before the click that needs them. Options and
// activity variables are globals, which is why some tests put them back by hand.
class PreviewWindow : public PreviewTest
{
protected:
    // The control factory has to be in place before a test first calls frmEnvix::instance(),
    // because the form gets its label control from it and fake() relies on the type.
    void SetUp() override
    {
        PreviewTest::SetUp();
        frmEnvix::setControlFactory([](QWidget* parent) {
            auto* label = new FakeLabel(parent);
            // Ten to a sheet for this stock makes a change of stock visible in the page count: 75
            // labels are 3 pages on 8160 - Address and 8 on this one. The key is in lower case
            // while the tests set "5160 - Address".
            label->perSheet.insert(u"5160 - address"_s, 10);
            return label;
        });
        installLabelPreview();
        SetSOption(1, u"8160 - Address"_s);
    }
    // Some of the installed commands hold references to locals of the test body that has just
    // ended, so they are cleared here before a later test could run them. ShuttingDown is reset
    // too, in case a test stopped while it was set.
    void TearDown() override
    {
        PreviewTest::TearDown();
        frmEnvix::setControlFactory({});
        setLabelPreviewLink(nullptr);
        setLabelPreferencesCommand({});
        setReturnAddressCommand({});
        setDateReportEnvixCommand({});
        ShuttingDown = false;
    }

    // The preview filled with `count` labels in the mode.
    static frmEnvix* open(int count, const QString& mode = u"Labels"_s)
    {
        // The run comes first: LoadEnvix reads the texts and the mode from it, so labels set after
        // the fill would not show until the next one.
        setLabels(count);
        labelRun().LabelMode = mode;
        frmEnvix* preview = frmEnvix::instance();
        preview->LoadEnvix();
        return preview;
    }
    // The cast is unchecked. It holds because SetUp's factory makes a FakeLabel; with another
    // factory this would be undefined behaviour.
    static FakeLabel& fake(frmEnvix* preview) { return *static_cast<FakeLabel*>(preview->vuLabel1); }
    // Counts by walking a snapshot to its end. The stock is bound as a parameter, so a quote in
    // its name needs no escaping.
    static int storedRows(const QString& stock)
    {
        dao::Recordset rows = MainDatabase.openRecordset(
            u"select ItemNumber from PieceLayout where PieceName = ? order by ItemNumber"_s,
            dao::RecordsetType::Snapshot, {dao::Value(stock)});
        int count = 0;
        for (; !rows.eof(); rows.moveNext())
            ++count;
        return count;
    }
};

// The order of events inside the fill can't be seen from the end state alone, so the test checks
// both the final flags and the calls recorded on the way.
TEST_F(PreviewWindow, LoadEnvixFillsAndShowsThePreview)
{
    frmEnvix* preview = open(75);
    FakeLabel& label = fake(preview);
    EXPECT_EQ(CurrentActivity, u"M");
    EXPECT_EQ(preview->windowTitle(), u"Labels Print Preview");
    EXPECT_EQ(preview->CommandPiece->text(), u"Label Type");
    EXPECT_TRUE(preview->CommandRetAddr->isHidden());
    EXPECT_EQ(label.PieceName(), u"8160 - Address");
    EXPECT_EQ(CurrentStock, u"8160 - Address");
    EXPECT_EQ(label.pieces.size(), 75);
    // One string carries the whole address: the prefix up to the caret, then the lines parted by
    // carriage returns.
    EXPECT_EQ(label.pieces[0], u"thedata^Name 1\rStreet 1");
    EXPECT_EQ(label.appearance(), vulbl::vuShowSheet);
    EXPECT_EQ(label.CurrentPiece(), 1);
    EXPECT_EQ(label.PrinterTop(), 0);
    EXPECT_EQ(label.zoom(), 100);
    EXPECT_EQ(preview->cmbPageTop->count(), 21);
    EXPECT_EQ(preview->cmbPageTop->currentText(), u"Adjust Print 0");
    // At 30 labels a sheet, 75 labels take two and a half sheets, which counts as 3 pages.
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 1 of 3");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(label.isVisible());
    EXPECT_TRUE(label.refreshOn());
    EXPECT_FALSE(label.FreezeDisplay());
    // The toolbar is on again after the fill, while the recorded "setToolbarEnabled 0" below shows
    // that it was switched off during it.
    EXPECT_TRUE(mainWindow.toolbarEnabled);
    EXPECT_FALSE(mainWindow.busy);
    EXPECT_TRUE(mainWindow.calls.contains(u"SetMenuOptions Report"));
    EXPECT_TRUE(mainWindow.calls.contains(u"setToolbarEnabled 0"));
    EXPECT_TRUE(mainWindow.calls.contains(u"setMenuItemVisible mnuResetLayout 1"));

    // A second fill replaces the pieces; an empty run shows an empty preview.
    preview->LoadEnvix();
    EXPECT_EQ(label.pieces.size(), 75);
    // Emptying the array leaves the mode as it was, so this is a run without labels rather than no
    // run at all. Both page numbers drop to 0 and no box is shown.
    labelRun().LabelTextArray.clear();
    preview->LoadEnvix();
    EXPECT_TRUE(label.pieces.isEmpty());
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 0 of 0");
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PreviewWindow, EnvelopesShowTheReturnAddressButton)
{
    // Option 6 and memo 1 are written before the fill, which turns them into item 2: the option
    // makes it visible and the memo gives its text, closing carriage return included.
    SetNOption(6, 1);
    SaveMemo(1, u"Me\r"_s);
    frmEnvix* preview = open(3, u"Envelopes"_s);
    FakeLabel& label = fake(preview);
    EXPECT_EQ(preview->windowTitle(), u"Envelopes Print Preview");
    EXPECT_EQ(preview->CommandPiece->text(), u"Envelope Type");
    EXPECT_EQ(label.PieceName(), u"Size 10 - Envelope");
    EXPECT_FALSE(preview->CommandRetAddr->isHidden());
    EXPECT_TRUE(label.item(2).visible);
    EXPECT_EQ(label.item(2).text, u"Me\r");
    // The fill itself stores the envelope stock in option 11. Labels keep theirs in option 1, so
    // the two modes don't overwrite each other's last stock.
    EXPECT_EQ(GetSOption(11), u"Size 10 - Envelope");

    int shown = 0;
    setReturnAddressCommand([&] { ++shown; });
    preview->CommandRetAddr->click();
    EXPECT_EQ(shown, 1);
}

// The captions along the top show whole in the wider face they are drawn
// in here, the page display on one line, for labels and for envelopes (with
// the Return Address button); paging moves none of the buttons.
TEST_F(PreviewWindow, ToolbarCaptionsShowWholeOnOneRow)
{
    struct Case
    {
        // The mode and count go into the run; the other two fields are the captions expected from
        // them. The 750 labels give 25 pages, and so a longer page display than the 3 labels do.
        const char* mode;
        int labels;
        const char* piece;
        const char* page;
    };
    const Case cases[] = {
        {"Labels", 3, "Label Type", "Page 1 of 1"},
        {"Envelopes", 3, "Envelope Type", "Page 1 of 1"},
        {"Labels", 750, "Label Type", "Page 1 of 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + std::to_string(c.labels));
        frmEnvix* preview = open(c.labels, QString::fromUtf8(c.mode));
        preview->show();
        // Showing the window only queues its layout work. Without this the widths and positions
        // read below could be those from before the layout.
        QCoreApplication::processEvents();
        EXPECT_EQ(preview->CommandPiece->text(), QString::fromUtf8(c.piece));
        EXPECT_EQ(preview->CommandZoomIn->text(), u"Zoom In +");
        EXPECT_EQ(preview->CommandRetAddr->text(), u"Return Address");
        EXPECT_EQ(preview->CommandRetAddr->isHidden(), QByteArray(c.mode) == "Labels");
        QLabel* page = preview->LabelPagenofn;
        EXPECT_EQ(page->text(), QString::fromUtf8(c.page));
        // Compares the width of the text in the label's own font with the room inside its margins,
        // so a caption that would be cut off fails even though text() returns it whole.
        EXPECT_LE(page->fontMetrics().horizontalAdvance(page->text()), page->contentsRect().width());
        // The label control runs below the window's inside by design.
        QStringList faults = layoutFaults(preview);
        faults.removeIf([](const QString& fault) { return fault.contains(u"vuLabel1"_s); });
        EXPECT_EQ(faults, QStringList());

        // The positions are taken before any paging and compared after going to the last page and
        // back, since a page display that grew with its text would push the buttons along.
        const int next = preview->CommandNextPage->x();
        const int close = preview->CommandSelect->x();
        preview->CommandLastPage->click();
        preview->CommandFirstPage->click();
        EXPECT_EQ(preview->CommandNextPage->x(), next);
        EXPECT_EQ(preview->CommandSelect->x(), close);
        // QRect::right() is the last pixel inside, so one is added to get the width needed. A
        // button at x 700 that is 80 wide has right() 779 and needs a window of at least 780.
        EXPECT_GE(preview->minimumWidth(), preview->CommandSelect->geometry().right() + 1);
        // The next case then starts from a newly made form instead of one laid out for the
        // previous mode.
        Forms::unload(preview);
    }
}

// A run with a label whose address would not fit beside the picture: the
// preview says so on a line of its own between the buttons and the sheet,
// whole at the window's usual and its narrowest width; with no picture
// the line goes and the sheet takes its place again.
TEST_F(PreviewWindow, ThePictureNoteStandsWholeBetweenTheButtonsAndTheSheet)
{
    chooseImage();
    setLabels(3);
    // The form is taken without open(), because notWhole has to be on the control before the first
    // fill asks it which labels don't fit.
    frmEnvix* preview = frmEnvix::instance();
    // Stands in for the control's measuring and returns the indexes of the labels that would be
    // cut. The carriage return after the name keeps "Name 20" from matching "Name 2"; with three
    // labels the answer is index 1 alone, hence "1 label" in the note.
    fake(preview).notWhole = [](int, const QStringList& lists) {
        QList<int> cut;
        for (int i = 0; i < lists.size(); ++i)
            if (lists[i].contains(u"Name 2\r"_s))
                cut.append(i);
        return cut;
    };
    preview->LoadEnvix();
    preview->show();
    QCoreApplication::processEvents();
    // The sheet normally starts as far below the buttons as the buttons are below the window's
    // top. With buttons at y 6 and 24 high that is 2 * 6 + 24 = 36.
    const int sheetTop = 2 * preview->CommandFirstPage->y() + preview->CommandFirstPage->height();
    QLabel* note = preview->LabelPictureNote;
    EXPECT_EQ(note->text(),
              u"1 label prints without the picture: its address would not fit beside it."_s);
    // Both widths are copied into the list before the loop resizes anything, so the first pass
    // keeps the usual width and the second goes to the minimum.
    for (const int width : {preview->width(), preview->minimumWidth()}) {
        SCOPED_TRACE(width);
        preview->resize(width, preview->height());
        QCoreApplication::processEvents();
        EXPECT_TRUE(note->isVisible());
        EXPECT_GE(note->y(), preview->CommandFirstPage->geometry().bottom());
        EXPECT_LT(note->geometry().bottom(), preview->vuLabel1->y());
        QStringList faults = layoutFaults(preview);
        faults.removeIf([](const QString& fault) { return fault.contains(u"vuLabel1"_s); });
        EXPECT_EQ(faults, QStringList());
    }

    // Option 800 holds the chosen image, and 0 means none. The note goes at the next fill, so
    // LoadEnvix has to run again.
    SetNOption(800, 0);
    preview->LoadEnvix();
    QCoreApplication::processEvents();
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(preview->vuLabel1->y(), sheetTop);
    Forms::unload(preview);
}

TEST_F(PreviewWindow, NavigationAndZoom)
{
    frmEnvix* preview = open(75);
    FakeLabel& label = fake(preview);
    // Puts the page display and the four enabled flags into one string, in the order first,
    // previous, next, last, so a failure shows the whole state. "Page 1 of 3 0 0 1 1" means that
    // there is only a way forward.
    auto state = [&] {
        return QStringList{preview->LabelPagenofn->text(),
                           QString::number(preview->CommandFirstPage->isEnabled()),
                           QString::number(preview->CommandPreviousPage->isEnabled()),
                           QString::number(preview->CommandNextPage->isEnabled()),
                           QString::number(preview->CommandLastPage->isEnabled())}
            .join(u' ');
    };
    EXPECT_EQ(state(), u"Page 1 of 3 0 0 1 1");
    preview->CommandNextPage->click();
    EXPECT_EQ(state(), u"Page 2 of 3 1 1 1 1");
    preview->CommandLastPage->click();
    EXPECT_EQ(state(), u"Page 3 of 3 1 1 0 0");
    preview->CommandPreviousPage->click();
    EXPECT_EQ(state(), u"Page 2 of 3 1 1 1 1");
    preview->CommandFirstPage->click();
    EXPECT_EQ(state(), u"Page 1 of 3 0 0 1 1");

    // The cases build on one another, as the zoom is not reset between them. One click goes from
    // 100 to 125, twelve more would reach 425 but stop at 400, and one back gives 375.
    const struct { const char* clicks; int zoom; } cases[] = {
        {"+", 125}, {"++++++++++++", 400}, {"-", 375},
    };
    for (const auto& c : cases) {
        for (const char* k = c.clicks; *k; ++k)
            (*k == '+' ? preview->CommandZoomIn : preview->CommandZoomOut)->click();
        EXPECT_EQ(label.zoom(), c.zoom) << c.clicks;
    }
    // A full step down from 25 would give 0, so the zoom stops at its floor of 10 and stays there.
    // The next step up adds 25 to the floor, giving 35 rather than returning to 25.
    label.setZoom(25);
    preview->CommandZoomOut->click();
    EXPECT_EQ(label.zoom(), 10);
    preview->CommandZoomOut->click();
    EXPECT_EQ(label.zoom(), 10);
    preview->CommandZoomIn->click();
    EXPECT_EQ(label.zoom(), 35);
}

TEST_F(PreviewWindow, LayoutAcceptedStoresTheItemsAndTheirOptions)
{
    const int32_t image = chooseImage();
    // The option and the image are set before the fill, which makes items 2 and 3 visible from
    // them. The editor then starts with both shown and the stamp, item 5, hidden.
    SetNOption(6, 1);
    frmEnvix* preview = open(5, u"Envelopes"_s);
    FakeLabel& label = fake(preview);
    EXPECT_TRUE(label.item(3).visible);

    // Accepted without a change: on an envelope the options follow the
    // items, and the four rows are stored.
    label.layoutDialog = [](FakeLabel&) {};
    preview->CommandLayout->click();
    // After an accepted layout option 7 follows item 5, option 6 follows item 2, and option 800
    // keeps the image while item 3 is visible.
    EXPECT_EQ(GetNOption(7, -1), 0);
    EXPECT_EQ(GetNOption(6, -1), 1);
    EXPECT_EQ(GetNOption(800, -1), image);
    EXPECT_EQ(storedRows(u"Size 10 - Envelope"_s), 4);

    // The image hidden and the stamp shown in the editor.
    label.layoutDialog = [](FakeLabel& l) {
        l.item(3).visible = false;
        l.item(5).visible = true;
        l.item(2).visible = false;
    };
    preview->CommandLayout->click();
    EXPECT_EQ(GetNOption(7, -1), 1);
    EXPECT_EQ(GetNOption(6, -1), 0);
    EXPECT_EQ(GetNOption(800, -1), 0);
    // Shown again, the image does not come back.
    label.layoutDialog = [](FakeLabel& l) { l.item(3).visible = true; };
    preview->CommandLayout->click();
    EXPECT_EQ(GetNOption(800, -1), 0);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// Cancel in the layout editor leaves every setting the command would take
// from the items as it was, though the items now disagree with each: the
// return address and stamp of envelopes, the label image, the last stock
// and the stored layout.
TEST_F(PreviewWindow, LayoutCancelledChangesNoSetting)
{
    const int32_t image = chooseImage();
    frmEnvix* preview = open(5);
    FakeLabel& label = fake(preview);
    // Set after the fill because the fill stores settings of its own. The values are chosen to
    // disagree with the preview, which is on 8160 - Address, so a setting written back by mistake
    // would differ from the one noted.
    SetNOption(6, 1);
    SetNOption(7, 1);
    SetSOption(1, u"5160 - Address"_s);
    SetSOption(11, u"Size 10 - Envelope"_s);
    // The stored row puts item 1 at 0.5 while the item itself is moved to 1.75 below. Storing the
    // layout despite the Cancel would change the row.
    MainDatabase.execute(u"insert into PieceLayout (PieceName, ItemNumber, AlignHorizontal, "
                         "AlignVertical, BorderStyle, Left, Top, Width, Height, IsVisible) values "
                         "('8160 - Address', 1, '0', '0', '0', '0.5', '0.125', '2', '0.75', -1)"_s);
    label.item(2).visible = false;
    label.item(3).visible = false;
    label.item(5).visible = false;
    label.item(1).left = 1.75f;

    // Reads the rows of all stocks, not just the current one, so a row added under another name is
    // noticed as well. Each row becomes its item number, left position and visibility.
    auto storedLayout = [] {
        dao::Recordset rows = MainDatabase.openRecordset(
            u"select ItemNumber, Left, IsVisible from PieceLayout order by PieceName, ItemNumber"_s,
            dao::RecordsetType::Snapshot);
        QStringList stored;
        for (; !rows.eof(); rows.moveNext())
            stored << rows.field(u"ItemNumber"_s).toStringOrEmpty() + u' '
                          + rows.field(u"Left"_s).toStringOrEmpty() + u' '
                          + rows.field(u"IsVisible"_s).toStringOrEmpty();
        return stored.join(u", "_s);
    };
    const struct
    {
        const char* setting;
        // Reads the setting afresh at each call, so the same function serves for the value before
        // the command and the one after it.
        std::function<QString()> read;
    } settings[] = {
        {"Display Return Address (option 6)", [] { return QString::number(GetNOption(6, -1)); }},
        {"stamp placeholder (option 7)", [] { return QString::number(GetNOption(7, -1)); }},
        {"label image (option 800)", [] { return QString::number(GetNOption(800, -1)); }},
        {"last label stock", [] { return GetSOption(1); }},
        {"last envelope stock", [] { return GetSOption(11); }},
        {"stored layout", storedLayout},
    };
    QStringList before;
    for (const auto& s : settings)
        before << s.read();
    // Index 2 is the label image in the table above, so this line depends on the table's order. It
    // makes sure there is an image setting to lose before the Cancel is tried.
    EXPECT_EQ(before[2], QString::number(image));

    // No layoutDialog is set on the fake, which it treats as Cancel.
    preview->CommandLayout->click();
    // Unchanged settings would prove nothing if the editor had never opened, so its call is
    // checked first.
    EXPECT_TRUE(label.calls.contains(u"PieceLayoutDialogShow"));
    for (qsizetype i = 0; i < qsizetype(std::size(settings)); ++i)
        EXPECT_EQ(settings[i].read(), before[i]) << settings[i].setting;
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PreviewWindow, StockChoiceAppliesItsLayoutAndPages)
{
    frmEnvix* preview = open(75);
    FakeLabel& label = fake(preview);
    // The stored name is in capitals while the dialog picks "5160 - Address", so the layout is
    // found only if the lookup ignores case. The row has to exist before the click that loads it.
    MainDatabase.execute(u"insert into PieceLayout (PieceName, ItemNumber, AlignHorizontal, "
                         "AlignVertical, BorderStyle, Left, Top, Width, Height, IsVisible) values "
                         "('5160 - ADDRESS', 1, '2', '1', '0', '0.5', '0.125', '2', '0.75', -1)"_s);
    label.stockDialog = [](FakeLabel& l) { l.setPieceName(u"5160 - Address"_s); };
    preview->CommandPiece->click();
    EXPECT_EQ(label.PieceName(), u"5160 - Address");
    EXPECT_FLOAT_EQ(label.item(1).left, 0.5f);
    EXPECT_FLOAT_EQ(label.item(1).top, 0.125f);
    // The item set-up follows the layout: alignment of the address is reset.
    EXPECT_EQ(label.item(1).alignH, vulbl::vbLeftJustify);
    // 75 labels at the 10 to a sheet given in SetUp are seven and a half sheets, so 8 pages.
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 1 of 8");
    EXPECT_EQ(CurrentStock, u"5160 - Address");
    EXPECT_EQ(GetSOption(1), u"5160 - Address");

    // Cancelled: the stored layout and the set-up still run.
    label.stockDialog = {};
    // The item is moved off its stored place first, so that finding it at 0.5 again shows that the
    // layout was really reloaded after the Cancel.
    label.item(1).left = 3;
    preview->CommandPiece->click();
    EXPECT_FLOAT_EQ(label.item(1).left, 0.5f);
}

TEST_F(PreviewWindow, PreferencesRebuildThePreviewOrTheDateReportsRun)
{
    frmEnvix* preview = open(5);
    FakeLabel& label = fake(preview);
    int dialogs = 0;
    int reportRuns = 0;
    // The command changes the run as the real preferences might, from 5 labels to 7. The 7 pieces
    // afterwards show that the preview was rebuilt from the run once the command had returned.
    setLabelPreferencesCommand([&] {
        ++dialogs;
        setLabels(7);
    });
    setDateReportEnvixCommand([&] { ++reportRuns; });
    preview->CommandPrefs->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(label.pieces.size(), 7);
    EXPECT_EQ(reportRuns, 0);

    // The preview of a date report: the report builds the texts again.
    ReturnActivity = u"B"_s;
    // Clears the calls of the earlier rebuild, so the missing DeleteAllData can be put down to
    // this click. While ReturnActivity is set, the report's command runs in place of the preview's
    // own rebuild.
    label.calls.clear();
    preview->CommandPrefs->click();
    EXPECT_EQ(reportRuns, 1);
    EXPECT_FALSE(label.calls.contains(u"DeleteAllData"));
    EXPECT_EQ(ReturnActivity, u"B");

    // A failing dialog is passed over without a report.
    ReturnActivity.clear();
    setLabelPreferencesCommand([] { raiseError(5); });
    preview->CommandPrefs->click();
    // The calls were last cleared before the report's click, which added no DeleteAllData, so this
    // one comes from the click with the failing dialog: the rebuild goes on after the error.
    EXPECT_TRUE(label.calls.contains(u"DeleteAllData"));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PreviewWindow, UnloadStoresTheStampOnlyWhileItShows)
{
    for (bool stamp : {false, true}) {
        SCOPED_TRACE(stamp);
        // Rows left by the previous pass would be counted along with the new ones, so the table is
        // emptied before each.
        MainDatabase.execute(u"delete from PieceLayout"_s);
        mainWindow.calls.clear();
        frmEnvix* preview = open(2);
        fake(preview).item(5).visible = stamp;
        Forms::unload(preview);
        // Item 5, the stamp, gets a row only when it is visible at unload: 3 rows without it and 4
        // with it.
        EXPECT_EQ(storedRows(u"8160 - Address"_s), stamp ? 4 : 3);
        EXPECT_TRUE(UpdatingControls);
        EXPECT_TRUE(mainWindow.calls.contains(u"setMenuItemVisible mnuResetLayout 0"));
        // Unloading leaves this global set, so it is put back before the next pass, where the
        // check above would otherwise hold without the unload doing anything.
        UpdatingControls = false;
    }
    // While the program ends the layouts are stored, the menu left alone.
    mainWindow.calls.clear();
    frmEnvix* preview = open(2);
    ShuttingDown = true;
    Forms::unload(preview);
    ShuttingDown = false;
    EXPECT_FALSE(mainWindow.calls.contains(u"setMenuItemVisible mnuResetLayout 0"));
}

TEST_F(PreviewWindow, CloseReturnsToTheLabelSelectionOrTheDateReport)
{
    frmEnvix* preview = open(2);
    // Set so that the check below can see the close clear it. With ReturnActivity empty, the close
    // goes to the label selection.
    ReturnToAddressBook = true;
    preview->CommandSelect->click();
    DoEvents();
    EXPECT_EQ(CurrentActivity, u"L");
    EXPECT_FALSE(ReturnToAddressBook);
    EXPECT_FALSE(IsLoaded(u"frmEnvix"_s));
    ASSERT_TRUE(IsLoaded(u"frmLabels"_s));
    EXPECT_TRUE(Forms::find(u"frmLabels"_s)->isVisible());

    // The label selection opened by the first close is taken away, so that finding it not loaded
    // at the end says something about the second close.
    Forms::unload(Forms::find(u"frmLabels"_s));
    DoEvents();
    ReturnActivity = u"R"_s;
    preview = open(2);
    // The preferences' rebuild keeps the report to return to.
    setDateReportEnvixCommand([] {});
    preview->CommandPrefs->click();
    preview->CommandSelect->click();
    DoEvents();
    EXPECT_EQ(CurrentActivity, u"R");
    // The close uses up the report's letter, so a later preview opened from the label selection
    // would not return to the report.
    EXPECT_TRUE(ReturnActivity.isEmpty());
    EXPECT_FALSE(IsLoaded(u"frmEnvix"_s));
    EXPECT_FALSE(IsLoaded(u"frmLabels"_s));
    EXPECT_TRUE(mainWindow.calls.contains(u"setMenuItemVisible mnuReportHelp 1"));
}

TEST_F(PreviewWindow, AFillLeftEarlyGivesTheToolbarAndControlBack)
{
    setLabels(4);
    // The form is taken unfilled so that the failure can be armed before the first AddPiece.
    frmEnvix* preview = frmEnvix::instance();
    FakeLabel& label = fake(preview);
    label.failOn = u"AddPiece"_s;
    scriptedPrompts().answer(u"Copy"_s);   // leaves the procedure
    preview->LoadEnvix();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"LoadEnvix"));
    // The fill switches the toolbar off, freezes the control and stops its refresh as it starts.
    // All of that has to be undone on the error path too, or the window would stay unusable after
    // the box.
    EXPECT_TRUE(mainWindow.toolbarEnabled);
    EXPECT_FALSE(mainWindow.busy);
    EXPECT_TRUE(label.refreshOn());
    EXPECT_FALSE(label.FreezeDisplay());
    EXPECT_FALSE(label.isHidden());
}

TEST_F(PreviewWindow, ResetLayoutRestoresTheStocksOwnLayoutOnceConfirmed)
{
    frmEnvix* preview = open(2);
    FakeLabel& label = fake(preview);
    label.layoutDialog = [](FakeLabel& l) { l.item(1).left = 2.5f; };
    preview->CommandLayout->click();
    // Accepting the editor stored four rows, so the reset below has a changed layout to replace.
    // An assertion stops the test here if it has not.
    ASSERT_EQ(storedRows(u"8160 - Address"_s), 4);

    scriptedPrompts().answer(vbNo);
    preview->ResetLayout();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"Layout for 8160 - Address will be reset to default values.  Are you sure you "
              "want to continue?");
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Reset To Defaults");
    EXPECT_FLOAT_EQ(label.item(1).left, 2.5f);

    // Two boxes follow one another, the question and then the notice that the reset is complete,
    // so two answers are queued in that order.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    preview->ResetLayout();
    // The stock's own place, with the stored rows written anew from it.
    EXPECT_FLOAT_EQ(label.item(1).left, 0.25f);
    EXPECT_EQ(storedRows(u"8160 - Address"_s), 4);
    // The item is moved again and loaded from the table. Getting 0.25 back shows that the stored
    // row was rewritten, and not just the item on the screen.
    label.item(1).left = 3;
    preview->LoadPieceLayout(u"8160 - Address"_s);
    EXPECT_FLOAT_EQ(label.item(1).left, 0.25f);
}

TEST_F(PreviewWindow, AWideMainWindowKeepsThePreview1920PixelsWide)
{
    for (int mainWidth : {1800, 2400}) {
        SCOPED_TRACE(mainWidth);
        auto* main = new Form(u"frmMDI"_s);
        main->setCentralWidget(new QWidget(main));
        main->resize(mainWidth, 1000);
        // Loading registers the form under the name frmMDI, which lets the preview size itself
        // against a main window of known width.
        Forms::load(main);
        frmEnvix* preview = open(2);
        // The first fill has already happened, so the zoom is set to a value no default would give
        // and the preview filled once more. At 1800 it stays 250; at 2400, where the width is held
        // to 1920, it goes back to 100.
        fake(preview).setZoom(250);
        preview->LoadEnvix();
        if (mainWidth > 1920) {
            EXPECT_FALSE(preview->isMaximized());
            EXPECT_EQ(preview->width(), 1920);
            EXPECT_EQ(preview->height(), main->centralWidget()->height());
            EXPECT_EQ(fake(preview).zoom(), 100);
        } else {
            EXPECT_TRUE(preview->isMaximized());
            EXPECT_EQ(fake(preview).zoom(), 250);
        }
        Forms::unload(preview);
        Forms::unload(main);
        DoEvents();
    }
}

TEST_F(PreviewWindow, TheLinkHandsTheSelectionsRunToThePreview)
{
    setLabels(3);
    labelRun().LabelMode = u"Labels"_s;
    // The link was put in by installLabelPreview() in SetUp. The label selection reaches the
    // preview through it, so the calls below follow its order: load, zoom, then fill.
    LabelPreviewLink* link = labelPreviewLink();
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->previewVisible());
    link->loadPreview();
    link->setZoom(150);
    link->LoadEnvix();
    // Asks for the form that is already loaded, so the test fails if loadPreview() made none,
    // where instance() would hide that.
    frmEnvix* preview = frmEnvix::loadedInstance();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(fake(preview).zoom(), 150);
    EXPECT_EQ(fake(preview).pieces.size(), 3);
    EXPECT_TRUE(link->previewVisible());
}

// Tools > Reset Layout to Default: the stock's stored rows give way to the
// four default ones; other stocks, whatever their names, keep theirs.
TEST_F(PreviewWindow, ResetLayoutLeavesExactlyTheDefaultRowsOfTheStock)
{
    MainDatabase.execute(u"delete from PieceLayout"_s);
    frmEnvix* preview = open(2);
    // The apostrophe would break a statement that pasted the name between quotes, so the name
    // tests the reset's queries as well.
    const QString stock = u"Bob's Labels"_s;
    fake(preview).setPieceName(stock);
    // Items 1, 2 and 4 overlap the default rows 1, 2, 3 and 5 in part, so a correct reset has to
    // remove row 4 as well as add 3 and 5.
    for (const QString& item : {u"1"_s, u"2"_s, u"4"_s})
        preview->SavePieceLayout(stock, item);
    // This name is the start of the stock's, and the next one begins with the stock's whole name.
    // A reset that matched loosely would take their rows too.
    preview->SavePieceLayout(u"Bob"_s, u"1"_s);
    preview->SavePieceLayout(u"Bob's Labels' Other"_s, u"1"_s);
    auto items = [](const QString& name) {
        dao::Recordset rows = MainDatabase.openRecordset(
            u"select ItemNumber from PieceLayout where PieceName = ? order by ItemNumber"_s,
            dao::RecordsetType::Snapshot, {dao::Value(name)});
        QList<int> numbers;
        for (; !rows.eof(); rows.moveNext())
            numbers << int(rows.field(u"ItemNumber"_s).toLongLong());
        return numbers;
    };

    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbNo);
    preview->ResetLayout();
    EXPECT_EQ(items(stock), (QList<int>{1, 2, 4}));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.at(0).title, u"Reset To Defaults"_s);
    EXPECT_EQ(scriptedPrompts().asked.at(0).text,
              u"Layout for Bob's Labels will be reset to default values.  Are you sure you want to continue?"_s);
    EXPECT_EQ(scriptedPrompts().asked.at(0).style, vbYesNo);

    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    preview->ResetLayout();
    EXPECT_EQ(items(stock), (QList<int>{1, 2, 3, 5}));
    EXPECT_EQ(items(u"Bob"_s), QList<int>{1});
    EXPECT_EQ(items(u"Bob's Labels' Other"_s), QList<int>{1});
    // A transaction left open would take in whatever the program writes next, so the reset has to
    // have ended its own by the time it returns.
    EXPECT_FALSE(MainDatabase.inTransaction());
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked.at(1).title, u"Reset Complete"_s);
    EXPECT_EQ(scriptedPrompts().asked.at(1).text, u"Layout reset to default completed"_s);
    EXPECT_EQ(scriptedPrompts().asked.at(1).style, vbOKOnly);
}

} // namespace
} // namespace pendrel::test
