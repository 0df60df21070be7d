// The printer's quick word on whether a line fits: a line it says surely
// fits never needs more than the width measured whole, whatever the face
// and its kerning or ligatures; lines of other scripts are left to the
// whole measurement.

#include "printer_pdffixture.h"

#include <QFont>

using namespace pendrel;

namespace pendrel::test {
namespace {

QFont fontOf(const char* family, int size, bool bold = false, bool italic = false)
{
    QFont font(QString::fromUtf8(family), size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

TEST_F(PdfTest, ALineSaidSurelyToFitFitsMeasuredWhole)
{
    const QFont fonts[] = {
        fontOf("Liberation Sans", 10),
        fontOf("Liberation Serif", 14, true),
        fontOf("Liberation Mono", 8),
        fontOf("DejaVu Sans", 12, false, true),  // has ligatures
        fontOf("Arial", 11),
    };
    // Kerning pairs, ligatures, accented letters, narrow and wide glyphs.
    const QString latin[] = {
        QStringLiteral("AVAVAVAVAVAV"),
        QStringLiteral("To Yo Wa Te LY T.Y."),
        QStringLiteral("Household 12345 Oak Street"),
        QStringLiteral("office affluent ffi fl"),
        QStringLiteral("Zoë Müller-Øster, Straße 12½"),
        QStringLiteral("r,r,r,r,r,r,r,f)f)f)"),
        QStringLiteral("llllllllllll iiiiiii"),
        QStringLiteral("WWWWWMMMMM"),
    };
    const QString others[] = {
        QStringLiteral("שלום עולם"),
        QStringLiteral("नमस्ते दुनिया"),
        QStringLiteral("e\u0301cole"),
    };
    for (const QFont& font : fonts) {
        printer().setFont(font);
        for (const QString& text : latin) {
            SCOPED_TRACE((font.family() + u' ' + text).toStdString());
            const double whole = printer().TextWidth(text);
            EXPECT_FALSE(printer().TextSurelyFits(text, whole - 1));
            EXPECT_FALSE(printer().TextSurelyFits(text, whole * 1.05));
            EXPECT_TRUE(printer().TextSurelyFits(text, whole * 1.5));
        }
        for (const QString& text : others)
            EXPECT_FALSE(printer().TextSurelyFits(text, printer().TextWidth(text) * 4))
                << text.toStdString();
    }
}

} // namespace
} // namespace pendrel::test
