// A report whose rows hold names in any script prints each as the viewer
// shows it: in the fonts Qt falls back to, embedded as subsets, and the PDF
// reads back as the names.

#include "platform/dao/database.h"
#include "platform/report/reportrenderer.h"
#include "platform/tests/report_fixture.h"
#include "platform/tests/report_pdffixture.h"
#include "tests/support/fontset.h"
#include "tests/support/pdfscripts.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// The same fonts on every machine, CJK among them.
[[maybe_unused]] const bool pinned = test::useFontSet("scripts.conf");

class ReportScripts : public test::PdfReportTest
{
};

TEST_F(ReportScripts, NamesInEveryScriptPrintAndReadBack)
{
    const QStringList names = {u"Zoë Müller"_s, u"דוד כהן"_s, u"محمد العلي"_s, u"Smile 😀 ☺"_s,
                               u"王小明"_s};
    const QString data = test::makeNamedHouseholds(QDir(dir.path()), names);
    auto design = test::listDesign(data);
    const QString path = writePdf(*design);

    const QString text = test::pdfReadingText(path);
    for (const QString& name : std::as_const(names))
        for (const QString& word : name.split(u' '))
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(u"Household List"_s));

    QStringList faces;
    for (const test::PdfFont& font : test::pdfFonts(path)) {
        EXPECT_TRUE(font.embedded && font.subset && font.unicode) << font.name.toStdString();
        faces << font.name;
    }
    // Arabic and the emoji come from the font the viewer falls back to.
    EXPECT_TRUE(faces.contains(u"DejaVuSansBook"_s)) << faces.join(u' ').toStdString();
    // Only the glyphs used: a whole font takes some 190 KB and more.
    EXPECT_LT(QFileInfo(path).size(), 40 * 1024);
}

// Every line of the table of scripts, as the name of a household, reads
// back from the report as printed.
TEST_F(ReportScripts, NamesReadBackAsPrinted)
{
    const QList<test::ScriptLine> lines = test::scriptLines();
    QStringList names;
    for (const test::ScriptLine& line : lines)
        names << line.text;
    const QString data = test::makeNamedHouseholds(QDir(dir.path()), names);
    auto design = test::listDesign(data);
    const QString path = writePdf(*design);

    const QString text = test::pdfReadingText(path).normalized(QString::NormalizationForm_C);
    for (const test::ScriptLine& line : lines)
        EXPECT_TRUE(text.contains(line.text.normalized(QString::NormalizationForm_C)))
            << line.what << "\n" << text.toStdString();
}

} // namespace
