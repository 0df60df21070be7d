// The piece: its rectangle, its children drawn and printed at their places
// in the piece, what it hands down to items, a child that cannot draw, and
// its property bag.

#include "labelctl/control/memorypropertybag.h"
#include "labelctl/engine/imagedevice.h"
#include "labelctl/engine/piecechild.h"
#include "labelctl/engine/vubarcode.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/engine/vupiece.h"
#include "labelctl/records/stdobjects.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace pendrel;
using namespace vulbl;
using pendrel::test::scriptedPrompts;
using Kind = RecordingPrinter::Drawing::Kind;

namespace {

// A child that notes what it is given and asked, in one log shared by the
// children of a test.
class FakeChild : public PieceChild
{
public:
    // The log is held by reference and must outlive the child. The item flag is what
    // takesPieceText() answers, and it is on by default.
    FakeChild(QStringList& log, QString name, int32_t left, int32_t top, bool item = true)
        : mLog(log), mName(std::move(name)), mLeft(left), mTop(top), mItem(item)
    {
    }

    QString Name() const override { return mName; }
    bool Visible() const override { return visible; }
    int32_t Left() const override { return mLeft; }
    int32_t Top() const override { return mTop; }

    void MFRender(vuMetaCls&, int32_t& left, int32_t& top) override
    {
        // Written before the failure is raised, so a child that fails still shows that it was
        // called and where.
        mLog << QStringLiteral("%1 MFRender %2,%3").arg(mName).arg(left).arg(top);
        if (failWith)
            raiseError(failWith);
    }
    void PrintSelf(int32_t& left, int32_t& top) override
    {
        mLog << QStringLiteral("%1 PrintSelf %2,%3").arg(mName).arg(left).arg(top);
        if (failWith)
            raiseError(failWith);
    }
    // Notes no place, as a refresh is given none.
    void Refresh() override { mLog << mName + QStringLiteral(" Refresh"); }

    bool takesPieceText() const override { return mItem; }
    bool drawsPicture() const override { return picture; }
    void setDontPaint(bool value) override { dontPaint = value; }
    void setTextSubstitute(const QString& list) override { text = list; }

    bool visible = true;
    bool picture = false;
    // Zero means the child draws normally; another value is raised as an error of that number by
    // both MFRender and PrintSelf.
    int failWith = 0;
    // Empty until the piece hands something down, which lets a test tell a child that was given
    // false from one that was given nothing.
    std::optional<bool> dontPaint;
    std::optional<QString> text;

private:
    QStringList& mLog;
    QString mName;
    int32_t mLeft;
    int32_t mTop;
    bool mItem;
};

// A host's control in the piece that has nothing to draw itself with.
class PlainControl : public ContainedControl
{
public:
    // It derives from ContainedControl and not from PieceChild, so it joins a piece through
    // addControl and has no MFRender, PrintSelf or Refresh to call.
    explicit PlainControl(QString name, bool visible = true)
        : mName(std::move(name)), mVisible(visible)
    {
    }
    QString Name() const override { return mName; }
    bool Visible() const override { return mVisible; }
    int32_t Left() const override { return 0; }
    int32_t Top() const override { return 0; }

private:
    QString mName;
    bool mVisible;
};

// Prints on a recording printer that outlives its document.
void printOnRecorder(const std::function<void()>& print)
{
    auto device = std::make_shared<RecordingPrinter>();
    installPrinters({device});
    // Set after installing, because printer() works on the printers installed last.
    printer().setPaperSize(1);
    print();
    // A print that drew nothing may not have opened a document, so EndDoc is called only when one
    // is open.
    if (printer().printing())
        printer().EndDoc();
    installPrinters({});
}

class PieceRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(surface.CreateMetaObject(&device));
        piece.setWidth(3000);
        piece.setHeight(1500);
        log.clear();
    }

    void render()
    {
        // Locals, because MFRender takes the place by reference.
        int32_t left = 1000, top = 500;
        piece.MFRender(surface, left, top);
    }

    const std::vector<MetaRecord>& records() const { return surface.RecordingDC()->records(); }

    // At 1440 dpi one pixel is one twip.
    ImageDevice device{QSize(10, 10), 1440};
    // Records are not cut to the device: it is 10 pixels square, yet the piece's right edge is
    // recorded at 4001.
    vuMetaCls surface;
    vuPiece piece;
    QStringList log;
};

TEST_F(PieceRender, DrawsItsRectangleThenTheVisibleChildrenAtTheirPlaces)
{
    FakeChild first(log, QStringLiteral("vuItemX1"), 240, 120);
    FakeChild hidden(log, QStringLiteral("vuItemX2"), 0, 0);
    // An invisible child is neither drawn nor handed the piece's settings.
    hidden.visible = false;
    vuBarcode code;
    code.setName(QStringLiteral("vuBarcode1"));
    code.Move(300, 1000, 2400, 400);
    code.setBarCode(QStringLiteral("12345"));
    // A child may lie outside the piece. At -100, 2000 it is still drawn, at 1000 - 100 = 900 and
    // 500 + 2000 = 2500.
    FakeChild last(log, QStringLiteral("vuItemX3"), -100, 2000);
    piece.addChild(first);
    piece.addChild(hidden);
    piece.addChild(code);
    piece.addChild(last);
    piece.setBackColor(0x00FFFF);

    int32_t left = 1000, top = 500;
    piece.MFRender(surface, left, top);
    // Each child gets its own sum of the two places; the caller's variables come back unchanged.
    EXPECT_EQ(left, 1000);
    EXPECT_EQ(top, 500);
    EXPECT_EQ(log, (QStringList{QStringLiteral("vuItemX1 MFRender 1240,620"),
                                QStringLiteral("vuItemX3 MFRender 900,2500")}));
    EXPECT_FALSE(hidden.dontPaint.has_value());

    // The piece's rectangle, then the bar code's box at 1300, 1500 and its
    // 32 bars.
    ASSERT_EQ(records().size(), 5u + 5u + 32u);
    const auto& back = std::get<MetaRectangle>(records()[0]);
    // The body DrawRect makes for a filled rectangle: 1000 + 3000 + 1 = 4001 and 500 + 1500 + 8 =
    // 2008. Four outline lines follow it, which makes the first 5 records.
    EXPECT_EQ(back.rect, (RectL{1000, 500, 4001, 2008}));
    EXPECT_EQ(back.fill, QColor(255, 255, 0));
    const auto& codeBack = std::get<MetaRectangle>(records()[5]);
    EXPECT_EQ(codeBack.rect.left, 1300);
    EXPECT_EQ(codeBack.rect.top, 1500);
    // Record 10 is the first bar, after five records for the piece's rectangle and five for the
    // bar code's own.
    EXPECT_EQ(std::get<MetaLine>(records()[10]).from, QPoint(1300 + 12, 1500 + 190));
    // An unexpected failure in a child would have shown up as a question.
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// The children that draw a picture come first, on the screen and on paper,
// so that a picture whose box overlaps another child's never covers its
// text; the others keep their order after them.
TEST_F(PieceRender, ChildrenWithAPictureAreDrawnAndPrintedFirst)
{
    FakeChild address(log, QStringLiteral("vuItemX1"), 0, 0);
    FakeChild sender(log, QStringLiteral("vuItemX2"), 0, 0);
    FakeChild image(log, QStringLiteral("vuItemX3"), 0, 0);
    // Only the third and fifth names draw pictures, and they are added last, so the order below
    // cannot come from the order of adding.
    image.picture = true;
    FakeChild stamp(log, QStringLiteral("vuItemX5"), 0, 0);
    stamp.picture = true;
    for (FakeChild* child : {&address, &sender, &image, &stamp})
        piece.addChild(*child);

    render();
    printOnRecorder([&] {
        int32_t left = 0, top = 0;
        piece.PrintSelf(left, top);
    });
    QStringList order;
    // Keeps the name and the method and drops the place, which differs between the drawing at
    // 1000, 500 and the printing at 0, 0.
    for (const QString& line : std::as_const(log))
        order << line.section(u' ', 0, 1);
    EXPECT_EQ(order, (QStringList{QStringLiteral("vuItemX3 MFRender"),
                                  QStringLiteral("vuItemX5 MFRender"),
                                  QStringLiteral("vuItemX1 MFRender"),
                                  QStringLiteral("vuItemX2 MFRender"),
                                  QStringLiteral("vuItemX3 PrintSelf"),
                                  QStringLiteral("vuItemX5 PrintSelf"),
                                  QStringLiteral("vuItemX1 PrintSelf"),
                                  QStringLiteral("vuItemX2 PrintSelf")}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PieceRender, ItemsTakeDontPaintAlwaysAndTheListWhenLongerThanTwo)
{
    // The limit is the list's length in characters: "a^" has two and is held back, "a^b" has three
    // and is handed down whole. The DontPaint value goes to the item in each case, whether true or
    // false.
    const struct { QString list; bool dontPaint; std::optional<QString> handed; } cases[] = {
        {QStringLiteral("\""), true, std::nullopt},  // a new piece's list
        {QString(), false, std::nullopt},
        {QStringLiteral("a^"), true, std::nullopt},
        {QStringLiteral("a^b"), false, QStringLiteral("a^b")},
        {QStringLiteral("thedata^Ann Lee|zip^12345"), true,
         QStringLiteral("thedata^Ann Lee|zip^12345")},
    };
    for (const auto& c : cases) {
        // A new piece for each case hides the fixture's, so no list or child is carried over.
        vuPiece piece;
        FakeChild item(log, QStringLiteral("vuItemX1"), 0, 0);
        FakeChild hidden(log, QStringLiteral("vuItemX2"), 0, 0);
        hidden.visible = false;
        vuBarcode code;
        // Set to false here so that the check below shows the bar code does not take the piece's
        // DontPaint, even in the cases where that is true.
        code.setDontPaint(false);
        piece.addChild(item);
        piece.addChild(hidden);
        piece.addChild(code);
        piece.setTextSubstitute(c.list);
        piece.setDontPaint(c.dontPaint);
        int32_t left = 0, top = 0;
        piece.MFRender(surface, left, top);
        EXPECT_EQ(item.dontPaint, std::optional<bool>(c.dontPaint)) << c.list.toStdString();
        EXPECT_EQ(item.text, c.handed) << c.list.toStdString();
        EXPECT_FALSE(hidden.dontPaint.has_value());
        EXPECT_FALSE(hidden.text.has_value());
        EXPECT_FALSE(code.DontPaint());

        // Printing hands down the same.
        item.dontPaint.reset();
        // Cleared first, so that the checks after printing cannot pass on what the drawing handed
        // down.
        item.text.reset();
        printOnRecorder([&] { piece.PrintSelf(left, top); });
        EXPECT_EQ(item.dontPaint, std::optional<bool>(c.dontPaint)) << c.list.toStdString();
        EXPECT_EQ(item.text, c.handed) << c.list.toStdString();
    }
}

TEST_F(PieceRender, BelowDepthTwoOnlyTheRectangleIsDrawnButEveryChildPrints)
{
    // The rectangle is 5 records and a border adds 4 lines, making 9. The fake child records
    // nothing on the surface, so the counts are the piece's own at any depth.
    const struct { int depth; int border; size_t records; bool children; } cases[] = {
        {0, 0, 5, false}, {1, 0, 5, false}, {1, 1, 9, false},
        {2, 0, 5, true},  {999, 1, 9, true},
    };
    for (const auto& c : cases) {
        // A new surface for each case starts the record count at zero.
        vuMetaCls surface;
        ASSERT_TRUE(surface.CreateMetaObject(&device));
        vuPiece piece;
        piece.setWidth(3000);
        piece.setHeight(1500);
        FakeChild item(log, QStringLiteral("vuItemX1"), 10, 20);
        FakeChild hidden(log, QStringLiteral("vuItemX2"), 0, 0);
        hidden.visible = false;
        piece.addChild(item);
        piece.addChild(hidden);
        piece.setDepth(c.depth);
        piece.setBorderStyle(c.border);
        // The log belongs to the fixture and still holds the lines of the case before.
        log.clear();
        int32_t left = 100, top = 200;
        piece.MFRender(surface, left, top);
        const auto& recorded = surface.RecordingDC()->records();
        EXPECT_EQ(recorded.size(), c.records) << c.depth;
        if (c.border == 1) {
            // The border follows the rectangle's five records, so record 5 is its top line, from
            // 100 to 100 + 3000.
            const auto& frame = std::get<MetaLine>(recorded[5]);
            EXPECT_EQ(frame.pen.color, QColor(0, 0, 0));
            EXPECT_EQ(frame.from, QPoint(100, 200));
            EXPECT_EQ(frame.to, QPoint(3100, 200));
        }
        EXPECT_EQ(log, c.children ? QStringList{QStringLiteral("vuItemX1 MFRender 110,220")}
                                  : QStringList{})
            << c.depth;

        log.clear();
        // Depth limits only the drawing: even at 0 the visible child is printed. The hidden one is
        // left out here as well.
        printOnRecorder([&] { piece.PrintSelf(left, top); });
        EXPECT_EQ(log, QStringList{QStringLiteral("vuItemX1 PrintSelf 110,220")}) << c.depth;
    }
    // A new piece starts far above the limit of two, so its children are drawn unless a depth is
    // set.
    EXPECT_EQ(vuPiece().Depth(), 999);
}

TEST_F(PieceRender, AChildThatCannotDrawIsReportedOnceAndTheWalkGoesOn)
{
    PlainControl note(QStringLiteral("lblNote"));
    // It could not be drawn either, but being hidden it is passed over and raises no question.
    PlainControl hiddenNote(QStringLiteral("lblHidden"), false);
    FakeChild after(log, QStringLiteral("vuItemX1"), 0, 0);
    piece.addChild(after);
    piece.addControl(hiddenNote);
    piece.addControl(note);
    FakeChild last(log, QStringLiteral("vuItemX2"), 0, 0);
    piece.addChild(last);
    // The answer has to be queued before the drawing that asks for it.
    scriptedPrompts().answer(vbOK);
    render();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              QStringLiteral("vuPieceMFRender: Control not drawn = lblNote\r"
                             "   ...currently controls in container MUST have a .PrintSelf "
                             "method"));
    EXPECT_EQ(scriptedPrompts().asked[0].style, vbOKOnly);
    EXPECT_EQ(log, (QStringList{QStringLiteral("vuItemX1 MFRender 1000,500"),
                                QStringLiteral("vuItemX2 MFRender 1000,500")}));
}

TEST_F(PieceRender, ASecondFailureInOneDrawingReachesTheCaller)
{
    FakeChild broken(log, QStringLiteral("vuItemX1"), 0, 0);
    // The first failure in a drawing is reported and passed over. The second, from the plain
    // control, goes to the caller as error 438, so the third child is not reached.
    broken.failWith = 5;
    PlainControl note(QStringLiteral("lblNote"));
    FakeChild never(log, QStringLiteral("vuItemX3"), 0, 0);
    piece.addChild(broken);
    piece.addControl(note);
    piece.addChild(never);
    // One answer is enough, since the second failure is thrown and not asked about.
    scriptedPrompts().answer(vbOK);
    int32_t left = 0, top = 0;
    try {
        piece.MFRender(surface, left, top);
        ADD_FAILURE() << "the second failure was kept";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 438);
    }
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"= vuItemX1\r"));
    EXPECT_EQ(log, QStringList{QStringLiteral("vuItemX1 MFRender 0,0")});

    // The next drawing reports afresh.
    log.clear();
    scriptedPrompts().answer(vbOK);
    EXPECT_THROW(piece.MFRender(surface, left, top), AppError);
    // The count runs on from the first drawing, so two means one new question. The allowance of
    // one reported failure is renewed at each drawing, even after one that ended in an error.
    EXPECT_EQ(scriptedPrompts().asked.size(), 2);
}

class PiecePrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The placement is shared by the whole program, so it is put back to its defaults in case
        // an earlier test changed it.
        envelopePlacement() = EnvelopePlacement();
        device = std::make_shared<RecordingPrinter>();
        device->offset = QPoint(75, 50);  // 180 and 120 twips at 600 dpi
        installPrinters({device});
        printer().setPaperSize(1);
        piece.setWidth(3000.5);  // 3000: halves go to the even twip
        piece.setHeight(1500);
        piece.setBackColor(0xFF0000);
        code.Move(240, 120, 2400, 400);
        code.setBarCode(QStringLiteral("5"));
        piece.addChild(code);
    }
    void TearDown() override { installPrinters({}); }

    QList<RecordingPrinter::Drawing> print(int32_t left, int32_t top)
    {
        piece.PrintSelf(left, top);
        // Closes the document, so each call makes a new one and the last in the list is the one
        // just printed.
        printer().EndDoc();
        return device->documents.last().pages.at(0).drawings;
    }

    std::shared_ptr<RecordingPrinter> device;
    vuPiece piece;
    vuBarcode code;
};

TEST_F(PiecePrint, TheBackIsPrintedFirstOnlyWithoutWhiteBacks)
{
    auto printed = print(1000, 500);
    ASSERT_EQ(printed.size(), 12);  // the bars alone
    // Places on paper are less by the device's offset: 1000 + 240 - 180 across, and 500 + 120 -
    // 120 down once the two 190s cancel.
    EXPECT_EQ(printed[0].rect.topLeft(), QPointF(1240 - 180, 620 + 190 - 190 - 120));

    piece.setPrintWhiteBacks(false);
    printed = print(1000, 500);
    // One box for the piece and the 12 bars; the bar code adds no box of its own.
    ASSERT_EQ(printed.size(), 1 + 12);
    EXPECT_EQ(printed[0].kind, Kind::FilledBox);
    // The printed box is the plain 3000 x 1500, without the extra twips the drawn rectangle gets.
    EXPECT_EQ(printed[0].rect, QRectF(1000 - 180, 500 - 120, 3000, 1500));
    EXPECT_EQ(printed[0].color, QColor(0, 0, 255));
    EXPECT_EQ(printed[1].rect.topLeft(), QPointF(1240 - 180, 620 - 120));
    EXPECT_EQ(printed[1].color, QColor(Qt::black));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PiecePrint, AFailingChildAsksAndYesGoesOnWithTheNext)
{
    QStringList log;
    FakeChild broken(log, QStringLiteral("vuItemX1"), 0, 0);
    broken.failWith = 5;
    FakeChild next(log, QStringLiteral("vuItemX2"), 10, 10);
    PlainControl note(QStringLiteral("lblNote"));
    vuPiece piece;
    piece.addChild(broken);
    piece.addControl(note);
    piece.addChild(next);

    // Printing asks at each failure, unlike MFRender, which reports one and throws the next. The
    // broken child and the plain control therefore need an answer each.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbYes);
    int32_t left = 0, top = 0;
    piece.PrintSelf(left, top);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"PrintSelf"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("vuItemX1 PrintSelf 0,0"),
                                QStringLiteral("vuItemX2 PrintSelf 10,10")}));

    // No leaves at once.
    log.clear();
    scriptedPrompts().answer(vbNo);
    // After No neither the plain control nor the next child is tried, so this run adds one
    // question, the third in all.
    piece.PrintSelf(left, top);
    EXPECT_EQ(log, QStringList{QStringLiteral("vuItemX1 PrintSelf 0,0")});

    // A printer error is passed over without a word; the plain control
    // still asks.
    log.clear();
    // Error 482 is skipped without a question, so the single Yes queued next goes to the plain
    // control, whose question is the fourth, at index 3.
    broken.failWith = 482;
    scriptedPrompts().answer(vbYes);
    piece.PrintSelf(left, top);
    ASSERT_EQ(scriptedPrompts().asked.size(), 4);
    EXPECT_TRUE(scriptedPrompts().asked[3].text.contains(u"Object doesn't support"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("vuItemX1 PrintSelf 0,0"),
                                QStringLiteral("vuItemX2 PrintSelf 10,10")}));
}

TEST(PieceWindow, OwnPaintingFollowsTheListUnlessDontPaintAndRenderSelfFillsTheBox)
{
    ImageDevice window(QSize(100, 50));
    vuPiece piece;
    piece.setWidth(1500);
    piece.setHeight(750);
    piece.setBackColor(0x0000FF);
    int paints = 0;
    // Set before the window, so the count of zero further down shows that attaching a window does
    // not paint either.
    piece.setPaintHandler([&] { ++paints; });
    piece.setWindow(&window);
    QStringList changes;
    // Set after the first values, so the sizes and the first colour are not in the list of
    // changes.
    piece.setPropertyChanged([&](QStringView name) { changes << name.toString(); });

    piece.setBackColor(0x00FF00);  // no repaint
    piece.setBorderStyle(1);
    EXPECT_EQ(paints, 0);
    piece.setTextSubstitute(QStringLiteral("a^b"));
    EXPECT_EQ(paints, 1);
    // The colour set earlier without a repaint appears with the first painting the list sets off.
    EXPECT_EQ(window.image().pixel(50, 25), qRgb(0, 255, 0));
    piece.setDontPaint(true);
    piece.setTextSubstitute(QStringLiteral("a^c"));
    // With DontPaint on, neither a new list nor a direct Refresh paints. The changes are still
    // announced, but Refresh is not one of them.
    piece.Refresh();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("BackColor"), QStringLiteral("BorderStyle"),
                                    QStringLiteral("TextSubstitute"),
                                    QStringLiteral("DontPaint"),
                                    QStringLiteral("TextSubstitute")}));

    // Onto a picture box: at its corner, full size, and refreshed.
    ImageDevice box(QSize(200, 100));
    box.image().fill(Qt::white);
    int32_t top = 0, left = 0;
    // DontPaint is still on here: it holds back the piece's own painting but not drawing into
    // another box. At full size 1500 x 750 twips cover 100 x 50 of the box's 200 x 100 pixels.
    piece.RenderSelf(box, top, left, 100);
    EXPECT_GE(box.refreshCount(), 1);
    EXPECT_EQ(box.image().pixel(50, 25), qRgb(0, 255, 0));
    EXPECT_EQ(box.image().pixel(0, 0), qRgb(0, 0, 0));       // the frame
    EXPECT_EQ(box.image().pixel(150, 75), qRgb(255, 255, 255));  // outside the piece
}

TEST(PieceValues, ResizingRefreshesEveryChildAndSixteenBitValuesOverflow)
{
    QStringList log;
    FakeChild item(log, QStringLiteral("vuItemX1"), 0, 0);
    FakeChild hidden(log, QStringLiteral("vuItemX2"), 0, 0);
    hidden.visible = false;
    PlainControl note(QStringLiteral("lblNote"));
    vuPiece piece;
    piece.addChild(item);
    piece.addControl(note);
    piece.addChild(hidden);
    piece.setWidth(2000);
    // The hidden child is refreshed too, unlike in drawing. The plain control has no Refresh and
    // is skipped without an error.
    EXPECT_EQ(log, (QStringList{QStringLiteral("vuItemX1 Refresh"),
                                QStringLiteral("vuItemX2 Refresh")}));

    piece.setDepth(2);
    // 32767 is the largest 16-bit value. The setter throws before storing, so the depth of 2
    // stays, as do the untouched border and back styles.
    EXPECT_THROW(piece.setDepth(32768), AppError);
    EXPECT_THROW(piece.setBorderStyle(-32769), AppError);
    EXPECT_THROW(piece.setBackStyle(40000), AppError);
    EXPECT_EQ(piece.Depth(), 2);
    EXPECT_EQ(piece.BorderStyle(), 0);
    EXPECT_EQ(piece.BackStyle(), 1);
}

TEST(PieceValues, TheBagHoldsOnlyWhatDiffersAndRefreshesTheChildrenOnReading)
{
    FontRef ambient = newStdFont();
    vuPiece fresh(ambient);
    EXPECT_EQ(fresh.Font(), ambient);
    EXPECT_EQ(fresh.TextSubstitute(), u"\"");
    EXPECT_EQ(fresh.BackColor(), 0x8000u);
    EXPECT_TRUE(fresh.PrintWhiteBacks());
    EXPECT_FALSE(fresh.DontPaint());
    MemoryPropertyBag empty;
    // Each property still has its default, and the font is the ambient one, so there is nothing to
    // save.
    fresh.WriteProperties(empty);
    EXPECT_TRUE(empty.isEmpty());

    vuPiece piece(ambient);
    piece.setDepth(1);
    piece.setBorderStyle(1);
    piece.setScaleWidth(2.5f);
    piece.setTextSubstitute(QStringLiteral("thedata^Ann"));
    piece.setBackColor(0xFFFFFF);
    piece.setDontPaint(true);
    piece.setPrintWhiteBacks(false);
    piece.setEnabled(false);
    MemoryPropertyBag bag;
    piece.WriteProperties(bag);
    // One key for each of the eight values changed above; the font equals the ambient one and is
    // left out.
    EXPECT_EQ(bag.keys().size(), 8);

    QStringList log;
    FakeChild item(log, QStringLiteral("vuItemX1"), 0, 0);
    vuPiece read(ambient);
    read.addChild(item);
    // Goes through JSON and back, so the values must survive as text and not just in memory.
    read.ReadProperties(MemoryPropertyBag::fromJson(bag.toJson()));
    // The children are refreshed once for the whole reading, not once for each property.
    EXPECT_EQ(log, QStringList{QStringLiteral("vuItemX1 Refresh")});
    EXPECT_EQ(read.Depth(), 1);
    EXPECT_EQ(read.BorderStyle(), 1);
    EXPECT_FLOAT_EQ(read.ScaleWidth(), 2.5f);
    EXPECT_EQ(read.TextSubstitute(), u"thedata^Ann");
    EXPECT_EQ(read.BackColor(), 0xFFFFFFu);
    EXPECT_TRUE(read.DontPaint());
    EXPECT_FALSE(read.PrintWhiteBacks());
    EXPECT_FALSE(read.Enabled());
    // The bag holds no font, so the piece keeps the ambient one it was built with.
    EXPECT_EQ(read.Font(), ambient);

    // Without a saved Depth, or with a damaged one, the children are drawn.
    vuPiece unsaved;
    unsaved.ReadProperties(MemoryPropertyBag());
    EXPECT_EQ(unsaved.Depth(), 999);
    MemoryPropertyBag damaged;
    // Far beyond 16 bits. Reading falls back to 999 where setDepth would throw, and goes on to the
    // other properties, as the colour read below shows.
    damaged.WriteProperty(QStringLiteral("Depth"), 1e9);
    damaged.WriteProperty(QStringLiteral("BackColor"), int32_t(0xFFFFFF));
    unsaved.ReadProperties(damaged);
    EXPECT_EQ(unsaved.Depth(), 999);
    EXPECT_EQ(unsaved.BackColor(), 0xFFFFFFu);
}

} // namespace
