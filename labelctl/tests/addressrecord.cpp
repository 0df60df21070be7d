// The address record's composed envelope block, and the library's about box.

#include "labelctl/records/vuaddresscls.h"
#include "labelctl/support/vuabout.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/printers.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vulbl;

namespace {

// Each composition case fills a new vuAddressCls from a Parts and compares CurrentText with a
// literal block whose lines are joined by CR LF. Fields left out of a case's initializer stay
// empty strings, so a row names just the parts it is about. The second test calls the setters one
// at a time on a single record and reads the block in between. The last runs the about box modally
// and ends it from a timer.
struct Parts
{
    const char* header1 = "";
    const char* header2 = "";
    const char* first = "";
    const char* middle = "";
    const char* last = "";
    const char* address = "";
    const char* line2 = "";
    const char* city = "";
    const char* state = "";
    const char* zip = "";
    const char* footer1 = "";
    const char* footer2 = "";
};

// Sets empty parts too, and the headers after the name and address: the order of the block has to
// come from the record, not from the order of the calls.
void fill(vuAddressCls& record, const Parts& p)
{
    auto s = [](const char* text) { return QString::fromUtf8(text); };
    record.setFirst(s(p.first));
    record.setMiddle(s(p.middle));
    record.setLast(s(p.last));
    record.setAddress(s(p.address));
    record.setAddressLine2(s(p.line2));
    record.setCity(s(p.city));
    record.setState(s(p.state));
    record.setZip(s(p.zip));
    record.setHeader1(s(p.header1));
    record.setHeader2(s(p.header2));
    record.setFooter1(s(p.footer1));
    record.setFooter2(s(p.footer2));
}

// A one-letter middle name gains a period and a two-letter state turns to capitals; "Quincy",
// "ohio" and "o" stay as given. An address or a city starts a new line, but a state without a city
// follows on the same line after one space. Three spaces come between state and zip, so a lone zip
// stands after four: one before the empty state and three behind it.
TEST(AddressRecord, ComposesTheEnvelopeBlock)
{
    const struct
    {
        Parts parts;
        const char* block;
    } cases[] = {
        {{.header1 = "Attn: Billing", .first = "Mary", .middle = "K", .last = "Smith",
          .address = "12 Oak St", .city = "Dayton", .state = "oh", .zip = "45402"},
         "Attn: Billing\r\nMary K. Smith\r\n12 Oak St\r\nDayton, OH   45402"},
        {{.first = "John", .middle = "Quincy", .last = "Public"}, "John Quincy Public"},
        {{.first = "Ann", .middle = "L", .last = "Ray"}, "Ann L. Ray"},
        {{.last = "Jones"}, " Jones"},        // parts are never trimmed
        {{.first = "John"}, "John "},
        {{.address = "1 Main St"}, "\r\n1 Main St"},  // no name: an empty first line
        {{.city = "Springfield", .state = "IL", .zip = "62701"}, "\r\nSpringfield, IL   62701"},
        {{.state = "ohio", .zip = "1"}, " ohio   1"},
        {{.state = "o"}, " o   "},
        {{.address = "5 Elm", .state = "CA", .zip = "90210"}, "\r\n5 Elm CA   90210"},
        {{.zip = "90210"}, "    90210"},
        {{.first = "A", .last = "B", .address = "1", .line2 = "Apt 2", .city = "C"},
         "A B\r\n1\r\nApt 2\r\nC"},
        {{.header2 = "Second", .last = "X"}, "Second\r\n X"},
        {{.header1 = "H1", .header2 = "H2", .footer1 = "F1", .footer2 = "F2"},
         "H1\r\nH2\r\n\r\nF1\r\nF2"},
        {{.first = "A", .last = "B", .footer2 = "Thanks"}, "A B\r\nThanks"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        vuAddressCls record;
        fill(record, c.parts);
        EXPECT_EQ(record.CurrentText(), QString::fromUtf8(c.block)) << c.block;
    }
}

TEST(AddressRecord, EveryChangeRecomposesAndClearEmptiesIt)
{
    vuAddressCls record;
    EXPECT_EQ(record.CurrentText(), u"");
    record.setFirst(u"Ann"_qs);
    record.setLast(u"Ray"_qs);
    EXPECT_EQ(record.CurrentText(), u"Ann Ray");
    record.setHeader1(u"Personal"_qs);  // set last, it still leads
    EXPECT_EQ(record.CurrentText(), u"Personal\r\nAnn Ray");
    record.setState(u" ny"_qs);         // stored as given
    EXPECT_EQ(record.State(), u" ny");
    // " ny" has three characters, so it keeps its small letters. The joining space makes two
    // spaces after "Ray", and the three that precede a zip end the block even without one.
    EXPECT_EQ(record.CurrentText(), u"Personal\r\nAnn Ray  ny   ");

    record.Clear();
    EXPECT_EQ(record.CurrentText(), u"");
    EXPECT_EQ(record.First(), u"");
    EXPECT_EQ(record.Header1(), u"");
}

TEST(AboutBox, ShowsTheLibrarysNameAndClosesOnOK)
{
    vuAbout box;
    EXPECT_EQ(box.windowTitle(), u"Orrwick, vuControls");
    EXPECT_EQ(box.title_lbl->text(), u"vuControls 2.0");
    EXPECT_EQ(box.Label1->text(), u"vuLabel"_qs + QString(36, u' '));
    EXPECT_TRUE(box.ok_btn->isDefault());
    EXPECT_TRUE(pendrel::test::layoutFaults(&box).isEmpty())
        << pendrel::test::layoutFaults(&box).join(u'\n').toStdString();

    // Under a real display, PENDREL_WINDOW_SHOTS=<folder> keeps a picture of it.
    const QString shots = qEnvironmentVariable("PENDREL_WINDOW_SHOTS");
    // exec blocks until the box closes, so the click is queued first and runs once the box's event
    // loop turns. The captured locals outlive that call.
    QTimer::singleShot(0, &box, [&] {
        if (!shots.isEmpty())
            box.grab().save(shots + u"/vuAbout.png"_qs);
        box.ok_btn->click();
    });
    box.exec();
    EXPECT_FALSE(box.isVisible());
}

} // namespace
