// The property page on a label control and on an envelope control: the
// records it copies, its preview, the stock and layout commands with the
// Changed flag, and what applying writes back.

#include "labelctl/control/stockservices.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/editor/piecedetail.h"
#include "labelctl/engine/metafile.h"
#include "labelctl/engine/picturebox.h"
#include "labelctl/envelope/vumail.h"
#include "labelctl/tests/fakestocks.h"
#include "platform/runtime/twips.h"
#include "tests/support/printers.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

using namespace vulbl;
using namespace Qt::StringLiterals;
using pendrel::twipsToPixels;
using vulbl::test::FakeStocks;

namespace {

// Each test gets a fresh label control with an envelope stock and one visible item, and a
// FakeStocks that answers for the stock chooser and the layout editor. The tests give the control
// to a PieceDetail, press its buttons and compare the page's records with the control's before and
// after Apply or OK. stocks.accept decides how the next dialog ends, so it has to be set before
// each click.
class PropertyPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services go in before the control is made. The tests expect a 9.5 x 4.125 piece
        // although no line here sets a size, so it has to come from the stock named below.
        installStockServices(&stocks);
        label = std::make_unique<vuLabel>();
        label->InitProperties();
        label->setPieceName(u"Size 10 - Envelope"_s);
        label->ItemProperties(1)->setTop(1.7f);
        label->ItemProperties(1)->setLeft1(3.85f);
        label->ItemProperties(1)->setWidth(4.25f);
        label->ItemProperties(1)->setHeight(1.269f);
        label->ItemProperties(1)->setVisible(true);
        label->ItemProperties(1)->setTextControl(u"Ann Lee"_s);
    }
    void TearDown() override
    {
        // The control goes while the services are still installed. They are then withdrawn before
        // the fixture destroys stocks, so no pointer to it is left behind.
        label.reset();
        installStockServices(nullptr);
    }

    FakeStocks stocks;
    std::unique_ptr<vuLabel> label;
};

// Samples every second pixel both ways, so a 10 x 10 image gives 25 samples and a detail one pixel
// wide can be missed. A plain image yields one colour and a null image none, which is why two or
// more show that something was drawn.
QSet<QRgb> colours(const QImage& image)
{
    QSet<QRgb> found;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            found.insert(image.pixel(x, y));
    return found;
}

TEST_F(PropertyPage, ShowsAScaledPreviewAndTheSizes)
{
    PieceDetail page;
    page.setSelectedControls({label.get()});
    page.show();
    QApplication::processEvents();
    // 9.5 x 4.125 inches: height-bound, s = 0.3636, 4975 x 2160 twips.
    EXPECT_EQ(page.Pic1->geometry(), QRect(twipsToPixels(475), twipsToPixels(100),
                                           twipsToPixels(4975), twipsToPixels(2160)));
    EXPECT_EQ(page.lblPName->text(), u"Size 10 - Envelope"_s);
    EXPECT_EQ(page.lblPWidth->text(), u"Width = 9.5"_s);
    EXPECT_EQ(page.lblPHeight->text(), u"Height = 4.125"_s);
    // A float 1.7 is not exactly 1.7, so this also checks that the text is the short form and not
    // a long run of digits.
    EXPECT_EQ(page.lblItop->text(), u"Top = 1.7"_s);
    EXPECT_EQ(page.lblIwidth->text(), u"Width = 4.25"_s);
    EXPECT_EQ(page.lblIheight->text(), u"Height = 1.269"_s);
    // The piece was drawn: item 1's text is among the recorded operations,
    // and the preview shows on screen.
    ASSERT_NE(page.previewRecording(), nullptr);
    QStringList texts;
    for (const MetaRecord& record : page.previewRecording()->records())
        if (const auto* text = std::get_if<MetaText>(&record))
            texts << text->text;
    // The texts are joined and only part of the name is sought, so the check holds even if the
    // name was recorded in several pieces.
    EXPECT_TRUE(texts.join(u' ').contains(u"Ann"_s)) << texts.join(u'/').toStdString();
    EXPECT_GE(colours(page.Pic1->grab().toImage()).size(), 2);

    // The page edits copies: the control's records are not the page's.
    EXPECT_NE(page.items[0], label->ItemProperties(1));
    EXPECT_NE(page.sheet, label->SheetProperties());
}

TEST_F(PropertyPage, AStockOfNoSizeShowsTheFallbackUntilApplied)
{
    label->SheetProperties()->setPieceWidth(0);
    PieceDetail page;
    page.setSelectedControls({label.get()});
    EXPECT_EQ(page.sheet->PieceName(), u"5264 - Shipping"_s);
    // The fallback piece is 4 x 3.33 inches. At the same height limit of 2160 twips as the
    // envelope's preview, the scale is 2160 / (3.33 * 1440) = 0.45045, and the width about 2595
    // twips.
    EXPECT_EQ(page.Pic1->geometry().width(), twipsToPixels(4 * 0.45045f * 1440));
    EXPECT_EQ(label->PieceName(), u"Size 10 - Envelope"_s);
    EXPECT_FALSE(page.Changed());
}

TEST_F(PropertyPage, StockChoiceAndLayoutSetChangedAndApplyWritesBack)
{
    PieceDetail page;
    page.setSelectedControls({label.get()});

    // A cancelled chooser changes nothing.
    stocks.accept = false;
    page.btnDotDotDot->click();
    EXPECT_FALSE(page.Changed());
    EXPECT_FALSE(page.apply_btn->isEnabled());

    stocks.accept = true;
    stocks.choice = u"5264 - Shipping"_s;
    page.btnDotDotDot->click();
    EXPECT_EQ(stocks.askedWith, u"Size 10 - Envelope"_s);
    EXPECT_TRUE(page.Changed());
    EXPECT_EQ(page.lblPName->text(), u"5264 - Shipping"_s);
    EXPECT_FLOAT_EQ(page.sheet->PieceWidth(), 4);
    EXPECT_EQ(label->PieceName(), u"Size 10 - Envelope"_s);  // not yet applied

    // A cancelled layout editor keeps the stock choice's change.
    stocks.accept = false;
    page.LayoutBtn->click();
    EXPECT_TRUE(page.Changed());
    // The editor is given the size of the stock just chosen on the page, not that of the envelope
    // the control still holds.
    EXPECT_EQ(stocks.editorSize, QSizeF(4, 3.33f));
    EXPECT_FLOAT_EQ(page.items[0]->Left1(), 3.85f);

    // An accepted one replaces the records.
    stocks.accept = true;
    page.LayoutBtn->click();
    EXPECT_FLOAT_EQ(page.items[0]->Left1(), 1.5f);
    EXPECT_TRUE(page.barCode->Visible());

    page.apply_btn->click();
    EXPECT_EQ(label->PieceName(), u"5264 - Shipping"_s);
    EXPECT_EQ(label->ItemProperties(1), page.items[0]);  // the page's own record
    EXPECT_FLOAT_EQ(label->ItemProperties(1)->Left1(), 1.5f);
    EXPECT_EQ(label->SheetProperties(), page.sheet);
    EXPECT_TRUE(label->refreshOn());
}

TEST_F(PropertyPage, AcceptedLayoutAloneSetsChanged)
{
    PieceDetail page;
    page.setSelectedControls({label.get()});
    stocks.accept = true;
    page.LayoutBtn->click();
    EXPECT_TRUE(page.Changed());
    page.ok_btn->click();
    EXPECT_FLOAT_EQ(label->ItemProperties(1)->Left1(), 1.5f);
}

TEST_F(PropertyPage, WorksOnTheEnvelopeControlsItemRoles)
{
    vuMail mail;
    PieceDetail page;
    // The order of selection matters: the page loads the first control and ignores the label
    // behind it.
    page.setSelectedControls({&mail, label.get()});
    EXPECT_EQ(page.items[0]->TextControl(), u"<<DeliveryAddress>>"_s);
    EXPECT_FLOAT_EQ(page.items[4]->Left1(), 8.15f);  // the stamp

    stocks.accept = true;
    page.LayoutBtn->click();
    page.ok_btn->click();
    EXPECT_EQ(mail.DeliveryAddress(), page.items[0]);
    EXPECT_FLOAT_EQ(mail.DeliveryAddress()->Left1(), 1.5f);
    EXPECT_EQ(mail.Stamp(), page.items[4]);
    // Only the first selected control is written.
    EXPECT_FLOAT_EQ(label->ItemProperties(1)->Left1(), 3.85f);
}

} // namespace
