#pragma once

// What a PDF file shows of texts in any script, as pdftotext and pdffonts
// read it.

#include "tests/support/outcomes.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace pendrel::test {

// The text in reading order, without the marks pdftotext sets around runs
// that go the other way.
inline QString pdfReadingText(const QString& path)
{
    QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    static const QRegularExpression marks(
        QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.remove(marks);
}

// One font of the file as pdffonts lists it; `name` without a subset's tag.
struct PdfFont
{
    QString name;
    bool subset = false;  // named with a tag of six capitals
    bool embedded = false;
    bool unicode = false;  // with a map back to the text
};

inline QList<PdfFont> pdfFonts(const QString& path)
{
    static const QRegularExpression row(
        QStringLiteral("^(?:([A-Z]{6})\\+)?(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    QList<PdfFont> fonts;
    const QStringList lines = outputOf(QStringLiteral("pdffonts"), {path}).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        fonts.append({match.captured(2), !match.captured(1).isEmpty() && match.captured(4) == u"yes",
                      match.captured(3) == u"yes", match.captured(5) == u"yes"});
    }
    return fonts;
}

} // namespace pendrel::test
