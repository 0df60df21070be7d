#pragma once

#include "platform/runtime/textmeasure.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vulbl {

class StdFont;

// The lines of an item's laid-out text, in order, without line breaks. It
// keeps at most 200 lines; storing one more fails with error 9 (Subscript out
// of range) and keeps nothing.
class LineTable
{
public:
    static constexpr int Capacity = 200;

    const QStringList& lines() const { return mLines; }
    int count() const { return int(mLines.size()); }
    bool isEmpty() const { return mLines.isEmpty(); }

    void store(const QString& line);
    QString takeLast() { return mLines.takeLast(); }
    void clear()
    {
        mLines.clear();
        mBroken = false;
    }

    // Whether the layout broke a line by characters, inside a word.
    bool brokenInsideWords() const { return mBroken; }
    void markBroken() { mBroken = true; }

private:
    QStringList mLines;
    bool mBroken = false;
};

// One drawing or printing job: a redisplay of the views, one view's draw, a
// print run, or a single layout outside of these. Jobs nest; the outermost
// one counts. Within a job a full line table is reported in the "Error
// Handler" box once; every later overflow in the job keeps no line either
// and takes the answer given then (Yes goes on, No leaves the routine)
// without asking again.
class LayoutJob
{
public:
    LayoutJob();
    ~LayoutJob();
    LayoutJob(const LayoutJob&) = delete;
    LayoutJob& operator=(const LayoutJob&) = delete;
};

// Where an item measures its text (twips): a device whose font is set to the
// item's font before the layout.
class ItemMeasurer : public pendrel::TextMeasurer
{
public:
    virtual void setFont(const QFont& font) = 0;
};

// The current printer, in its font at its own resolution. Lines are one
// QFontMetricsF::height() apart, as the item prints them. Every measurement
// raises 482 while there is no usable printer.
class PrinterMeasurer : public ItemMeasurer
{
public:
    void setFont(const QFont& font) override;
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;
    bool surelyFits(QStringView line, double width) const override;
};

// The screen, 15 twips to the pixel, in the font last set: what an item
// measures with when the printer cannot.
class ScreenMeasurer : public ItemMeasurer
{
public:
    void setFont(const QFont& font) override { mFont = font; }
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

private:
    QFont mFont{QStringLiteral("Arial"), 10};
};

// The font an item's font object describes, its size exact.
QFont itemQFont(const StdFont& font);

// Sets the measurer's font from the item font, then lays the text out to the
// width (twips). Trapped as "CalcTextLines": the printer's 482 is passed over.
void CalcTextLines(ItemMeasurer& measurer, const QFont& font, int32_t width, const QString& text,
                   LineTable& lines);

// Splits the text into lines that fit the width: at carriage returns, at
// spaces, and by characters where one or two words are too wide for a line.
// Line feeds are dropped. A width that cannot be measured counts as fitting.
// Trapped as "ParseText".
// With a line limit above 0 it stops once it has stored that many lines,
// or, until broken, has met a word to break, which it then stores whole as
// its last line: enough to tell what a box shows.
void ParseText(const pendrel::TextMeasurer& measurer, int32_t width, const QString& text,
               LineTable& lines, int lineLimit = 0, bool untilBroken = true);

// Appends the line, its outer spaces stripped, to the table in fragments
// broken anywhere that each fit the width; a character wider than the width
// stands alone. Returns how many it stored. Trapped as "BreakWord".
int BreakWord(const pendrel::TextMeasurer& measurer, int32_t width, const QString& text,
              LineTable& lines);

// The texts (by their index) that, laid out as an item lays them out for
// print in a text box of that size (twips), vertical alignment and font, do
// not show whole: a word broken by characters, or a line left out at the
// box's bottom edge. Measured on the printer where it can; as printing does,
// the screen gives the line height where the printer cannot.
QList<int> textsNotShownWhole(ItemMeasurer& printer, ItemMeasurer& screen, const QFont& font,
                              int32_t width, int32_t height, int alignVertical,
                              const QStringList& texts);

// The lines of each text that such a box shows, laid out as the item lays
// them out for print: those its bottom edge leaves out are not among them.
QList<QStringList> textsShown(ItemMeasurer& printer, ItemMeasurer& screen, const QFont& font,
                              int32_t width, int32_t height, int alignVertical,
                              const QStringList& texts);

// The top of the first of `count` lines in a box by the vertical alignment
// (0 top, 1 middle, 2 bottom, any other as top), never above the box.
int32_t firstLineTop(int alignVertical, int32_t top, int32_t height, double lineHeight, int count);

// Whether a line whose top stands at y is drawn in a box whose bottom edge is
// at `bottom`: its top must lie more than 0.8 line heights above that edge.
bool lineClearsBottom(double bottom, double lineHeight, double y);

// The text without the spaces at its end, or at its start.
QString trimTrailingSpaces(const QString& text);
QString trimLeadingSpaces(const QString& text);

} // namespace vulbl
