// Labels whose address is in a script no installed font covers print as the
// sheet view shows them: the font's missing-glyph boxes, read back as the
// address, and the job ends cleanly.

#include "labelprintfixture.h"

#include "tests/support/fontset.h"
#include "tests/support/pdfscripts.h"

using namespace pendrel;

namespace {

// The fonts `make deps` installs: none has Devanagari or Tamil.
[[maybe_unused]] const bool pinned = test::useFontSet("installed.conf");

using UnfontedLabels = vulbl::test::LabelPrintTest;

TEST_F(UnfontedLabels, AddressesPrintTheirBoxes)
{
    const QString addresses[] = {u"क्षत्रिय श्रीवास्तव\r\nDayton, OH"_qs,
                                 u"Smith தமிழ் 12\r\nDayton, OH"_qs};
    label->setRefreshOn(false);
    for (const QString& address : addresses) {
        label->setSubstituteText(u"thedata^"_qs + address);
        label->AddPiece();
    }
    label->setRefreshOn(true);
    label->PrintRange(1, 0);
    const QString file = dir.filePath(u"labels.pdf"_qs);

    const QString text = test::pdfReadingText(file);
    for (const QString& address : addresses)
        for (const QString& line : address.split(u"\r\n"_qs))
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    // The boxes, with the space between them, read as one word.
    for (const QString& boxes : {u"क्षत्रिय श्रीवास्तव"_qs, u"தமிழ் 12"_qs}) {
        const QRectF box = test::pdfWordBox(file, boxes);
        ASSERT_FALSE(box.isEmpty()) << boxes.toStdString();
        EXPECT_GT(test::pdfInkIn(file, box).dark, 100) << boxes.toStdString();
    }
}

// With the fonts of only some scripts, every line of the table of scripts
// still reads back from its label as printed: boxes and all.
TEST_F(UnfontedLabels, LabelsInEveryScriptReadBackAsPrinted)
{
    expectTheScriptLinesReadBack();
}

} // namespace
