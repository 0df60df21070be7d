// The sheet and piece views and printing: the grid walk over a sheet with
// its shades and positions, the counters, print ranges by whole sheets and
// preparing the printer for label and envelope stock.

#include "fakestocks.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/engine/piecetemplate.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using pendrel::test::scriptedPrompts;
using vulbl::test::FakeStocks;

namespace {

// A template that keeps what each position made of it.
class RecordingTemplate : public PieceTemplate
{
public:
    struct Drawn
    {
        int32_t left, top;
        uint32_t shade;
        int16_t depth;
        QString data;
        bool printed;
        bool whiteBacks;
    };

    int16_t Depth() const override { return mDepth; }
    void setDepth(int16_t depth) override { mDepth = depth; }
    void setSize(int32_t width, int32_t height) override { size = QSize(width, height); }
    void setPrintWhiteBacks(bool) override {}
    void setBackColor(uint32_t color) override { mShade = color; }
    int16_t BorderStyle() const override { return mBorder; }
    void setBorderStyle(int16_t style) override { mBorder = style; }
    void ApplyItemRecords(const std::array<ItemRef, 7>&, const _vuBarCodeCls&, const QString& substitution,
                          const QString& barCode, bool whiteBacks) override
    {
        mData = substitution + u'|' + barCode;
        mWhite = whiteBacks;
    }
    void MFRender(vuMetaCls&, int32_t& left, int32_t& top) override
    {
        drawn.append({left, top, mShade, mDepth, mData, false, false});
        mData.clear();
        bordersSeen << mBorder;
    }
    void PrintSelf(int32_t& left, int32_t& top) override
    {
        drawn.append({left, top, mShade, mDepth, mData, true, mWhite});
        printer().setCurrentX(left);
        printer().setCurrentY(top);
        printer().Print(mData);
        mData.clear();
    }

    QList<Drawn> drawn;
    QList<int16_t> bordersSeen;
    QSize size;

private:
    int16_t mDepth = 999;
    uint32_t mShade = 0;
    int16_t mBorder = 0;
    QString mData;
    bool mWhite = false;
};

class LabelViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installStockServices(&stocks);
        device = std::make_shared<RecordingPrinter>(u"Recorder"_qs);
        device->paperList = {paper(1, u"Letter"_qs, 2159, 2794), paper(20, u"Envelope #10"_qs, 1048, 2413)};
        installPrinters({device});
        label = std::make_unique<vuLabel>();
        auto piece = std::make_unique<RecordingTemplate>();
        piece_ = piece.get();
        label->setPieceTemplate(std::move(piece));
        label->resize(600, 400);
        label->InitProperties();
        // A 2 x 4 letter sheet of 3.25 x 2.5 pitch.
        const SheetRef sheet = label->SheetProperties();
        sheet->setNumAcross(2);
        sheet->setNumDown(4);
        sheet->setWidth(8.5f);
        sheet->setHeight(11);
        sheet->setMarginleft(1);
        sheet->setMarginTop(0.5f);
        sheet->setPiecePitchAcross(3.25f);
        sheet->setPiecePitchDown(2.5f);
        sheet->setPieceWidth(3);
        sheet->setPieceHeight(2.25f);
    }

    void TearDown() override
    {
        label.reset();
        installStockServices(nullptr);
        installPrinters({});
        envelopePlacement() = EnvelopePlacement();
    }

    void addPieces(int count)
    {
        label->setRefreshOn(false);
        for (int i = 1; i <= count; ++i) {
            label->setSubstituteText(QStringLiteral("thedata^%1").arg(i));
            label->AddPiece();
        }
        label->setRefreshOn(true);
    }

    // The sheet view drawn once in "Sheet" mode.
    QList<RecordingTemplate::Drawn> sheetView()
    {
        label->show();
        label->McAppearance->setCurrentIndex(1);
        emit label->McAppearance->activated(1);
        piece_->drawn.clear();
        label->RedrawViews();
        return piece_->drawn;
    }

    FakeStocks stocks;
    std::shared_ptr<RecordingPrinter> device;
    std::unique_ptr<vuLabel> label;
    RecordingTemplate* piece_ = nullptr;
};

TEST_F(LabelViews, TheSheetViewFillsTheGridFromTheStartingPlace)
{
    label->SheetProperties()->setStartingPiece(3);
    addPieces(9);
    label->setCurrentPiece(2);
    const auto first = sheetView();
    ASSERT_EQ(first.size(), 8);
    for (int i : {0, 1}) {
        EXPECT_EQ(first[i].shade, 8421504u) << i;  // no piece here
        EXPECT_EQ(first[i].depth, 0);
        EXPECT_TRUE(first[i].data.isEmpty());
    }
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(first[i].data, QStringLiteral("thedata^%1|").arg(i - 1)) << i;
        EXPECT_EQ(first[i].shade, 14737632u);
        EXPECT_EQ(first[i].depth, 2);
    }
    // Row by row: the third position starts the second row.
    EXPECT_EQ(first[2].left, 1440);
    EXPECT_EQ(first[2].top, 4320);
    EXPECT_EQ(first[3].left, 6120);
    EXPECT_TRUE(piece_->bordersSeen.contains(1));
    EXPECT_EQ(piece_->BorderStyle(), 0);  // put back after the walk

    label->setCurrentPiece(7);
    const auto second = sheetView();
    ASSERT_EQ(second.size(), 8);
    EXPECT_EQ(second[0].data, u"thedata^7|");
    EXPECT_EQ(second[2].data, u"thedata^9|");
    EXPECT_EQ(second[3].shade, 8421504u);
    EXPECT_EQ(label->McPLbl->text(), u"Piece 7 of 9");
    EXPECT_EQ(label->McSLbl->text(), u"Sheet 2 of 2");
}

TEST_F(LabelViews, ShadesShowThePrintRangeAndTheCurrentPiece)
{
    addPieces(8);
    label->setCurrentPiece(1);
    label->SheetProperties()->setPrintFrom(3);
    const auto drawn = sheetView();
    ASSERT_EQ(drawn.size(), 8);
    EXPECT_EQ(drawn[0].shade, 10526880u);  // current, out of range
    EXPECT_EQ(drawn[1].shade, 8421504u);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(drawn[i].shade, 14737632u);
}

TEST_F(LabelViews, PositionsBeyondThePageAreNotDrawn)
{
    label->SheetProperties()->setNumAcross(3);
    label->SheetProperties()->setMarginleft(0.5f);
    label->SheetProperties()->setPiecePitchAcross(4);  // third column at 8.5 in, beyond? no: on the edge
    addPieces(3);
    auto drawn = sheetView();
    EXPECT_EQ(drawn.size(), 12);  // a left edge on the page edge still draws
    label->SheetProperties()->setPiecePitchAcross(4.5f);
    drawn = sheetView();
    EXPECT_EQ(drawn.size(), 8);
}

TEST_F(LabelViews, AnEmptyControlShowsOneGreyPiece)
{
    label->show();
    label->McAppearance->setCurrentIndex(0);
    emit label->McAppearance->activated(0);
    piece_->drawn.clear();
    label->RedrawViews();
    ASSERT_EQ(piece_->drawn.size(), 1);
    EXPECT_EQ(piece_->drawn[0].shade, 8421504u);
    EXPECT_EQ(piece_->size, QSize(4320, 3240));
    EXPECT_EQ(label->McPLbl->text(), u"Piece 0 of 0");
    EXPECT_EQ(label->McSLbl->text(), u"Sheet 1 of 1");
}

TEST_F(LabelViews, PrintRangesPrintWholeSheets)
{
    addPieces(20);
    const struct
    {
        int first, last;
        int pages;
        const char* firstPiece;
    } cases[] = {
        {9, 16, 1, "thedata^9|"}, {9, 17, 2, "thedata^9|"}, {3, 4, 1, "thedata^1|"},
        {1, 0, 3, "thedata^1|"}, {21, 30, 0, ""},
    };
    for (const auto& c : cases) {
        device->documents.clear();
        piece_->drawn.clear();
        label->setCurrentPiece(5);
        label->PrintRange(c.first, c.last);
        EXPECT_EQ(label->CurrentPiece(), 5);
        EXPECT_EQ(label->HeldPrintFrom(), 0);
        if (c.pages == 0) {
            EXPECT_TRUE(device->documents.isEmpty()) << c.first;
            continue;
        }
        ASSERT_EQ(device->documents.size(), 1) << c.first << ".." << c.last;
        EXPECT_TRUE(device->documents[0].finished);
        EXPECT_EQ(device->documents[0].pages.size(), c.pages) << c.first << ".." << c.last;
        ASSERT_FALSE(piece_->drawn.isEmpty());
        EXPECT_EQ(piece_->drawn[0].data, QString::fromUtf8(c.firstPiece));
        EXPECT_TRUE(piece_->drawn[0].printed);
        EXPECT_TRUE(piece_->drawn[0].whiteBacks);
    }
    EXPECT_EQ(label->SheetProperties()->PrintFrom(), 21);  // the last range stays in the record
}

TEST_F(LabelViews, ADocumentThatCannotBeWrittenAsksAndIsNotCountedAsPrinted)
{
    addPieces(3);
    label->setCurrentPiece(2);
    device->failEndWith = 61;
    scriptedPrompts().answer(vbYes);
    label->PrintRange(1, 3);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const QString box = scriptedPrompts().asked[0].text;
    EXPECT_TRUE(box.contains(u" Location: PrintMain\r\n"));
    EXPECT_TRUE(box.contains(u" Text: Disk full\r\n"));
    ASSERT_EQ(device->documents.size(), 1);
    EXPECT_FALSE(device->documents[0].finished);
    EXPECT_EQ(label->CurrentPiece(), 2);
    EXPECT_EQ(label->HeldPrintFrom(), 0);
}

TEST_F(LabelViews, OffsetsAreClampedAndMovePrintedPieces)
{
    label->setPrinterLeft(7.5f);
    EXPECT_FLOAT_EQ(label->PrinterLeft(), 6.75f);
    label->setPrinterLeft(-9);
    EXPECT_FLOAT_EQ(label->PrinterLeft(), -6.75f);
    label->setPrinterTop(9);
    EXPECT_FLOAT_EQ(label->PrinterTop(), 8.75f);

    label->SheetProperties()->setMarginleft(0);
    label->SheetProperties()->setMarginTop(0);
    label->setPrinterLeft(-0.25f);
    label->setPrinterTop(0.5f);
    addPieces(1);
    label->PrintRange(1, 1);
    ASSERT_FALSE(piece_->drawn.isEmpty());
    EXPECT_EQ(piece_->drawn[0].left, 0);   // not -360
    EXPECT_EQ(piece_->drawn[0].top, 720);
}

TEST_F(LabelViews, PrintSheetPrintsTheCurrentSheetAndTellsTheHost)
{
    addPieces(12);
    label->setCurrentPiece(10);
    QList<int> clicks;
    QObject::connect(label.get(), &vuLabelControl::Click, [&](int16_t action) { clicks << action; });
    piece_->drawn.clear();
    label->McPrSht->click();
    ASSERT_EQ(device->documents.size(), 1);
    EXPECT_EQ(device->documents[0].pages.size(), 1);
    QStringList printed;
    for (const auto& drawn : piece_->drawn)
        if (drawn.printed)
            printed << drawn.data;
    EXPECT_EQ(printed, (QStringList{u"thedata^9|"_qs, u"thedata^10|"_qs, u"thedata^11|"_qs,
                                    u"thedata^12|"_qs}));  // the second sheet's
    EXPECT_EQ(clicks, QList<int>{12});

    // Without a printer every step passes over it.
    installPrinters({});
    clicks.clear();
    label->McPrSht->click();
    EXPECT_EQ(clicks, QList<int>{12});
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    // A document that cannot be finished asks; No leaves without a click.
    installPrinters({device});
    device->failEndWith = 61;
    clicks.clear();
    scriptedPrompts().answer(vbNo);
    label->McPrSht->click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u" Location: McPrSht_Click\r\n"));
    EXPECT_TRUE(clicks.isEmpty());
}

// Points the stock catalogue at a small one with an envelope stock.
class EnvelopeCatalogue
{
public:
    EnvelopeCatalogue()
    {
        QFile file(mDir.filePath(u"envix.cfg"_qs));
        file.open(QIODevice::WriteOnly);
        file.write("[Details]\nSize 10 - Envelope=Envelopes,9.5x4.125,0x0,1x1\n5160 - Address=Address,2.625x1\n");
        file.close();
        setShellFolderPath(CSIDL_SYSTEMX86, mDir.path());
    }
    ~EnvelopeCatalogue() { setShellFolderPath(CSIDL_SYSTEMX86, QString()); }

private:
    QTemporaryDir mDir{pendrel::test::sandboxRoot() + u"/stock-XXXXXX"_qs};
};

TEST_F(LabelViews, PreparingTheStockSetsPaperAndEnvelopePlacement)
{
    EnvelopeCatalogue catalogue;
    const SheetRef sheet = label->SheetProperties();

    // A hand-fed envelope: placement values, Letter, the feed's orientation.
    sheet->setPieceName(u"Size 10 - Envelope"_qs);
    sheet->setWidth(9.5f);
    sheet->setHeight(4.125f);
    sheet->setPieceWidth(9.5f);
    sheet->setPieceHeight(4.125f);
    label->setEnvelopePosition(5);
    label->setEnvelopeOffset(2);
    EXPECT_EQ(label->PreparePrinter(), 0);
    EXPECT_EQ(envelopePlacement().PrintEnvPosition, 5);
    EXPECT_EQ(envelopePlacement().PrintEnvOffset, 2);
    EXPECT_EQ(envelopePlacement().PrintEnvWidth, 13680);
    EXPECT_EQ(envelopePlacement().PrintEnvHeight, 5940);
    EXPECT_EQ(printer().PaperSize(), 1);
    EXPECT_EQ(printer().Orientation(), 1);
    printer().EndDoc();

    // Automatic: the envelope's own paper, landscape; placement untouched.
    label->setEnvelopeAuto(true);
    EXPECT_EQ(label->PreparePrinter(), 0);
    EXPECT_EQ(printer().PaperSize(), 20);
    EXPECT_EQ(printer().Orientation(), 2);
    EXPECT_EQ(envelopePlacement().PrintEnvPosition, 5);
    printer().EndDoc();

    // A label sheet is no longer shifted by the envelope.
    sheet->setPieceName(u"5160 - Address"_qs);
    sheet->setWidth(8.5f);
    sheet->setHeight(11);
    sheet->setPaperBinNum(7);
    EXPECT_EQ(label->PreparePrinter(), 0);
    EXPECT_EQ(envelopePlacement().PrintEnvPosition, 0);
    EXPECT_EQ(printer().PaperSize(), 1);
    printer().EndDoc();
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A printer whose paper list cannot be read.
class PaperlessPrinter : public RecordingPrinter
{
public:
    QList<PrinterPaper> papers() const override
    {
        if (broken)
            raiseError(7);
        return paperList;
    }
    bool broken = false;
};

TEST_F(LabelViews, PreparingPassesOverAMissingPrinterAndNamesTheLineOfOtherErrors)
{
    installPrinters({});
    EXPECT_EQ(label->PreparePrinter(), 0);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    auto paperless = std::make_shared<PaperlessPrinter>();
    installPrinters({paperless});
    paperless->broken = true;
    scriptedPrompts().answer(vbYes);  // paper, at 340
    scriptedPrompts().answer(vbNo);   // the first output, at 360
    label->PreparePrinter();
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u" Location: PreparePrinter\r\n"));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u" Line: 340\r\n"))
        << scriptedPrompts().asked[0].text.toStdString();
}

} // namespace
