// Lines of a field that grows, wrapped to its box: at the places a line may
// end, a word wider than the box between its characters (never inside one
// of them), every character but the spaces at a break kept in order.

#include "platform/report/linewrap.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace pendrel::report;
using namespace Qt::StringLiterals;

namespace {

QStringList textsOf(const std::vector<WrappedLine>& lines)
{
    QStringList texts;
    for (const WrappedLine& line : lines)
        texts.append(line.text);
    return texts;
}

// Whether a text is one character as a reader sees it (a letter and its
// marks).
bool oneCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return finder.toNextBoundary() == text.size();
}

TEST(ReportLineWrap, LinesWrapWithinTheWidthKeepingEveryCharacter)
{
    const QFontMetricsF metrics(QFont(u"Liberation Sans"_s, 10));
    // Two of these words and the space between them make a line.
    const double pair = metrics.horizontalAdvance(u"w001 w002"_s) + 1;
    const QString longWord = u"xyz"_s.repeated(40);
    const struct
    {
        const char* what;
        QString text;
        double width;
        QStringList expected;   // where the lines do not hang on the font
    } cases[] = {
        {"a line that fits, its \\r dropped", u"w001 w002\r"_s, pair, {u"w001 w002"_s}},
        {"empty lines kept", u"w001\n\nw002"_s, pair, {u"w001"_s, QString(), u"w002"_s}},
        {"words two to a line, the spaces at a break dropped", u"w001 w002   w003 w004 w005"_s, pair,
         {u"w001 w002"_s, u"w003 w004"_s, u"w005"_s}},
        {"an indent kept", u"  w001 w002 w003"_s, pair, {u"  w001"_s, u"w002 w003"_s}},
        {"a word wider than the width broken", u"w001 "_s + longWord + u" w002"_s, pair, {}},
        {"letters with their marks kept whole", u"e\u0301"_s.repeated(60), pair, {}},
        {"ideographs without spaces", u"王小明北京市"_s.repeated(10), pair, {}},
        {"a width of nothing wraps nothing", u"w001 w002 w003 w004"_s, 0, {u"w001 w002 w003 w004"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<WrappedLine> lines = wrapLines(c.text, c.width, metrics);
        const QStringList texts = textsOf(lines);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(texts, c.expected);
        }
        static const QRegularExpression spaces(u"\\s"_s);
        EXPECT_EQ(texts.join(QString()).remove(spaces), QString(c.text).remove(spaces));
        for (const WrappedLine& line : lines) {
            EXPECT_DOUBLE_EQ(line.width, metrics.horizontalAdvance(line.text));
            if (c.width > 0 && !oneCharacter(line.text)) {
                EXPECT_LE(line.width, c.width) << line.text.toStdString();
            }
            EXPECT_FALSE(line.text.endsWith(u' ')) << line.text.toStdString();
            if (!line.text.isEmpty()) {
                EXPECT_NE(line.text.front().category(), QChar::Mark_NonSpacing)
                    << "a mark stays with its letter";
            }
        }
        if (c.width > 0 && metrics.horizontalAdvance(c.text) > c.width) {
            EXPECT_GT(lines.size(), 1u);
        }
    }
}

} // namespace
