// The envelope control: its preset, the substitution list of each envelope,
// the bar code's place by the delivery address, the dialogs' answers and its
// saved state.

#include "labelctl/control/memorypropertybag.h"
#include "labelctl/control/stockservices.h"
#include "labelctl/envelope/vumail.h"
#include "labelctl/tests/fakestocks.h"
#include "platform/errors/apperror.h"
#include "tests/support/printers.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace vulbl;
using namespace Qt::StringLiterals;
using vulbl::test::FakeStocks;

namespace {

// Drives a fresh vuMail for each test, with FakeStocks answering in place of a real catalogue and
// the names sent by PropertyChanged gathered in notices. A test changes the control or one of its
// records, runs one operation such as AddPiece or setBarCode_Position, and reads the result back
// through the same records. The services are installed before the control is made and withdrawn
// after it is destroyed, so the control never outlives them. Most expected positions follow from
// the Size 10 piece of 9.5 by 4.125.
class EnvelopeControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installStockServices(&stocks);
        mail = std::make_unique<vuMail>();
        // The lambda writes to a member of the fixture and the connection has no context object,
        // so it lasts until the control is destroyed in TearDown, while notices still exists.
        QObject::connect(mail.get(), &vuMail::PropertyChanged,
                         [this](const QString& name) { notices << name; });
    }
    void TearDown() override
    {
        mail.reset();
        // The installed pointer leads to a member that dies with the fixture, so it must not stay
        // behind for the next test.
        installStockServices(nullptr);
    }

    FakeStocks stocks;
    std::unique_ptr<vuMail> mail;
    QStringList notices;
};

TEST_F(EnvelopeControl, ComesPresetAsASize10Envelope)
{
    EXPECT_EQ(mail->PieceName(), u"Size 10 - Envelope"_s);
    EXPECT_FLOAT_EQ(mail->SheetProperties()->PieceWidth(), 9.5f);
    EXPECT_FLOAT_EQ(mail->SheetProperties()->PieceHeight(), 4.125f);
    // The names between the angle brackets are keys of the substitution list: AddPiece supplies
    // the DeliveryAddress entry that fills this text.
    EXPECT_EQ(mail->DeliveryAddress()->TextControl(), u"<<DeliveryAddress>>"_s);
    EXPECT_EQ(mail->ReturnAddress()->TextControl(), u"<<Item2>>"_s);
    EXPECT_FLOAT_EQ(mail->Stamp()->Left1(), 8.15f);
    EXPECT_DOUBLE_EQ(mail->Message4()->Font()->Size(), 15);
    // The red component is in the low byte, so 255 is pure red.
    EXPECT_EQ(mail->DeliveryAddress()->FontColor(), 255);
    // The roles are the label control's own records.
    EXPECT_EQ(mail->Message1(), mail->vuLabel1()->ItemProperties(3));
    EXPECT_EQ(mail->DeliveryAddress_Text()->First(), u""_s);
}

TEST_F(EnvelopeControl, AddPieceBuildsTheSubstitutionList)
{
    const AddressRef address = mail->DeliveryAddress_Text();
    address->setFirst(u"Ann"_s);
    address->setLast(u"Lee"_s);
    // AddPiece appends to the list already there; emptying it gives the exact comparison a known
    // start, without a leading bar.
    mail->setSubstituteText(QString());
    mail->AddPiece();
    // Every field gets an entry, even an empty one, in a fixed order. The last entry is the
    // composed address, where the empty fields leave no gaps: Ann and Lee give "Ann Lee".
    const QString first = u"Header1^|Header2^|First^Ann|Middle^|Last^Lee|Address^|AddressLine2^"
                          u"|City^|State^|Zip^|Footer1^|Footer2^|DeliveryAddress^Ann Lee"_s;
    EXPECT_EQ(mail->SubstituteText(), first);
    EXPECT_EQ(mail->BarCodeProperties()->Value(), u""_s);

    // Without a reset the next envelope's entries follow the first's.
    address->setFirst(u"Bo"_s);
    // The zip feeds the bar code as well as the list; with the empty zip of the first envelope its
    // value was empty.
    address->setZip(u"12345"_s);
    mail->AddPiece();
    EXPECT_TRUE(mail->SubstituteText().startsWith(first + u"|Header1^|Header2^|First^Bo"_s));
    EXPECT_EQ(mail->BarCodeProperties()->Value(), u"12345"_s);
}

TEST_F(EnvelopeControl, QuotesAndBarsCannotBreakTheList)
{
    const AddressRef address = mail->DeliveryAddress_Text();
    address->setFirst(u"Ann \"Nan\""_s);
    address->setLast(u"Lee|Smith"_s);
    mail->setSubstituteText(QString());
    mail->AddPiece();
    const QString list = mail->SubstituteText();
    // A double quote is turned into an apostrophe, and a bar inside a field into the broken bar
    // U+00A6, because a plain bar would start a new entry.
    EXPECT_FALSE(list.contains(u'"'));
    EXPECT_TRUE(list.contains(u"|First^Ann 'Nan'|Middle^"_s));
    EXPECT_TRUE(list.contains(u"|Last^Lee\u00A6Smith|Address^"_s));
    // Thirteen entries need twelve separators. The last name also goes into the composed
    // DeliveryAddress entry, so a bar let through in either place would raise the count.
    EXPECT_EQ(list.count(u'|'), 12);
}

TEST_F(EnvelopeControl, PlacesTheBarCodeByTheDeliveryAddress)
{
    struct Case
    {
        int position;
        float left, top;
    };
    // Bottom centre is worked out from the piece: (9.5 - 1.438) / 2 = 4.031 for a bar code 1.438
    // wide, and 4.125 - 0.15 = 3.975 for the top.
    const Case cases[] = {
        {vuBelowAddress, 3.85f, 2.994f},
        {vuAboveAddress, 3.85f, 1.55f},
        {vuBottomCenter, 4.031f, 3.975f},
        {vuUserDefined, 3.85f, 3.368f},
        {17, 3.85f, 2.994f},  // any other value: below
    };
    for (const Case& c : cases) {
        const BarCodeRef bar = mail->BarCodeProperties();
        // Setting the position moves the bar code, so each case starts again from the same place;
        // the user defined case must leave exactly these values.
        bar->setLeft1(3.85f);
        bar->setTop(3.368f);
        mail->setBarCode_Position(c.position);
        EXPECT_NEAR(bar->Left1(), c.left, 1e-5) << c.position;
        EXPECT_NEAR(bar->Top(), c.top, 1e-5) << c.position;
    }
    EXPECT_TRUE(notices.contains(u"BarCode_Position"_s));

    // Kept on the piece: the right edge, a negative left, a top below it.
    const BarCodeRef bar = mail->BarCodeProperties();
    struct Edge
    {
        float left, top, width, newLeft, newTop;
    };
    // The first row would end at 9 + 1.438 = 10.438, past 9.5, so its left becomes 9.5 - 1.438 -
    // 0.025. With a width of 12 the same sum is negative, and 0.025 is used instead.
    const Edge edges[] = {
        {9.0f, 1, 1.438f, 9.5f - 1.463f, 1},   // moved left to end 0.025 inside
        {1, 1, 12, 0.025f, 1},                 // wider than the piece: 0.025
        {1, 4.2f, 1.438f, 1, 3.975f},          // top below the piece
        {1, 4.1f, 1.438f, 1, 4.1f},            // top on it, bottom below: stays
        {1, -1, 1.438f, 1, 0.025f},
    };
    for (const Edge& e : edges) {
        bar->setLeft1(e.left);
        bar->setTop(e.top);
        bar->setWidth(e.width);
        // From the second row on the property already holds this value, so the setter has to place
        // the bar code even when the position does not change.
        mail->setBarCode_Position(vuUserDefined);
        EXPECT_NEAR(bar->Left1(), e.newLeft, 1e-5) << e.left << " " << e.top;
        EXPECT_NEAR(bar->Top(), e.newTop, 1e-5) << e.left << " " << e.top;
    }

    // Sixteen bits: a value beyond them changes nothing.
    EXPECT_THROW(mail->setBarCode_Position(40000), pendrel::AppError);
    // 40000 is above 32767, the largest signed sixteen-bit value; the position left by the last
    // row shows that the error comes before anything is stored.
    EXPECT_EQ(mail->BarCode_Position(), vuUserDefined);
}

TEST_F(EnvelopeControl, DialogsHandBackTheirAnswers)
{
    for (bool accept : {true, false}) {
        stocks.accept = accept;
        stocks.choice = u"5264 - Shipping"_s;
        // The flag starts as the opposite of the expected answer, so a dialog call that left it
        // untouched would fail in both rounds.
        bool changed = !accept;
        mail->PieceSelectDialogShow(changed);
        EXPECT_EQ(changed, accept);
        changed = !accept;
        mail->PieceLayoutDialogShow(changed);
        EXPECT_EQ(changed, accept);
    }
}

TEST_F(EnvelopeControl, SavedStateLeavesDefaultsOut)
{
    mail->InitProperties();
    MemoryPropertyBag bag;
    mail->setPrinterLeft(0.5f);
    mail->setShowCenter(u"10"_s);
    mail->setBarCode_Position(vuBottomCenter);
    // This value and the one below are set explicitly and still must not be written: what counts
    // is being equal to the default, not having been assigned.
    mail->setAppearance(vuShowPiece);
    mail->setFreezeDisplay(false);
    mail->WriteProperties(bag);
    EXPECT_FALSE(bag.keys().contains(u"Appearance"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(bag.keys().contains(u"FreezeDisplay"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(bag.keys().contains(u"PrinterTop"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(bag.keys().contains(u"PrinterLeft"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(bag.keys().contains(u"BarCode_Position"_s, Qt::CaseInsensitive));

    vuMail restored;
    // A value other than the default goes in first, so the 0 read later proves that a missing key
    // resets the property.
    restored.setPrinterTop(2);
    const BarCodeRef bar = restored.BarCodeProperties();
    // The place before reading is remembered, because the saved bottom centre position would move
    // the bar code if reading went through the same placement as the setter.
    const float left = bar->Left1();
    const float top = bar->Top();
    restored.ReadProperties(bag);
    EXPECT_FLOAT_EQ(restored.PrinterLeft(), 0.5f);
    EXPECT_FLOAT_EQ(restored.PrinterTop(), 0);  // missing: its default
    EXPECT_EQ(restored.ShowCenter(), u"10"_s);
    EXPECT_EQ(restored.PieceName(), u"Size 10 - Envelope"_s);
    EXPECT_EQ(restored.BarCode_Position(), vuBottomCenter);
    // Reading places no bar code.
    EXPECT_FLOAT_EQ(restored.BarCodeProperties()->Left1(), left);
    EXPECT_FLOAT_EQ(restored.BarCodeProperties()->Top(), top);
}

TEST_F(EnvelopeControl, TheChildFillsTheControl)
{
    mail->resize(300, 200);
    mail->show();
    // The geometry is checked only after the pending show and resize events have been delivered.
    QApplication::processEvents();
    EXPECT_EQ(mail->vuLabel1()->geometry(), QRect(0, 0, 300, 200));
}

} // namespace
