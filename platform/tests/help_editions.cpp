// The help sources shared by both editions: how the edition markers turn one
// source into the Home page and the Office page, and which marking is refused.

#include "platform/help/helpsource.h"

#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// One marked-up source with the whole page expected from it for each edition. The strings are
// UTF-8 and the pages are compared in full, so indentation and the kind of line break count too.
struct EditionCase
{
    const char* name;
    const char* source;
    // An empty string here is a good result, not a refusal: a source made up of one Office block
    // leaves nothing for Home, and the error must still stay clear.
    const char* home;
    const char* office;
};

// A marker line goes out together with its own line break. In the Office-first row, Home gets a,
// d, e and Office gets a, b, c, e, with no blank lines where the markers stood.
const EditionCase kEditionCases[] = {
    {"unmarked text is copied as it stands, without a last line break",
     "<p>Same &middot; for both</p>\n\n  <b>x</b>", "<p>Same &middot; for both</p>\n\n  <b>x</b>",
     "<p>Same &middot; for both</p>\n\n  <b>x</b>"},
    {"inline choices, several on a line, one side empty",
     "Pendrel {{Home|Office}} edition{{|, custom fields}}.\n", "Pendrel Home edition.\n",
     "Pendrel Office edition, custom fields.\n"},
    {"a block with both editions' lines",
     "<ul>\n<!--home-->\n<li>household</li>\n<!--office-->\n<li>listing</li>\n<li>page</li>\n<!--end-->\n</ul>\n",
     "<ul>\n<li>household</li>\n</ul>\n", "<ul>\n<li>listing</li>\n<li>page</li>\n</ul>\n"},
    {"a block of one edition, Office first",
     "a\n<!--office-->\nb\n<!--end-->\n<!--office-->\nc\n<!--home-->\nd\n<!--end-->\ne\n",
     "a\nd\ne\n", "a\nb\nc\ne\n"},
    {"markers indented or with Windows line breaks; the page keeps the breaks",
     "a\r\n  <!--home-->\r\nb\r\n\t<!--end-->  \r\nc\r\n", "a\r\nb\r\nc\r\n", "a\r\nc\r\n"},
    {"a choice inside a block",
     "<!--office-->\nsee {{x|custom-fields.html}}\n<!--end-->\n", "", "see custom-fields.html\n"},
    {"a line that only looks like a marker is text",
     "<!-- home -->\n{ {a|b} }\n", "<!-- home -->\n{ {a|b} }\n", "<!-- home -->\n{ {a|b} }\n"},
    {"non-ASCII text", "Caf\xc3\xa9 {{\xe2\x80\x94|\xc3\xa9t\xc3\xa9}}\n", "Caf\xc3\xa9 \xe2\x80\x94\n",
     "Caf\xc3\xa9 \xc3\xa9t\xc3\xa9\n"},
};

TEST(HelpEditions, EachEditionGetsItsOwnText)
{
    for (const EditionCase& c : kEditionCases) {
        const QString source = QString::fromUtf8(c.source);
        for (const HelpEdition edition : {HelpEdition::Home, HelpEdition::Office}) {
            // Filled with a made-up line and reason beforehand, so the checks below prove that a
            // successful call clears an old error instead of leaving it untouched.
            HelpSourceError error{7, u"stale"_s};
            const QString page = helpPageForEdition(source, edition, &error);
            const char* expected = edition == HelpEdition::Home ? c.home : c.office;
            EXPECT_EQ(page, QString::fromUtf8(expected)) << c.name << " / " << qPrintable(helpEditionFolder(edition));
            EXPECT_EQ(error.line, 0) << c.name;
            EXPECT_TRUE(error.reason.isEmpty()) << c.name;
        }
    }
}

struct FaultCase
{
    const char* name;
    const char* source;
    int line;
    // Only a fragment of the message, so the wording around it may change without breaking the
    // row.
    const char* reasonPart;
};

// Each row must fail alike for both editions. The last one has its fault in an Office block, yet
// Home, which would drop that text, has to refuse it as well.
const FaultCase kFaultCases[] = {
    {"a block never closed is reported at its marker", "a\n<!--home-->\nb\n<!--office-->\nc\n", 4,
     "not closed"},
    {"an end without a block", "a\n<!--end-->\n", 2, "closes no block"},
    {"a block's marker repeated", "<!--home-->\na\n<!--home-->\n<!--end-->\n", 3, "repeats"},
    {"a choice without its bar", "x\nPendrel {{Home}} edition\n", 2, "one \"|\""},
    {"a choice with two bars", "{{a|b|c}}\n", 1, "one \"|\""},
    {"a choice not closed on its line", "{{Home|\nOffice}}\n", 1, "not closed"},
    {"a closing without a choice", "a }} b\n", 1, "closes no choice"},
    {"a choice inside a choice", "{{a{{b|c}}|d}}\n", 1, "another choice"},
    {"a marker amid text", "text <!--office--> more\n", 1, "line of its own"},
    {"a fault in the other edition's block", "<!--office-->\n{{a}}\n<!--end-->\n", 2, "one \"|\""},
};

TEST(HelpEditions, MalformedMarkingIsRefusedWithItsLine)
{
    for (const FaultCase& c : kFaultCases) {
        for (const HelpEdition edition : {HelpEdition::Home, HelpEdition::Office}) {
            HelpSourceError error;
            const QString page = helpPageForEdition(QString::fromUtf8(c.source), edition, &error);
            // An empty page alone does not prove a refusal, since valid marking can give one too;
            // the line and reason checked next tell the two apart.
            EXPECT_TRUE(page.isEmpty()) << c.name;
            EXPECT_EQ(error.line, c.line) << c.name;
            EXPECT_TRUE(error.reason.contains(QString::fromUtf8(c.reasonPart))) << c.name << ": " << qPrintable(error.reason);
        }
    }
}

} // namespace
} // namespace pendrel
