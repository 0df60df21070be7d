// The label control as a host drives it: its start, its properties and their
// change notices, the stock reload, the redisplay rules, the printer by
// name, the dialogs, its pieces and sheets, and its saved state.

#include "labelctl/control/buttonmasks.h"
#include "labelctl/control/memorypropertybag.h"
#include "labelctl/control/stockservices.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/engine/vuport.h"
#include "labelctl/include/vuidentity.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/printers.h"
#include "fakestocks.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using pendrel::test::scriptedPrompts;
using vulbl::test::FakeStocks;

namespace {

// Each test gets its own control, wired to a fake stock service and to two lists that record the
// PropertyChanged and Click signals. A test calls start() first, then drives the control and reads
// the lists or the fake's counters.
class LabelControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake goes in before the control is built, so that a stock the control asks for comes
        // from it and is counted in stocks.loads.
        installStockServices(&stocks);
        label = std::make_unique<vuLabel>();
        label->resize(400, 300);
        QObject::connect(label.get(), &vuLabelControl::PropertyChanged,
                         [this](const QString& name) { notices << name; });
        QObject::connect(label.get(), &vuLabelControl::Click,
                         [this](int16_t action) { clicks << action; });
    }

    void TearDown() override
    {
        // The control must go first. Its signal handlers write to notices and clicks, which are
        // declared after label and would otherwise be destroyed before it.
        label.reset();
        // The installed pointer refers to a member of this fixture, so it is withdrawn before that
        // member goes out of existence. The printer list is emptied too, so that no test meets the
        // printers of the one before.
        installStockServices(nullptr);
        installPrinters({});
    }

    // Starts the control as a new one, without saved state. The lists are cleared afterwards, so
    // tests see only the signals their own steps raise.
    void start()
    {
        label->InitProperties();
        notices.clear();
        clicks.clear();
    }

    // Adds pieces whose texts are thedata^1, thedata^2 and so on; the last one added becomes the
    // current piece. Numbering starts at 1 on every call, so a second call appends pieces with
    // repeated texts. Setting the text also raises SubstituteText notices, which a test that
    // checks notices has to clear.
    void addPieces(int count)
    {
        for (int i = 1; i <= count; ++i) {
            label->setSubstituteText(QStringLiteral("thedata^%1").arg(i));
            label->AddPiece();
        }
    }

    FakeStocks stocks;
    std::unique_ptr<vuLabel> label;
    QStringList notices;
    QList<int> clicks;
};

TEST_F(LabelControl, ANewControlStartsOnItsDefaultStock)
{
    start();
    EXPECT_TRUE(label->labelEnabled());
    EXPECT_TRUE(label->refreshOn());
    EXPECT_EQ(label->appearance(), vuShowBoth);
    EXPECT_EQ(label->McAppearance->currentText(), u"Both");
    EXPECT_EQ(label->McZoom->currentText(), u"75%");
    EXPECT_EQ(label->PieceName(), u"5264 - Shipping");
    EXPECT_EQ(label->SheetProperties()->PieceName(), u"5264 - Shipping");
    EXPECT_EQ(label->SheetProperties()->NumDown(), 3);
    EXPECT_EQ(label->CompanyName(), u"Your Company Name Here");
    EXPECT_EQ(label->ShowLeftBtns(), u"1111111");
    EXPECT_EQ(label->ShowCenter(), u"11");
    EXPECT_EQ(label->ShowRightBtns(), DefaultRightButtons);
    EXPECT_EQ(label->zoom(), 0);
    EXPECT_EQ(label->CurrentPiece(), 0);
    EXPECT_EQ(label->NumberOfPieces(), 0);
    EXPECT_EQ(label->NumberOfSheets(), 0);
    EXPECT_EQ(label->FitZoom(), 100);
    EXPECT_TRUE(label->PrintWhiteBacks());
    EXPECT_FALSE(label->FreezeDisplay());
    EXPECT_EQ(label->ItemProperties(1)->TextControl(), u"<<Item1>>");
    EXPECT_TRUE(QFileInfo(label->pieceData().DataFileName()).fileName().startsWith(u"qmr"));

    // Under a real display, PENDREL_WINDOW_SHOTS=<folder> keeps a picture.
    label->resize(640, 420);
    // The control is shown and its events handled on every run; only saving the picture depends on
    // the variable.
    label->show();
    QApplication::processEvents();
    if (const QString shots = qEnvironmentVariable("PENDREL_WINDOW_SHOTS"); !shots.isEmpty())
        label->grab().save(shots + u"/vuLabel.png"_qs);
}

TEST_F(LabelControl, PropertiesKeepTheirRangesAndNoticeByName)
{
    start();
    addPieces(12);
    notices.clear();
    // The rows run in order on one control with 12 pieces, so each starts from the state the last
    // one left. Piece numbers are held to 1 to 12 and the zoom to 10 to 400. In the last row only
    // spaces at the two ends are trimmed: the line break stays, and so does the space before it.
    const struct
    {
        std::function<void()> set;
        std::function<int()> read;
        int expected;
        const char* notice;
    } cases[] = {
        {[&] { label->setCurrentPiece(0); }, [&] { return label->CurrentPiece(); }, 1, ""},
        {[&] { label->setCurrentPiece(-5); }, [&] { return label->CurrentPiece(); }, 1, ""},
        {[&] { label->setCurrentPiece(1000); }, [&] { return label->CurrentPiece(); }, 12, ""},
        {[&] { label->setZoom(5); }, [&] { return label->zoom(); }, 10, "Zoom"},
        {[&] { label->setZoom(1000); }, [&] { return label->zoom(); }, 400, "Zoom"},
        {[&] { label->setEnvelopePosition(7); }, [&] { return label->EnvelopePosition(); }, 1, ""},
        {[&] { label->setEnvelopePosition(0); }, [&] { return label->EnvelopePosition(); }, 1, ""},
        {[&] { label->setEnvelopePosition(4); }, [&] { return label->EnvelopePosition(); }, 4, ""},
        {[&] { label->setEnvelopeOffset(3); }, [&] { return label->EnvelopeOffset(); }, 0, ""},
        {[&] { label->setEnvelopeOffset(-1); }, [&] { return label->EnvelopeOffset(); }, 0, ""},
        {[&] { label->setEnvelopeOffset(2); }, [&] { return label->EnvelopeOffset(); }, 2, ""},
        {[&] { label->setLabelEnabled(false); }, [&] { return int(label->labelEnabled()); }, 0, "Enabled"},
        {[&] { label->setFreezeDisplay(true); }, [&] { return int(label->FreezeDisplay()); }, 1, "FreezeDisplay"},
        {[&] { label->setCompanyName(u"Acme"_qs); }, [&] { return int(label->CompanyName() == u"Acme"); }, 1, "CompanyName"},
        {[&] { label->setSubstituteText(u"  a^b \r\n "_qs); }, [&] { return int(label->SubstituteText() == u"a^b \r\n"); }, 1, "SubstituteText"},
    };
    for (const auto& c : cases) {
        notices.clear();
        c.set();
        EXPECT_EQ(c.read(), c.expected) << c.notice;
        // Joining the whole list makes the check exact: one notice with this name and no other, or
        // none at all where the row holds an empty string.
        EXPECT_EQ(notices.join(u','), QString::fromLatin1(c.notice)) << c.notice;
    }

    // Without pieces any piece number is 0.
    label->DeleteAllData();
    label->setCurrentPiece(5);
    EXPECT_EQ(label->CurrentPiece(), 0);
}

TEST_F(LabelControl, SettingTheStockReloadsItsLayoutIntoTheLiveRecords)
{
    start();
    // Both records are fetched before the reload and read after it. This proves that a reload
    // writes into the existing objects, so references a host already holds stay valid and show the
    // new layout.
    const SheetRef sheet = label->SheetProperties();
    const ItemRef item = label->ItemProperties(2);
    item->setTop(9);
    const int loads = stocks.loads;

    label->setPieceName(u"5264 - Shipping"_qs);  // the same name reloads too
    EXPECT_EQ(stocks.loads, loads + 1);
    EXPECT_FLOAT_EQ(item->Top(), 0.1f);  // back to the stock's layout, same record
    EXPECT_TRUE(notices.contains(u"PieceName"_qs));
    EXPECT_TRUE(notices.contains(u"Item7Properties"_qs));
    EXPECT_TRUE(notices.contains(u"SheetProperties"_qs));

    // An unknown name is kept as the control's property, while the sheet record takes the layout
    // of the Size 10 envelope. The two names therefore differ from here on.
    label->setPieceName(u"No Such Stock"_qs);
    EXPECT_EQ(label->PieceName(), u"No Such Stock");
    EXPECT_EQ(sheet->PieceName(), u"Size 10 - Envelope");  // the record fetched before
    EXPECT_EQ(label->SheetProperties(), sheet);
    EXPECT_EQ(sheet->NumAcross(), 1);
}

TEST_F(LabelControl, NothingIsDrawnBeforeShowOrWhileRefreshIsOff)
{
    start();
    addPieces(3);
    label->MoveNextPiece();
    label->setPieceName(u"5160 - Address"_qs);
    EXPECT_EQ(label->viewDraws(), 0);

    label->show();
    // The count after the first show is the baseline, as the number of draws that showing takes is
    // not fixed here.
    const int afterShow = label->viewDraws();
    EXPECT_GT(afterShow, 0);

    label->setRefreshOn(false);
    addPieces(5);
    label->MoveLastPiece();
    label->ItemProperties(1)->setTop(2);
    // Covers both ways to change an item: writing to the live record, and assigning a record
    // through the property. Neither may draw while refresh is off.
    label->setItemProperties(1, label->ItemProperties(1));
    EXPECT_EQ(label->viewDraws(), afterShow);

    label->setRefreshOn(true);
    // Five added pieces, a move and the item changes collapse into a single redisplay when refresh
    // comes back on.
    EXPECT_EQ(label->viewDraws(), afterShow + 2);  // the piece and the sheet view, once
}

TEST_F(LabelControl, TheBothViewPutsTheSheetInASquareCorner)
{
    start();
    label->show();
    // The side is 600 from a height of 2000 twips, else 0.4 x height - 200,
    // also where that is below a viewport's usual 500 twips.
    const struct
    {
        // Heights and sides are in twips, 15 to a pixel. For 1500 the side is 0.4 x 1500 - 200 =
        // 400; for 1000 it is 200. The division by 15 drops the fraction, so 1000 becomes 66
        // pixels, or 990 twips, and the checks allow one pixel either way.
        int heightTwips;
        int side;
    } cases[] = {{1000, 200}, {1500, 400}, {2000, 600}, {3000, 600}};
    for (const auto& c : cases) {
        label->resize(400, c.heightTwips / 15);
        QApplication::processEvents();
        // The corner is measured from the control's right edge and from the top of the McLast
        // button, with a margin of 60 twips. At a width of 400 pixels, 6000 twips, and a side of
        // 600, the left edge is expected at 6000 - 660 = 5340.
        const int w = label->width() * 15;
        const int b = label->McLast->y() * 15;
        EXPECT_NEAR(label->McSheetWin->x() * 15, w - (c.side + 60), 15) << c.heightTwips;
        EXPECT_NEAR(label->McSheetWin->y() * 15, b - (c.side + 60), 15) << c.heightTwips;
        EXPECT_NEAR(label->McSheetWin->width() * 15, c.side, 15) << c.heightTwips;
        EXPECT_EQ(label->McSheetWin->width(), label->McSheetWin->height());
        EXPECT_TRUE(label->McPieceWin->isVisible());
        EXPECT_TRUE(label->McSheetWin->isVisible());
    }
}

TEST_F(LabelControl, TheBothViewsThumbnailStaysInsideTheControlAndOffTheButtons)
{
    start();
    label->show();
    for (int heightTwips = 1000; heightTwips <= 3000; heightTwips += 150) {
        // A narrow control, 200 pixels wide, is taken through heights on both sides of the 2000
        // twips where the side stops growing.
        label->resize(3000 / 15, heightTwips / 15);
        QApplication::processEvents();
        const QRect thumbnail = label->McSheetWin->geometry();
        EXPECT_TRUE(label->rect().contains(thumbnail))
            << heightTwips << ": thumbnail " << thumbnail.x() << "," << thumbnail.y() << " "
            << thumbnail.width() << "x" << thumbnail.height();
        // The piece view ends where the thumbnail begins, to its left.
        EXPECT_LE(label->McPieceWin->geometry().right(), thumbnail.left()) << heightTwips;
        // findChildren also returns nested widgets, such as the parts inside a combo box. Only
        // visible buttons and boxes directly on the control count, because geometry() is relative
        // to the parent and could not be compared with the thumbnail's otherwise.
        for (QWidget* bar : label->findChildren<QWidget*>()) {
            if (!bar->isVisible()
                || (!qobject_cast<QPushButton*>(bar) && !qobject_cast<QComboBox*>(bar))
                || bar->parentWidget() != label.get())
                continue;
            EXPECT_FALSE(thumbnail.intersects(bar->geometry()))
                << heightTwips << ": over " << bar->objectName().toStdString();
        }
    }
}

TEST_F(LabelControl, ThePrinterIsChosenByNameWithoutRegardToCase)
{
    auto first = std::make_shared<RecordingPrinter>(u"Office Laser"_qs);
    auto second = std::make_shared<RecordingPrinter>(u"Label Writer"_qs);
    installPrinters({first, second});
    start();
    EXPECT_EQ(label->DeviceName(), u"Office Laser");
    // A match gives back the printer's own spelling, not the one asked for. A name that matches
    // nothing leaves the earlier choice in place.
    label->setDeviceName(u"label WRITER"_qs);
    EXPECT_EQ(label->DeviceName(), u"Label Writer");
    label->setDeviceName(u"Nowhere"_qs);
    EXPECT_EQ(label->DeviceName(), u"Label Writer");

    // No usable printer: an empty name and no box.
    installPrinters({});
    EXPECT_EQ(label->DeviceName(), u"");
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A printer whose name cannot be read.
class BrokenPrinter : public RecordingPrinter
{
public:
    // The error is raised each time the name is asked for, which sets this case apart from having
    // no printer at all: that one yields an empty name silently.
    QString deviceName() const override { raiseError(5); }
};

TEST_F(LabelControl, AnotherPrinterErrorAsksInTheErrorBox)
{
    installPrinters({std::make_shared<BrokenPrinter>()});
    start();
    // The answer is queued before the property is read, since the box is raised, and has to be
    // answered, within that call.
    scriptedPrompts().answer(vbNo);
    EXPECT_EQ(label->DeviceName(), u"");
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error Handler");
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"\r\n Location: DeviceName\r\n"));
}

// Accepting and reloading are separate results. In the third row the user accepts the name already
// set, so changed comes back true although nothing is loaded. The custom envelope is loaded again
// even when its name stays the same.
TEST_F(LabelControl, TheStockChooserReloadsOnlyForANewNameOrTheCustomEnvelope)
{
    start();
    const struct
    {
        bool accept;
        const char* current;
        const char* choice;
        bool reloads;
        const char* name;
    } cases[] = {
        {false, "5264 - Shipping", "5160 - Address", false, "5264 - Shipping"},
        {true, "5264 - Shipping", "5160 - Address", true, "5160 - Address"},
        {true, "5160 - Address", "5160 - Address", false, "5160 - Address"},
        {true, "Custom Envelope", "Custom Envelope", true, "Custom Envelope"},
    };
    for (const auto& c : cases) {
        label->setPieceName(QString::fromUtf8(c.current));
        stocks.accept = c.accept;
        stocks.choice = QString::fromUtf8(c.choice);
        // The count is taken after setPieceName, which loads a stock itself, so that only a load
        // caused by the dialog is seen.
        const int loads = stocks.loads;
        // Starts as the opposite of the expected result, so the check fails if the dialog leaves
        // the argument untouched.
        bool changed = !c.accept;
        label->PieceSelectDialogShow(changed);
        EXPECT_EQ(changed, c.accept) << c.choice;
        EXPECT_EQ(stocks.askedWith, QString::fromUtf8(c.current));
        EXPECT_EQ(stocks.loads > loads, c.reloads) << c.current << " -> " << c.choice;
        EXPECT_EQ(label->PieceName(), QString::fromUtf8(c.name));
    }
}

TEST_F(LabelControl, TheLayoutEditorWorksOnCopiesKeptOnlyWhenAccepted)
{
    start();
    const ItemRef before = label->ItemProperties(1);
    bool changed = true;
    label->PieceLayoutDialogShow(changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(label->ItemProperties(1), before);
    EXPECT_FLOAT_EQ(before->Left1(), 0.25f);
    EXPECT_EQ(stocks.editorSize, QSizeF(4, 3.33f));

    stocks.accept = true;
    label->PieceLayoutDialogShow(changed);
    EXPECT_TRUE(changed);
    // Unlike a stock reload, an accepted edit replaces the item objects. A reference fetched
    // earlier keeps the old values, here 0.25, and no longer belongs to the control, so a host has
    // to fetch the item again.
    EXPECT_NE(label->ItemProperties(1), before);
    EXPECT_FLOAT_EQ(label->ItemProperties(1)->Left1(), 1.5f);
    EXPECT_FLOAT_EQ(before->Left1(), 0.25f);
    EXPECT_TRUE(label->BarCodeProperties()->Visible());
}

TEST_F(LabelControl, PiecesAreCountedAndPlacedOnSheets)
{
    start();
    // Two across and five down make 10 places, and starting at place 4 leaves 7 on the first
    // sheet. Sheet 1 thus holds pieces 1 to 7, sheet 2 holds 8 to 17, and sheet 3 holds 18 to 25,
    // where the pieces run out before the places do.
    label->SheetProperties()->setNumAcross(2);
    label->SheetProperties()->setNumDown(5);
    label->SheetProperties()->setStartingPiece(4);
    // The bar code value is set before the pieces are added and is stored with them, as reading
    // piece 3 back shows.
    label->BarCodeProperties()->setValue(u"45402"_qs);
    addPieces(25);
    EXPECT_EQ(label->NumberOfPieces(), 25);
    EXPECT_EQ(label->CurrentPiece(), 25);
    QString substitution, barCode, route;
    ASSERT_TRUE(label->pieceData().ReadPieceData(3, substitution, barCode, route));
    EXPECT_EQ(substitution, u"thedata^3");
    EXPECT_EQ(barCode, u"45402");

    label->setCurrentPiece(9);
    label->SheetProperties()->setPrintFrom(3);
    label->SheetProperties()->setPrintTo(8);
    label->SheetProperties();
    EXPECT_EQ(label->FirstPieceOnSheet(2), 8);
    EXPECT_EQ(label->LastPieceOnSheet(1), 7);
    EXPECT_EQ(label->LastPieceOnSheet(3), 25);
    EXPECT_EQ(label->SheetContainingPiece(2.6), 1);
    EXPECT_EQ(label->CurrentPiece(), 9);
    EXPECT_EQ(label->CurrentSheet(), 2);
    EXPECT_EQ(label->NumberOfSheets(), 3);
    // The held range is distinct from the one on the sheet record: it still reads 0 to 0 after 3
    // to 8 was set there, in a control that has not been shown.
    EXPECT_EQ(label->HeldPrintFrom(), 0);
    EXPECT_EQ(label->HeldPrintTo(), 0);

    // The name is taken before the delete, so that the check is on the very file that held these
    // 25 pieces.
    const QString old = label->pieceData().DataFileName();
    label->DeleteAllData();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(label->NumberOfPieces(), 0);
    EXPECT_EQ(label->CurrentPiece(), 0);
    EXPECT_EQ(label->NumberOfSheets(), 0);
}

TEST_F(LabelControl, ThePrintRangeRedrawsOnceForEachChangeSeen)
{
    start();
    label->show();
    const SheetRef sheet = label->SheetProperties();
    int draws = label->viewDraws();
    label->SheetProperties();
    label->SheetProperties();
    EXPECT_EQ(label->viewDraws(), draws);

    // Writing to the record draws nothing by itself. The control compares the range when
    // SheetProperties is next called, so both writes go through the reference fetched earlier, and
    // one call then finds two changes. Two redraws of two views make 4 draws; the call after that
    // finds nothing new.
    sheet->setPrintFrom(2);
    sheet->setPrintTo(6);
    label->SheetProperties();
    EXPECT_EQ(label->viewDraws(), draws + 4);  // two redraws of both views
    draws = label->viewDraws();
    label->SheetProperties();
    EXPECT_EQ(label->viewDraws(), draws);
}

TEST_F(LabelControl, AnAppearanceNoEntryHoldsIsStoredButFails)
{
    start();
    label->setAppearance(vuShowSheet);
    EXPECT_EQ(label->McAppearance->currentText(), u"Sheet");
    EXPECT_TRUE(notices.contains(u"Appearance"_qs));
    notices.clear();
    // The value is stored before the box is searched for a matching entry, and the failure comes
    // before the notice. So the property reads 3 while the box still says Sheet and no notice goes
    // out.
    EXPECT_THROW(label->setAppearance(vuAppearance(3)), AppError);
    EXPECT_EQ(label->appearance(), 3);
    EXPECT_EQ(label->McAppearance->currentText(), u"Sheet");
    EXPECT_TRUE(notices.isEmpty());

    // The user's choice in the box changes the view, not the property.
    label->setAppearance(vuShowBoth);
    label->McAppearance->setCurrentIndex(0);
    // Setting the index from code does not emit activated in Qt, so the signal is sent by hand to
    // act as the user's choice.
    emit label->McAppearance->activated(0);
    EXPECT_EQ(label->appearance(), vuShowBoth);
    EXPECT_EQ(clicks.last(), 15);
}

TEST_F(LabelControl, NavigationMovesByPiecesAndSheets)
{
    start();
    label->SheetProperties()->setNumAcross(2);
    label->SheetProperties()->setNumDown(4);  // 8 to a sheet
    addPieces(20);
    // A sheet move shifts the piece number by the 8 places of a sheet and stops at either end: 12
    // goes to 4, 3 goes to 11, 18 would be 26 and stops at 20, and 5 stops at 1. Click is raised
    // once with the action's number even when the piece does not change.
    const struct
    {
        int from;
        void (vuLabel::*move)();
        int to;
        int action;
    } cases[] = {
        {18, &vuLabel::MoveNextSheet, 20, 6}, {5, &vuLabel::MovePreviousSheet, 1, 2},
        {12, &vuLabel::MovePreviousSheet, 4, 2}, {3, &vuLabel::MoveNextSheet, 11, 6},
        {1, &vuLabel::MovePreviousPiece, 1, 3}, {20, &vuLabel::MoveNextPiece, 20, 5},
        {7, &vuLabel::MoveFirstPiece, 1, 1}, {7, &vuLabel::MoveLastPiece, 20, 7},
    };
    for (const auto& c : cases) {
        label->setCurrentPiece(c.from);
        clicks.clear();
        (label.get()->*c.move)();
        EXPECT_EQ(label->CurrentPiece(), c.to) << c.from << " action " << c.action;
        EXPECT_EQ(clicks, QList<int>{c.action});
    }
    label->setFreezeDisplay(true);
    // The current piece is already the last, 20, so there is nowhere to move, yet the call still
    // ends the freeze.
    label->MoveNextSheet();
    EXPECT_FALSE(label->FreezeDisplay());
}

TEST_F(LabelControl, SavedStateComesBackWithItsOwnValues)
{
    start();
    label->setPieceName(u"5160 - Address"_qs);
    label->SheetProperties()->setNumAcross(4);  // the saved value wins over the stock's
    label->ItemProperties(5)->setTextControl(u"Dear <<thedata>>"_qs);
    label->setCompanyName(u"Acme"_qs);
    label->setZoom(150);
    label->setPrinterTop(0.25f);
    MemoryPropertyBag bag;
    label->WriteProperties(bag);
    // The bag's keys are in lower case, so they are looked up that way here.
    EXPECT_FALSE(bag.keys().contains(u"enabled"_qs));  // at their defaults: not stored
    EXPECT_TRUE(bag.keys().contains(u"companyname"_qs));

    vuLabel restored;
    // A second control starts from the bag alone, without InitProperties. Going through JSON
    // checks that the values also survive being written out as text.
    restored.ReadProperties(MemoryPropertyBag::fromJson(bag.toJson()));
    EXPECT_EQ(restored.PieceName(), u"5160 - Address");
    EXPECT_EQ(restored.SheetProperties()->NumAcross(), 4);
    EXPECT_EQ(restored.SheetProperties()->NumDown(), 10);
    EXPECT_EQ(restored.ItemProperties(5)->TextControl(), u"Dear <<thedata>>");
    EXPECT_EQ(restored.CompanyName(), u"Acme");
    EXPECT_EQ(restored.zoom(), 150);
    EXPECT_FLOAT_EQ(restored.PrinterTop(), 0.25f);

    // Stored values are taken as they are: no clamping.
    MemoryPropertyBag raw;
    raw.WriteProperty(u"Zoom"_qs, 5000);
    raw.WriteProperty(u"ShowLeftBtns"_qs, u"10"_qs);
    vuLabel unclamped;
    unclamped.ReadProperties(raw);
    // The setter would have stopped at 400, and NormalizeMask would have filled the mask up to
    // 1011111. Reading saved state does neither, so code that uses these fields has to cope with
    // such values.
    EXPECT_EQ(unclamped.zoom(), 5000);
    EXPECT_EQ(unclamped.ShowLeftBtns(), u"10");
}

TEST_F(LabelControl, TheAboutBoxStopsTheFocusTimer)
{
    start();
    label->Timer1.start();
    // ShowAboutBox does not return until its dialog closes. The callback is queued beforehand and
    // runs in the dialog's own event loop, where it accepts the box; without it the test would
    // hang.
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QDialog*>(window); box && box->isVisible())
                box->accept();
    });
    label->ShowAboutBox();
    EXPECT_FALSE(label->Timer1.isActive());
}

TEST_F(LabelControl, MembersAreReachableByTheirOwnNames)
{
    start();
    addPieces(3);
    // setProperty returns true only for a property the class declares. For an unknown name Qt
    // would add a dynamic property and return false, so this proves that the name is declared.
    ASSERT_TRUE(label->setProperty("PieceName", u"5160 - Address"_qs));
    EXPECT_EQ(label->property("PieceName").toString(), u"5160 - Address");
    EXPECT_EQ(label->property("CurrentPiece").toInt(), 3);
    ASSERT_TRUE(QMetaObject::invokeMethod(label.get(), "MoveFirstPiece"));
    EXPECT_EQ(label->CurrentPiece(), 1);
    int32_t pieces = 0;
    // The call succeeds only if the return type given here matches the declared one.
    ASSERT_TRUE(QMetaObject::invokeMethod(label.get(), "NumberOfPieces", Q_RETURN_ARG(int32_t, pieces)));
    EXPECT_EQ(pieces, 3);

    const struct
    {
        const char* name;
        uint32_t id;
    } ids[] = {{"Zoom", 0x68030000}, {"Enabled", 0x6803001B}, {"PrintRange", 0x60030068},
               {"Item7Properties", 0x68030011}, {"PieceSelectDialogShow", 0x60030076},
               {"NoSuchMember", 0}};
    // A name that is not a member gives 0 rather than an error.
    for (const auto& entry : ids)
        EXPECT_EQ(dispatchIdOf(entry.name), entry.id) << entry.name;
}

TEST(ButtonMasks, MasksAreNormalizedAndCaptionsParsed)
{
    // A mask is brought to the length asked for: missing places are filled with 1 and extra ones
    // cut off. A character other than 0 counts as 1, so 1x0 becomes 1101111, and an empty mask
    // turns everything on.
    const struct
    {
        const char* mask;
        int length;
        const char* normal;
    } masks[] = {{"101", 7, "1011111"}, {"1x0", 7, "1101111"}, {"111111111", 7, "1111111"},
                 {"0000000", 7, "0000000"}, {"0", 2, "01"}, {"", 2, "11"}};
    for (const auto& m : masks)
        EXPECT_EQ(NormalizeMask(QString::fromUtf8(m.mask), m.length), QString::fromUtf8(m.normal)) << m.mask;
    // Positions count from 1, and one past the end of the mask counts as on: in 10, place 2 is off
    // and place 3 is on.
    EXPECT_TRUE(MaskFlag(u"10"_qs, 3));
    EXPECT_FALSE(MaskFlag(u"10"_qs, 2));

    const struct
    {
        const char* text;
        const char* mask;
        const char* kept;
    } captions[] = {
        {"Layout|Select|Pr Sheet|Pr All|%", "111110", "Layout|Select|Pr Sheet|Pr All|%"},
        {"Layout|Select|Pr Sheet|Pr All|%|", "111110", "Layout|Select|Pr Sheet|Pr All|%|"},
        {"Alone", "111111", "Layout|Select|Pr Sheet|Pr All|%|Piece,Sheet,Both"},
        {"A|B|||%|x", "110011", "A|B|||%|x"},
    };
    for (const auto& c : captions) {
        // ParseRightButtons may rewrite the text it is given, so it gets a copy. Text without
        // separators is replaced by the full default set. Otherwise the text is kept, and a
        // caption that is empty or absent gives a 0 in the mask: A|B|||%|x gives 110011.
        QString text = QString::fromUtf8(c.text);
        QStringList parsed;
        EXPECT_EQ(ParseRightButtons(text, parsed), QString::fromUtf8(c.mask)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.kept));
        // The list is filled up to six entries even when the text names only five, so it can be
        // indexed by button.
        EXPECT_EQ(parsed.size(), 6);
    }
}

} // namespace
