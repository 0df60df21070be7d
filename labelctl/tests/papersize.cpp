// The paper of the current printer: matching a sheet to the printer's papers,
// adding a form when none fits, a page size of its own, and the small helpers
// of the paper members.

#include "labelctl/support/papersize.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/printerforms.h"
#include "platform/printer/recordingprinter.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using pendrel::test::scriptedPrompts;

namespace {

class PaperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setShellFolderPath(CSIDL_APPDATA, dir.filePath(QStringLiteral("appdata")));
        device = std::make_shared<RecordingPrinter>(QStringLiteral("Desk Laser"));
        device->paperList = {paper(1, QStringLiteral("Letter"), 2159, 2794),
                             paper(5, QStringLiteral("Legal"), 2159, 3556)};
        installPrinters({device});
    }
    void TearDown() override
    {
        installPrinters({});
        setShellFolderPath(CSIDL_APPDATA, QString());
    }

    // The forms kept for the printer: name, width and length in thousandths
    // of a millimetre.
    QList<std::tuple<QString, int, int>> keptForms() const
    {
        QList<std::tuple<QString, int, int>> list;
        QFile file(printerFormsFile());
        if (!file.open(QIODevice::ReadOnly))
            return list;
        const QJsonArray forms = QJsonDocument::fromJson(file.readAll())
                                     .object().value(QStringLiteral("forms")).toArray();
        for (const QJsonValue& form : forms)
            list.append({form[QStringLiteral("name")].toString(), form[QStringLiteral("width")].toInt(),
                         form[QStringLiteral("length")].toInt()});
        return list;
    }

    QTemporaryDir dir{test::sandboxRoot() + QStringLiteral("/paper-XXXXXX")};
    std::shared_ptr<RecordingPrinter> device;
};

TEST_F(PaperTest, APaperFitsWithin180TwipsEachWayUprightThenTurned)
{
    const struct { int width; int height; int expected; } cases[] = {
        {12240, 15840, 1},   // Letter exactly
        {12400, 15700, 1},   // within 180 both ways
        {12420, 16020, 1},   // 180 over, both ways
        {12060, 15660, 1},   // 180 under, both ways
        {12421, 15840, -1},  // 181 too wide
        {12240, 16021, -1},
        {15840, 12240, 1},   // Letter turned, found by the second pass
        {12240, 20160, 5},   // Legal
        {20160, 12240, 5},
        {5940, 13680, -1},   // an envelope: no paper near it
    };
    for (const auto& c : cases) {
        int count = 0;
        EXPECT_EQ(GetPaperSizes(count, c.width, c.height), c.expected) << c.width << " x " << c.height;
        EXPECT_EQ(count, 2);
    }
}

TEST_F(PaperTest, TheFirstPaperWinsAndAnUprightMatchBeatsATurnedOne)
{
    device->paperList = {paper(7, QStringLiteral("Letter turned"), 2794, 2159),
                         paper(1, QStringLiteral("Letter"), 2159, 2794),
                         paper(300, QStringLiteral("Letter again"), 2159, 2794)};
    int count = 0;
    EXPECT_EQ(GetPaperSizes(count, 12240, 15840), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetPaperSizes(count, 15840, 12240), 7);
}

TEST_F(PaperTest, SetPaperAddsAnEnvelopeFormOnceAndFindsItAgain)
{
    EXPECT_EQ(SetPaper(12240, 15840), 1);  // Letter: nothing added
    EXPECT_TRUE(keptForms().isEmpty());

    // 9.5 x 4.125 inches: the form is the envelope turned upright.
    EXPECT_EQ(SetPaper(13680, 5940), 256);
    using Form = std::tuple<QString, int, int>;
    EXPECT_EQ(keptForms(), QList<Form>({{QStringLiteral("Envelope 241.3 x 104.775 mm"), 104775, 241300}}));
    EXPECT_EQ(SetPaper(13680, 5940), 256);  // a second call adds nothing
    EXPECT_EQ(SetPaper(5940, 13680), 256);
    EXPECT_EQ(keptForms().size(), 1);

    // 181 twips off Letter is a size of its own.
    EXPECT_EQ(SetPaper(12421, 15840), 257);
    EXPECT_EQ(keptForms().last(), Form(QStringLiteral("Envelope 219.093 x 279.4 mm"), 279400, 219093));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    printer().setPaperSize(256);  // the printer takes the number
    EXPECT_EQ(printer().Width(), 5940);
}

TEST_F(PaperTest, ASheetSmallerThanThePrintersLeastPaperIsRefused)
{
    device->minimumPaper = QSize(900, 1400);  // 90 mm wide, 140 mm long
    scriptedPrompts().answer(vbOK);
    EXPECT_EQ(SetPaper(7200, 4320), 0);  // a 5 x 3 inch card
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked.first();
    EXPECT_EQ(box.title, u"Envelope too Small");
    EXPECT_EQ(box.style, vbOKOnly);
    EXPECT_EQ(box.text, u"Your printer is not able to print an envelope this small.  The minimum "
                        "size paper the printer Desk Laser supports is 5.52 x 3.55 Inches "
                        "(140 x 90 mm)");
    EXPECT_TRUE(keptForms().isEmpty());

    // Large enough either way round: a form.
    EXPECT_EQ(SetPaper(7938, 5103), 256);  // 140 x 90 mm
    EXPECT_EQ(SetPaper(5103, 7938), 256);
}

TEST_F(PaperTest, WithoutALeastPaperEverySizeFits)
{
    device->minimumPaper = QSize();
    EXPECT_EQ(SetPaper(1440, 720), 256);
    EXPECT_EQ(keptForms().first(), std::make_tuple(QStringLiteral("Envelope 25.4 x 12.7 mm"), 12700, 25400));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PaperTest, AFormListThatCannotBeWrittenEndsInSetPaperError)
{
    QFile blocker(dir.filePath(QStringLiteral("appdata")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const int handle = GetPrinterHandle();
    EXPECT_EQ(AddPrinterForm(handle, 104775, 241300, QStringLiteral("Envelope 241.3 x 104.775 mm")),
              u"none");
    closePrinter(handle);
    EXPECT_EQ(AddPrinterForm(0, 104775, 241300, QStringLiteral("No handle")), u"none");

    scriptedPrompts().answer(vbOK);
    EXPECT_EQ(SetPaper(13680, 5940), -1);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"SetPaper error");
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"Unable to set printer's paper size correctly.  Your envelope may not print properly.");
}

TEST_F(PaperTest, AddPrinterFormGivesTheNameOnSuccess)
{
    const int handle = GetPrinterHandle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(AddPrinterForm(handle, 50000, 90000, QStringLiteral("Tag")), u"Tag");
    EXPECT_EQ(AddPrinterForm(handle, 50000, 80000, QStringLiteral("Tag")), u"none");  // name taken
    closePrinter(handle);
}

TEST_F(PaperTest, SetPaperWithoutAPrinterRaisesThePrinterError)
{
    device->usable = false;
    try {
        SetPaper(13680, 5940);
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 482);
    }
}

TEST_F(PaperTest, SetPrinterDirectlyGivesAnUprightPageAndChecksIt)
{
    printer().setOrientation(2);
    EXPECT_TRUE(SetPrinterDirectly(9.5f, 4.125f));
    EXPECT_EQ(printer().Orientation(), 1);
    EXPECT_EQ(printer().Width(), 5940);
    EXPECT_EQ(printer().Height(), 13680);

    // A printer that brings the page to its largest size did not take it.
    device->customMaximum = QSizeF(12240, 12240);
    EXPECT_FALSE(SetPrinterDirectly(9.5f, 4.125f));

    // One that takes no page size of its own keeps its paper.
    device->customSizes = false;
    printer().setPaperSize(1);
    EXPECT_FALSE(SetPrinterDirectly(9.5f, 4.125f));
    EXPECT_EQ(printer().PaperSize(), 1);
    EXPECT_TRUE(SetPrinterDirectly(15840 / 1440.0f, 12240 / 1440.0f));  // Letter already

    // The size cannot be read back: not taken.
    device->usable = false;
    EXPECT_FALSE(SetPrinterDirectly(9.5f, 4.125f));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PaperTest, GetPrinterHandleIsZeroWithoutAUsablePrinter)
{
    const int handle = GetPrinterHandle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(printerOfHandle(handle), device);
    closePrinter(handle);
    device->usable = false;
    EXPECT_EQ(GetPrinterHandle(), 0);
    installPrinters({});
    EXPECT_EQ(GetPrinterHandle(), 0);
}

TEST(GetHiLoWord, SplitsIntoTheLowWordAndTheTruncatedQuotient)
{
    const struct { int value; int low; int high; } cases[] = {
        {220 * 65536 + 100, 100, 220},
        {-1, 65535, 0},           // -1 / 65536 truncates to 0
        {0, 0, 0},
        {0x7FFFFFFF, 65535, 32767},
        {-65536, 0, 65535},
        {-65537, 65535, 65535},
        {1400 * 65536 + 900, 900, 1400},
    };
    for (const auto& c : cases) {
        int low = -7;
        int high = -7;
        const QVariant result = GetHiLoWord(c.value, low, high);
        EXPECT_EQ(low, c.low) << c.value;
        EXPECT_EQ(high, c.high) << c.value;
        EXPECT_EQ(result.metaType(), QMetaType::fromType<qint16>());
        EXPECT_EQ(result.toInt(), 1);
    }
}

} // namespace
