// A household named in a script no installed font covers prints in the
// address and detail reports of both editions as the screen shows it: the
// font's missing-glyph boxes where the name stands, read back as the name.

#include "reports/tests/addressreportfixture.h"

#include "platform/printer/pdfprinter.h"
#include "tests/support/fontset.h"
#include "tests/support/pdfscripts.h"

namespace pendrel::test {
namespace {

using namespace Qt::StringLiterals;

// The fonts `make deps` installs: none has Devanagari.
[[maybe_unused]] const bool pinned = useFontSet("installed.conf");

template <typename Edition>
class UnfontedReport : public PdfReport<Edition>
{
protected:
    void SetUp() override
    {
        PdfReport<Edition>::SetUp();
        Edition::addRoof(1, {{u"sortName"_s, Edition::text("Kshatriya")},
                             {u"RoofName"_s, Edition::text("क्षत्रिय श्रीवास्तव")},
                             {u"Address1"_s, Edition::text("12 Elm Street")}});
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (1)"_s);
    }
};

using Editions = ::testing::Types<OfficeReport, HomeReport>;
TYPED_TEST_SUITE(UnfontedReport, Editions);

TYPED_TEST(UnfontedReport, TheAddressAndDetailReportsPrintBoxesForTheName)
{
    for (const QString& kind : {u"A"_s, u"D"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = this->printToPdf(kind);
        const QString text = pdfReadingText(path);
        EXPECT_TRUE(text.contains(u"क्षत्रिय श्रीवास्तव"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"12 Elm Street"_s)) << text.toStdString();
        // Boxes on the paper where the name is.
        const QRectF name = pdfWordBox(path, u"क्षत्रिय श्रीवास्तव"_s);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_GT(pdfInkIn(path, name).dark, 100);
    }
}

// Every line of the table of scripts, as the name of a household, reads
// back from the address report as printed: boxes where no font has its
// script, glyphs where one has.
TYPED_TEST(UnfontedReport, NamesInEveryScriptReadBackAsPrinted)
{
    const QList<ScriptLine> lines = scriptLines();
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString sortName = u"Name %1"_s.arg(i, 2, 10, QLatin1Char('0'));
        this->addRoof(i + 2, {{u"sortName"_s, dao::Value(sortName)},
                              {u"RoofName"_s, dao::Value(lines[i].text)}});
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s,
                                {dao::Value(i + 2)});
    }
    const QString text =
        pdfReadingText(this->printToPdf(u"A"_s)).normalized(QString::NormalizationForm_C);
    for (const ScriptLine& line : lines)
        EXPECT_TRUE(text.contains(line.text.normalized(QString::NormalizationForm_C)))
            << line.what << "\n" << text.toStdString();
}

} // namespace
} // namespace pendrel::test
