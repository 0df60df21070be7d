// "Print to PDF" with only the fonts `make deps` installs: lines in scripts
// none of them has print as the fonts' missing-glyph boxes and still read
// back as printed, beside the lines the fonts do have.

#include "platform/tests/printer_pdffixture.h"
#include "tests/support/fontset.h"

#include <gtest/gtest.h>

namespace {

// Liberation and DejaVu: no Devanagari, Bengali, Tamil, Thai, Khmer,
// Sinhala, Ethiopic or CJK.
[[maybe_unused]] const bool pinned = pendrel::test::useFontSet("installed.conf");

using UnfontedPdfTest = pendrel::test::PdfTest;

TEST_F(UnfontedPdfTest, TextReadsBackAsPrintedInEveryScript)
{
    expectEachPageReadsBackAsItsLine();
}

} // namespace
