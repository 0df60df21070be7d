// A report printed on a print queue of a scheduler started for the test:
// the queue receives the pages "Print to PDF" makes of the same report,
// glyph for glyph where the PDF shows them.

#include "platform/dao/database.h"
#include "platform/printer/cupsprinter.h"
#include "platform/report/reportrenderer.h"
#include "platform/tests/report_fixture.h"
#include "platform/tests/report_pdffixture.h"
#include "tests/support/fontset.h"
#include "tests/support/pagematch.h"
#include "tests/support/privatescheduler.h"

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// The same fonts on every machine: Devanagari, Thai, CJK and a colour emoji
// font among them, nothing for Tamil.
[[maybe_unused]] const bool pinned = test::useFontSet("scripts.conf");

class QueueReport : public test::PdfReportTest
{
protected:
    void SetUp() override
    {
        PdfReportTest::SetUp();
        ASSERT_TRUE(queue.failure().isEmpty()) << queue.failure().toStdString();
        installPrinters({pdf, recorder, queue.device()});
    }

    // The design printed on the queue: the document it received.
    QString printOnQueue(report::ReportDesign& design)
    {
        design.SelectPrinter(QString(), queue.name(), QString());
        const QString document = queue.receive([&design] { design.PrintOut(false); });
        EXPECT_FALSE(document.isEmpty());
        return document;
    }

    test::SchedulerQueue queue;
};

TEST_F(QueueReport, EveryScriptPrintsOnPaperAsInThePdf)
{
    const QStringList names = {u"Zoë Müller"_s,
                               u"דוד כהן"_s,
                               u"مُحَمَّد عَلِيّ, IL 62704"_s,
                               u"क्षत्रिय श्रीवास्तव"_s,
                               u"สมชาย ใจดี"_s,
                               u"王小明"_s,
                               u"Pizza 🍕 👍"_s,
                               u"Smith தமிழ்"_s};
    const QString data = test::makeNamedHouseholds(QDir(dir.path()), names);
    auto design = test::listDesign(data);
    const QList<QImage> paper = test::pdfPageImages(printOnQueue(*design));
    const QList<QImage> shown = test::pdfPageImages(writePdf(*design));
    ASSERT_EQ(paper.size(), 1);
    ASSERT_EQ(shown.size(), 1);
    const test::PageMismatch mismatch = test::comparePages(paper[0], shown[0]);
    EXPECT_LT(mismatch.worst(), 0.002) << mismatch.describe();
    // The emoji are there in colour.
    EXPECT_GT(mismatch.colour[0], 100) << mismatch.describe();
}

} // namespace
