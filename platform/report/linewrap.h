#pragma once

#include <QString>

#include <vector>

class QFontMetricsF;

namespace pendrel::report {

// One printed line of a wrapped text and how wide it prints.
struct WrappedLine
{
    QString text;
    double width = 0;
};

// The lines a text of several lines prints as in a box `width` wide (in
// the metrics' units): a line that is wider goes on in the next line at a
// place a line may end (after a word and its spaces), and a word wider than
// the box by itself is broken between its characters, as a text box wraps
// it. Every character but the spaces at a break prints, in order. A line's
// closing "\r" is dropped; empty lines stay. A width of 0 or less wraps
// nothing.
std::vector<WrappedLine> wrapLines(const QString& text, double width, const QFontMetricsF& metrics);

} // namespace pendrel::report
