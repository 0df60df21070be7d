#include "labelctl/engine/itemtextlayout.h"

#include "labelctl/include/vuobjects.h"
#include "labelctl/support/strlib.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QFontMetricsF>
#include <QImage>

#include <functional>

namespace vulbl {

namespace {

// Font metrics at a resolution other than the screen's.
QFontMetricsF metricsAt(const QFont& font, int dpi)
{
    static QImage probe(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = int(pendrel::roundHalfEven(dpi / 0.0254));
    if (probe.dotsPerMeterX() != dotsPerMeter) {
        probe.setDotsPerMeterX(dotsPerMeter);
        probe.setDotsPerMeterY(dotsPerMeter);
    }
    return QFontMetricsF(font, &probe);
}

int printerResolution()
{
    const auto device = pendrel::printer().device();
    if (!device || !device->isUsable())
        pendrel::raiseError(482);
    return device->resolution();
}

// The open jobs, and whether this job has reported a full line table and
// with which answer.
struct JobState
{
    int depth = 0;
    bool overflowReported = false;
    bool goOn = true;
};

JobState& jobState()
{
    static JobState state;
    return state;
}

// Stores a line as a statement of a trapped routine; true when it was kept.
// A full table asks the routine's box the first time in a job only.
bool storeLine(TrappedSteps& step, LineTable& lines, const QString& line)
{
    JobState& job = jobState();
    const bool full = lines.count() >= LineTable::Capacity;
    if (full && job.overflowReported) {
        if (!job.goOn)
            step.leave();
        return false;
    }
    if (full) {
        job.overflowReported = true;
        job.goOn = false;
    }
    bool stored = false;
    step([&] {
        lines.store(line);
        stored = true;
    });
    // Reached on Yes only: No has left the routine.
    if (full)
        job.goOn = true;
    return stored;
}

} // namespace

LayoutJob::LayoutJob()
{
    JobState& job = jobState();
    if (job.depth++ == 0) {
        job.overflowReported = false;
        job.goOn = true;
    }
}

LayoutJob::~LayoutJob()
{
    --jobState().depth;
}

void LineTable::store(const QString& line)
{
    if (mLines.size() >= Capacity)
        pendrel::raiseError(9);
    mLines.append(line);
}

void PrinterMeasurer::setFont(const QFont& font)
{
    pendrel::printer().setFont(font);
}

double PrinterMeasurer::textWidth(const QString& text) const
{
    return pendrel::printer().TextWidth(text);
}

bool PrinterMeasurer::surelyFits(QStringView line, double width) const
{
    return pendrel::printer().TextSurelyFits(line, width);
}

double PrinterMeasurer::textHeight(const QString& text) const
{
    const int dpi = printerResolution();
    const qsizetype lines = std::max<qsizetype>(1, pendrel::splitTextLines(text).size());
    return lines * metricsAt(pendrel::printer().Font(), dpi).height() * 1440.0 / dpi;
}

double ScreenMeasurer::textWidth(const QString& text) const
{
    return pendrel::FontTextMeasurer(mFont).textWidth(text);
}

double ScreenMeasurer::textHeight(const QString& text) const
{
    return pendrel::FontTextMeasurer(mFont).textHeight(text);
}

QFont itemQFont(const StdFont& font)
{
    QFont made;
    made.setBold(font.Bold());
    made.setItalic(font.Italic());
    made.setFamily(font.Name());
    if (font.Size() > 0)
        made.setPointSizeF(font.Size());
    made.setStrikeOut(font.Strikethrough());
    made.setUnderline(font.Underline());
    // Boldness is the weight; the last word is the weight's.
    const int weight = font.Weight();
    made.setWeight(QFont::Weight(std::clamp(weight <= 0 ? 400 : weight, 1, 1000)));
    return made;
}

QString trimTrailingSpaces(const QString& text)
{
    qsizetype last = text.size();
    while (last > 0 && text[last - 1] == u' ')
        --last;
    return text.left(last);
}

QString trimLeadingSpaces(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u' ')
        ++first;
    return text.mid(first);
}

void CalcTextLines(ItemMeasurer& measurer, const QFont& font, int32_t width, const QString& text,
                   LineTable& lines)
{
    const LayoutJob job;
    runTrapped(u"CalcTextLines", [&](TrappedSteps& step) {
        step([&] { measurer.setFont(font); });
        step([&] { ParseText(measurer, width, text, lines); });
    });
}

void ParseText(const pendrel::TextMeasurer& measurer, int32_t width, const QString& text,
               LineTable& lines, int lineLimit, bool untilBroken)
{
    const LayoutJob job;
    runTrapped(u"ParseText", [&](TrappedSteps& step) {
        lines.clear();
        QString rest = text;
        QString current;
        QString lastFitting;
        int words = 0;

        // Whether the current line, its trailing spaces aside, fits; a width
        // the device cannot give counts as fitting.
        auto fits = [&] {
            bool fitting = true;
            step([&] {
                const QString line = trimTrailingSpaces(current);
                fitting = measurer.surelyFits(line, width) || measurer.textWidth(line) <= width;
            });
            return fitting;
        };
        auto startLine = [&] {
            current.clear();
            lastFitting.clear();
            words = 0;
        };
        // After a word (or a space) was added to the current line.
        auto widthTest = [&](qsizetype wordLength) {
            if (fits()) {
                lastFitting = current;
                rest.remove(0, wordLength);
            } else if (words >= 3) {
                // The new word begins the next line.
                storeLine(step, lines, trimTrailingSpaces(lastFitting));
                startLine();
                rest = trimLeadingSpaces(rest);
            } else {
                // One or two words too wide: the line is broken by
                // characters, and its last piece goes on taking words.
                lines.markBroken();
                if (lineLimit > 0 && untilBroken) {
                    // Asked only whether a word breaks: the answer is in,
                    // and breaking it by characters (a measure for each)
                    // would tell no more.
                    storeLine(step, lines, trimTrailingSpaces(current));
                    current.clear();
                    rest.clear();
                    return;
                }
                const int stored = BreakWord(measurer, width, current, lines);
                rest.remove(0, wordLength);
                rest = trimLeadingSpaces(rest);
                if (stored > 0) {
                    current = lines.takeLast() + u' ';
                    lastFitting = current;
                    words = 1;
                } else {
                    startLine();
                }
            }
        };

        while (!rest.isEmpty()) {
            if (lineLimit > 0
                && (lines.count() >= lineLimit || (untilBroken && lines.brokenInsideWords())))
                break;
            const QChar next = rest.front();
            if (next == u'\n') {
                rest.remove(0, 1);
            } else if (next == u'\r') {
                rest.remove(0, 1);
                storeLine(step, lines, trimTrailingSpaces(current));
                startLine();
            } else if (next == u' ') {
                current += u' ';
                rest.remove(0, 1);
                widthTest(0);
            } else {
                qsizetype end = 0;
                while (end < rest.size() && rest[end] != u' ' && rest[end] != u'\r' &&
                       rest[end] != u'\n')
                    ++end;
                if (end < rest.size() && rest[end] == u' ')
                    ++end;
                current += rest.left(end);
                ++words;
                widthTest(end);
            }
        }
        if (!current.isEmpty())
            storeLine(step, lines, trimTrailingSpaces(current));
    });
}

int BreakWord(const pendrel::TextMeasurer& measurer, int32_t width, const QString& text,
              LineTable& lines)
{
    const LayoutJob job;
    int stored = 0;
    runTrapped(u"BreakWord", [&](TrappedSteps& step) {
        auto store = [&](const QString& line) {
            if (storeLine(step, lines, line))
                ++stored;
        };
        const QString word = trimSpaces(text);
        QString fragment;
        QString lastFitting;
        qsizetype at = 0;
        while (at < word.size()) {
            fragment += word[at];
            bool fitting = true;
            step([&] {
                fitting = measurer.surelyFits(fragment, width)
                          || measurer.textWidth(fragment) <= width;
            });
            if (fitting) {
                lastFitting = fragment;
                ++at;
            } else if (fragment.size() == 1) {
                store(fragment);
                fragment.clear();
                lastFitting.clear();
                ++at;
            } else {
                // The character that did not fit begins the next fragment.
                store(trimTrailingSpaces(lastFitting));
                fragment.clear();
                lastFitting.clear();
            }
        }
        if (!fragment.isEmpty())
            store(fragment);
    });
    return stored;
}

namespace {

// How a box of that size (twips) and vertical alignment draws laid-out
// lines: the line height, and how many lines from the top it draws of a
// layout of so many. The screen rounds each line's top to a whole twip, the
// printer does not, and a line must clear the bottom on both.
struct BoxDrawing
{
    double lh = 0;
    int32_t height = 0;
    int alignVertical = 0;
    int most = 0;  // the most lines it draws all of

    int drawn(int count) const
    {
        const double first = firstLineTop(alignVertical, 0, height, lh, count);
        double onScreen = first;
        for (int n = 0; n < count; ++n) {
            if (!lineClearsBottom(height, lh, onScreen)
                || !lineClearsBottom(height, lh, first + n * lh))
                return n;
            onScreen = pendrel::roundHalfEven(onScreen + lh);
        }
        return count;
    }
};

// Sets the printer's font, once, as the item's own layout sets it, and
// measures the line height there; the screen gives it where the printer
// cannot, as printing does.
BoxDrawing boxDrawing(ItemMeasurer& printer, ItemMeasurer& screen, const QFont& font,
                      int32_t width, int32_t height, int alignVertical)
{
    LineTable lines;
    CalcTextLines(printer, font, width, QString(), lines);
    BoxDrawing box;
    box.height = height;
    box.alignVertical = alignVertical;
    try {
        box.lh = printer.textHeight(QStringLiteral("AWT"));
    } catch (const pendrel::AppError& error) {
        if (error.number() != 482)
            throw;
    }
    if (box.lh == 0) {
        screen.setFont(font);
        box.lh = screen.textHeight(QStringLiteral("AWT"));
    }
    while (box.most < LineTable::Capacity && box.drawn(box.most + 1) == box.most + 1)
        ++box.most;
    return box;
}

// Lays a text out line by line, as each carriage return ends one: most
// lines fit as they stand, and the layout makes that very line; only the
// others are laid out word by word. `take` gets each line made and says
// whether to go on; a line laid out word by word gets at most `limit` of
// its lines made (0: all), and tells whether it broke a word.
template <class Take>
void layOutLines(ItemMeasurer& printer, int32_t width, const QString& text, LineTable& part,
                 const std::function<int()>& limit, bool untilBroken, Take&& take)
{
    QString withoutFeeds;
    QStringView all = text;
    if (text.contains(u'\n')) {
        withoutFeeds = QString(text).remove(u'\n');
        all = withoutFeeds;
    }
    for (qsizetype from = 0;;) {
        const qsizetype end = all.indexOf(u'\r', from);
        const QStringView line = end < 0 ? all.sliced(from) : all.sliced(from, end - from);
        if (end < 0 && line.isEmpty())
            return;
        QStringView trimmed = line;
        while (!trimmed.isEmpty() && trimmed.back() == u' ')
            trimmed.chop(1);
        bool fitting = true;
        try {
            fitting = printer.surelyFits(trimmed, width)
                      || printer.textWidth(trimmed.toString()) <= width;
        } catch (const pendrel::AppError& error) {
            if (error.number() != 482)
                throw;
        }
        if (fitting) {
            if (!take(trimmed, false))
                return;
        } else {
            ParseText(printer, width, line.toString(), part, limit(), untilBroken);
            for (const QString& made : part.lines())
                if (!take(QStringView(made), part.brokenInsideWords()))
                    return;
        }
        if (end < 0)
            return;
        from = end + 1;
    }
}

} // namespace

QList<int> textsNotShownWhole(ItemMeasurer& printer, ItemMeasurer& screen, const QFont& font,
                              int32_t width, int32_t height, int alignVertical,
                              const QStringList& texts)
{
    const LayoutJob job;
    const BoxDrawing box = boxDrawing(printer, screen, font, width, height, alignVertical);
    // A layout that makes a line more than the box draws, or breaks a word,
    // need not go on.
    LineTable part;
    QList<int> cut;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        int count = 0;
        bool broken = false;
        layOutLines(
            printer, width, texts[i], part, [&] { return box.most + 1 - count; }, true,
            [&](QStringView, bool breaking) {
                ++count;
                broken = broken || breaking;
                return count <= box.most && !broken;
            });
        if (broken || box.drawn(count) < count)
            cut.append(int(i));
    }
    return cut;
}

QList<QStringList> textsShown(ItemMeasurer& printer, ItemMeasurer& screen, const QFont& font,
                              int32_t width, int32_t height, int alignVertical,
                              const QStringList& texts)
{
    const LayoutJob job;
    const BoxDrawing box = boxDrawing(printer, screen, font, width, height, alignVertical);
    // From the top, the box draws its most lines of any longer layout; in
    // the middle or at the bottom, which it draws depends on all of them.
    const bool fromTop = alignVertical != 1 && alignVertical != 2;
    LineTable part;
    QList<QStringList> shown;
    shown.reserve(texts.size());
    for (const QString& text : texts) {
        QStringList made;
        auto room = [&] { return fromTop ? std::max(1, box.most - int(made.size())) : 0; };
        layOutLines(printer, width, text, part, room, false, [&](QStringView line, bool) {
            made.append(line.toString());
            return !fromTop || made.size() < box.most;
        });
        shown.append(made.mid(0, box.drawn(int(made.size()))));
    }
    return shown;
}

int32_t firstLineTop(int alignVertical, int32_t top, int32_t height, double lineHeight, int count)
{
    double y = top;
    if (alignVertical == 1)
        y = top + pendrel::roundHalfEven((height - lineHeight * count) * 0.5);
    else if (alignVertical == 2)
        y = (double(top) + height) - pendrel::roundHalfEven(lineHeight * count);
    return y < top ? top : int32_t(y);
}

bool lineClearsBottom(double bottom, double lineHeight, double y)
{
    return bottom - 0.8 * lineHeight > y;
}

} // namespace vulbl
