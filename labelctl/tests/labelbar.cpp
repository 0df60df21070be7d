// The label control's bar driven through its buttons and boxes: placing it,
// the masks, the piece list, the zoom box, the views' clicks and the focus
// deferral.

#include "fakestocks.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/engine/vuport.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vulbl;
using vulbl::test::FakeStocks;

namespace {

// Each test gets a shown label of its own at 600 by 400 pixels, with fake stock services behind
// it, and the action numbers it reports collect in clicks.
class LabelBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services are in place before the label is built and are taken away only after it is
        // gone, so the label never lives without them.
        installStockServices(&stocks);
        label = std::make_unique<vuLabel>();
        label->resize(600, 400);
        label->InitProperties();
        label->show();
        // Pending show and resize events have to run before positions and isVisible() can be
        // relied on.
        QApplication::processEvents();
        // Connected last, so whatever the label reports while starting up stays out of clicks.
        QObject::connect(label.get(), &vuLabelControl::Click,
                         [this](int16_t action) { clicks << action; });
    }

    void TearDown() override
    {
        label.reset();
        installStockServices(nullptr);
    }

    // Adds to the pieces already there, though the numbers in the texts start again at 1: one
    // piece and then 99 more make 100.
    void addPieces(int count)
    {
        for (int i = 1; i <= count; ++i) {
            label->setSubstituteText(QStringLiteral("thedata^%1").arg(i));
            label->AddPiece();
        }
    }

    // Widgets are placed in pixels but the expectations are in twips, 15 to the pixel. A tolerance
    // of 15 in the tests therefore allows one pixel of rounding.
    static int left(const QWidget* w) { return w->x() * 15; }
    static int right(const QWidget* w) { return (w->x() + w->width()) * 15; }

    FakeStocks stocks;
    std::unique_ptr<vuLabel> label;
    QList<int> clicks;
};

TEST_F(LabelBar, AtItsSmallestTheRightGroupOverlapsTheLeft)
{
    // Smaller than the bar allows, so the label holds its minimum: 3000 / 15 = 200 wide and 1000 /
    // 15 rounded up to 67 high.
    label->resize(50, 20);
    QApplication::processEvents();
    EXPECT_EQ(label->width(), 200);   // 3000 twips
    EXPECT_EQ(label->height(), 67);   // 1000 twips
    // At this width the two groups no longer fit side by side. They overlap, and no button is
    // hidden to make room.
    EXPECT_LT(left(label->McLayout), right(label->McLast));
    for (QWidget* w : std::initializer_list<QWidget*>{label->McFirst, label->McLast, label->McLayout,
                                                      label->McPrAll, label->McZoom, label->McAppearance})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(LabelBar, ButtonsAbutAndCountersSitInTheGap)
{
    EXPECT_EQ(left(label->McFirst), 60);
    // The first button starts at 60 and is 285 wide, so the second is expected at about 315.
    EXPECT_NEAR(left(label->McPrevS), 60 + 285 - 30, 15);  // neighbours overlap by 30
    EXPECT_NEAR(right(label->McPrAll), left(label->McZoom) - 40, 15);
    EXPECT_NEAR(right(label->McLayout), left(label->McSelect), 15);
    EXPECT_GT(left(label->McPLbl), right(label->McLast));
    EXPECT_LT(right(label->McPLbl), left(label->McLayout));
    EXPECT_EQ(label->McPLbl->x(), label->McSLbl->x());
    EXPECT_EQ(label->McPLbl->text(), u"Piece 0 of 0");  // the views' count
    EXPECT_EQ(label->McSLbl->text(), u"Sheet 1 of 1");

    // With the left group hidden the counters centre between 60 and the
    // right group.
    label->setShowLeftBtns(u"0000000"_qs);
    for (QPushButton* b : {label->McFirst, label->McPrevS, label->McPrevP, label->McListP,
                           label->McNextP, label->McNextS, label->McLast})
        EXPECT_FALSE(b->isVisible());
    // They are placed by the width of the widest count they expect.
    QLabel measure(u"Piece 123 of 123"_qs);
    // The width depends on the font, so the probe takes the counter's own and is sized to its text
    // before it is measured.
    measure.setFont(label->McPLbl->font());
    measure.adjustSize();
    const int gapMiddle = (60 + left(label->McLayout)) / 2;
    // Half the probe's width is added to the left edge to get the middle, and the tolerance is two
    // pixels because both terms are rounded.
    EXPECT_NEAR(left(label->McPLbl) + measure.width() * 15 / 2, gapMiddle, 30);
}

TEST_F(LabelBar, MasksChooseWhatShows)
{
    label->setShowLeftBtns(u"101"_qs);
    // A mask shorter than its seven buttons is filled up, and the four places not given read back
    // as 1.
    EXPECT_EQ(label->ShowLeftBtns(), u"1011111");
    EXPECT_FALSE(label->McPrevS->isVisible());
    EXPECT_TRUE(label->McPrevP->isVisible());

    label->setShowCenter(u"0"_qs);
    EXPECT_EQ(label->ShowCenter(), u"01");
    EXPECT_FALSE(label->McPLbl->isVisible());
    EXPECT_TRUE(label->McSLbl->isVisible());

    // The parts are captions from left to right, and an empty part hides its button, here the
    // third and the fourth.
    label->setShowRightBtns(u"Edit|Stock|||%|x"_qs);
    EXPECT_EQ(label->McLayout->text(), u"Edit");
    EXPECT_EQ(label->McSelect->text(), u"Stock");
    EXPECT_FALSE(label->McPrSht->isVisible());
    EXPECT_FALSE(label->McPrAll->isVisible());
    EXPECT_TRUE(label->McZoom->isVisible());

    // Five parts leave out the sixth, which hides the appearance box. A single part, as in the
    // next call, is not taken as a list, and the standard six come back.
    label->setShowRightBtns(u"Layout|Select|Pr Sheet|Pr All|%"_qs);
    EXPECT_FALSE(label->McAppearance->isVisible());
    EXPECT_TRUE(label->McPrAll->isVisible());
    label->setShowRightBtns(u"Alone"_qs);
    EXPECT_EQ(label->ShowRightBtns(), u"Layout|Select|Pr Sheet|Pr All|%|Piece,Sheet,Both");
    EXPECT_TRUE(label->McAppearance->isVisible());
}

TEST_F(LabelBar, ThePieceListOpensAtItsPieceAndChoosesAnother)
{
    label->McListP->click();
    EXPECT_FALSE(label->List1->isVisible());  // no pieces, no list

    addPieces(3);
    label->setCurrentPiece(2);
    // Adding pieces and choosing one may have reported actions of their own, so the list starts
    // from an empty record.
    clicks.clear();
    label->McListP->click();
    EXPECT_TRUE(label->List1->isVisible());
    EXPECT_EQ(label->List1->count(), 3);
    EXPECT_EQ(label->List1->item(2)->text(), u"Piece 3");
    // Three pieces give 700 twips, which round to 47 pixels or 705 twips. With the 300 for a
    // single piece below, this fits 200 a piece plus 100.
    EXPECT_EQ(label->List1->height() * 15, 705);  // 700 twips to the pixel
    EXPECT_TRUE(clicks.isEmpty());                // its own selection is no choice

    // Rows count from 0 and pieces from 1, so row 0 is piece 1. Choosing it reports action 4 and
    // closes the list.
    label->List1->setCurrentRow(0);
    EXPECT_EQ(label->CurrentPiece(), 1);
    EXPECT_EQ(clicks, QList<int>{4});
    EXPECT_FALSE(label->List1->isVisible());

    label->DeleteAllData();
    addPieces(1);
    label->McListP->click();
    EXPECT_EQ(label->List1->height() * 15, 300);
    addPieces(99);
    label->McListP->click();
    EXPECT_EQ(label->List1->count(), 100);
    // A hundred pieces would need far more room than there is, so the height stops at that of the
    // piece view plus 400 twips.
    EXPECT_NEAR(label->List1->height() * 15, label->McPieceWin->height() * 15 + 400, 15);
}

TEST_F(LabelBar, TheZoomBoxAppliesEntriesToTheActiveView)
{
    // Percentages in the box are relative to the fitting zoom: 150% means 1.5 times fit, not a
    // view zoom of 150. The result is capped at 800, which also catches a number too long for an
    // integer.
    const int fit = label->FitZoom();
    ASSERT_GT(fit, 0);
    const struct
    {
        const char* typed;
        int viewZoom;  // 0: the view stays as it was
    } cases[] = {
        {"150%", int(std::lround(1.5 * fit))},
        {"abc", 0},
        {"", 0},
        {"900", std::min(9 * fit, 800)},
        {"123456789012345678901234567890", 800},
    };
    for (const auto& c : cases) {
        // Each case starts from redrawn views, so an earlier entry's zoom does not carry over into
        // the value an unusable entry should keep.
        label->RedrawViews();
        const int before = label->McPieceWin->Zoom();
        const int16_t zoomBefore = label->zoom();
        label->McZoom->setEditText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(label->ZoomValueTimer.isActive());
        // Typing only starts the timer. Calling the handler directly spares the test the wait.
        label->ApplyZoomEntry();
        EXPECT_EQ(label->McPieceWin->Zoom(), c.viewZoom ? c.viewZoom : before) << c.typed;
        EXPECT_EQ(label->zoom(), zoomBefore) << c.typed;  // a typed entry leaves Zoom
    }

    // A choice from the list zooms the view and the property, and clicks 14.
    clicks.clear();
    // Setting the index in code does not emit activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand.
    label->McZoom->setCurrentIndex(3);
    emit label->McZoom->activated(3);
    EXPECT_EQ(label->McPieceWin->Zoom(), 2 * label->FitZoom());
    EXPECT_EQ(label->zoom(), 200);
    EXPECT_EQ(clicks, QList<int>{14});

    // The "100%" a redraw leaves is applied again later, changing nothing.
    label->RedrawViews();
    const int fitted = label->McPieceWin->Zoom();
    label->ApplyZoomEntry();
    EXPECT_EQ(label->McPieceWin->Zoom(), fitted);
}

TEST_F(LabelBar, ViewClicksReachTheHostAndF1WaitsForTheFocus)
{
    clicks.clear();
    emit label->McPieceWin->Click(1);
    emit label->McPieceWin->Click(2);
    emit label->McSheetWin->Click(1);
    emit label->McSheetWin->Click(2);
    // The host can tell the views apart by the number: the piece view's clicks have 100 added and
    // the sheet view's 200.
    EXPECT_EQ(clicks, (QList<int>{101, 102, 201, 202}));

    QTest::keyClick(label->McPieceWin, Qt::Key_F1);
    EXPECT_TRUE(label->Timer1.isActive());
    label->McNextP->click();  // a later action cancels the deferral
    EXPECT_FALSE(label->Timer1.isActive());

    // Left alone this time, the timer has to run out by itself. The wait keeps processing events,
    // without which it could not fire.
    QTest::keyClick(label->McPieceWin, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label->Timer1.isActive(); }, 1000));
}

TEST_F(LabelBar, PrintAllLeavesThePrintingToTheHost)
{
    addPieces(2);
    clicks.clear();
    label->McPrAll->click();
    EXPECT_EQ(clicks, QList<int>{13});
    // Neither view has been given a recording, so the button did no drawing before it told the
    // host.
    EXPECT_EQ(label->McPieceWin->PortMetaInstance(), nullptr);
    EXPECT_EQ(label->McSheetWin->PortMetaInstance(), nullptr);
}

TEST_F(LabelBar, LooksRightAtTwoWidths)
{
    // Pictures are saved only when this variable names a folder, which must exist because saving
    // does not create it. Otherwise the test just checks that the bar can be grabbed at its
    // smallest width and at a wide one.
    const QString shots = qEnvironmentVariable("PENDREL_WINDOW_SHOTS");
    for (int width : {200, 700}) {
        label->resize(width, 300);
        QApplication::processEvents();
        EXPECT_FALSE(label->grab().isNull());
        if (!shots.isEmpty())
            label->grab().save(shots + QStringLiteral("/vuLabel-%1.png").arg(width));
    }
}

} // namespace
