#include "platform/report/linewrap.h"

#include <QFontMetricsF>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pendrel::report {

namespace {

using Ends = std::vector<qsizetype>;

// The places of one kind a text may be cut at, after its start, its end
// the last.
Ends boundaries(QTextBoundaryFinder::BoundaryType type, const QString& text)
{
    Ends ends;
    QTextBoundaryFinder finder(type, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        ends.push_back(at);
    if (ends.empty() || ends.back() != text.size())
        ends.push_back(text.size());
    return ends;
}

// The furthest of the ends from `first` to `last` (ascending) up to which
// the text fits; -1 when not even the first does. It looks ahead in
// doubling steps before it halves, so that the pieces it measures are about
// as long as the one it finds, however long the rest of the line is.
template <class Fits>
qsizetype furthestFitting(Ends::const_iterator first, Ends::const_iterator last, Fits fits)
{
    if (first == last || !fits(*first))
        return -1;
    auto good = first;
    auto bad = last;
    for (std::ptrdiff_t step = 1; step < last - good; step *= 2) {
        if (!fits(*(good + step))) {
            bad = good + step;
            break;
        }
        good += step;
    }
    while (bad - good > 1) {
        const auto middle = good + (bad - good) / 2;
        if (fits(*middle))
            good = middle;
        else
            bad = middle;
    }
    return *good;
}

// Breaks one line wider than the width into printed lines.
void wrapLine(const QString& line, double width, const QFontMetricsF& metrics,
              std::vector<WrappedLine>& out)
{
    const Ends breaks = boundaries(QTextBoundaryFinder::Line, line);
    const Ends graphemes = boundaries(QTextBoundaryFinder::Grapheme, line);
    // The spaces at a break print on neither line.
    auto piece = [&](qsizetype from, qsizetype to) {
        QStringView view = QStringView(line).mid(from, to - from);
        while (!view.isEmpty() && view.back().isSpace())
            view.chop(1);
        return view.toString();
    };
    qsizetype start = 0;
    auto fits = [&](qsizetype to) { return metrics.horizontalAdvance(piece(start, to)) <= width; };
    while (start < line.size()) {
        // How far the characters reach within the width, at least one, and
        // the spaces after them.
        const auto next = std::upper_bound(graphemes.cbegin(), graphemes.cend(), start);
        qsizetype reach = furthestFitting(next, graphemes.cend(), fits);
        if (reach < 0)
            reach = *next;
        while (reach < line.size() && line.at(reach).isSpace())
            ++reach;
        // The line ends at the last place a line may end within its reach;
        // a word wider than the width by itself where the reach ends.
        const auto after = std::upper_bound(breaks.cbegin(), breaks.cend(), reach);
        const qsizetype end = after != breaks.cbegin() && *(after - 1) > start ? *(after - 1) : reach;
        QString text = piece(start, end);
        const double advance = metrics.horizontalAdvance(text);
        out.push_back({std::move(text), advance});
        start = end;
    }
}

} // namespace

std::vector<WrappedLine> wrapLines(const QString& text, double width, const QFontMetricsF& metrics)
{
    std::vector<WrappedLine> lines;
    qsizetype from = 0;
    while (true) {
        qsizetype to = text.indexOf(u'\n', from);
        const bool last = to < 0;
        if (last)
            to = text.size();
        QString line = text.mid(from, to - from);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const double advance = line.isEmpty() ? 0 : metrics.horizontalAdvance(line);
        if (width <= 0 || advance <= width)
            lines.push_back({std::move(line), advance});
        else
            wrapLine(line, width, metrics, lines);
        if (last)
            break;
        from = to + 1;
    }
    return lines;
}

} // namespace pendrel::report
