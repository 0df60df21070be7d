/*
 * Turns a device's page sizes into papers with numbers unique within the list, takes the first
 * paper as the default unless a device overrides that, and maps bin numbers to Qt paper sources.
 */
#include "platform/printer/printerdevice.h"

#include "platform/runtime/numbers.h"

#include <QPrinter>

#include <QSet>

namespace pendrel {

QPageSize PrinterPaper::pageSize() const
{
    if (page.isValid())
        return page;
    return QPageSize(QSizeF(tenthsMm) / 10.0, QPageSize::Millimeter, name, QPageSize::ExactMatch);
}

QList<PrinterPaper> numberPapers(const QList<QPageSize>& sizes, int nextFree)
{
    QList<PrinterPaper> papers;
    QSet<int> taken;
    // The standard numbers of the whole list are collected first, so that a free number handed out
    // early cannot clash with one further down.
    for (const QPageSize& size : sizes)
        if (size.windowsId() > 0)
            taken.insert(size.windowsId());
    QSet<int> given;
    for (const QPageSize& size : sizes) {
        if (!size.isValid())
            continue;
        PrinterPaper paper;
        paper.name = size.name();
        const QSizeF mm = size.size(QPageSize::Millimeter);
        paper.tenthsMm = QSize(int(roundHalfEven(mm.width() * 10)), int(roundHalfEven(mm.height() * 10)));
        paper.page = size;
        paper.twips = QSizeF(size.sizePoints()) * 20.0;
        int number = size.windowsId();
        // A second size with the same standard number gets a free one: ids 1, 0, 1 from 16384 on
        // become 1, 16384, 16385.
        if (number <= 0 || given.contains(number)) {
            while (taken.contains(nextFree) || given.contains(nextFree))
                ++nextFree;
            number = nextFree++;
        }
        paper.number = number;
        given.insert(number);
        papers.append(paper);
    }
    return papers;
}

int PrinterDevice::defaultPaperNumber() const
{
    const QList<PrinterPaper> list = papers();
    return list.isEmpty() ? 0 : list.first().number;
}

int paperSourceOfBin(int bin)
{
    // Qt counts these sources from 0, so bin 7 gives 6, Auto.
    if (bin >= 1 && bin <= 11)
        return bin - 1;
    if (bin == 14)
        return QPrinter::Cassette;
    if (bin == 15)
        return QPrinter::FormSource;
    return -1;
}

} // namespace pendrel
