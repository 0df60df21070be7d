#pragma once

#include "platform/printer/printerdevice.h"

#include <QStringList>

namespace pendrel {

// A printer that keeps what it is asked to do, for tests: every call made on
// the printer object while it is current, and every document with its pages
// and what was drawn on them. What the device offers is set by the test.
class RecordingPrinter : public PrinterDevice
{
public:
    // One thing drawn, in twips from the corner of the printable area.
    struct Drawing
    {
        enum Kind { Text, Line, Box, FilledBox, Picture };
        Kind kind = Text;
        QRectF rect;    // a text's top left corner; a line's ends; a box
        QString text;
        QColor color;
        QFont font;
        int width = 1;  // pen, device pixels
        Qt::PenStyle style = Qt::SolidLine;
    };

    struct Page
    {
        PageSetup setup;
        QList<Drawing> drawings;
    };

    struct Document
    {
        QString name;
        QList<Page> pages;
        bool finished = false;
    };

    explicit RecordingPrinter(const QString& name = QStringLiteral("Recorder"));

    QString deviceName() const override { return mName; }
    QString port() const override { return QStringLiteral("REC:"); }
    bool isUsable() const override { return usable; }
    QList<PrinterPaper> papers() const override { return paperList; }
    QSize minimumExtent() const override { return minimumPaper; }
    bool supportsCustomSize() const override { return customSizes; }
    QSizeF minimumCustomSize() const override { return customMinimum; }
    QSizeF maximumCustomSize() const override { return customMaximum; }
    int resolution() const override { return dpi; }
    QPoint physicalOffset(const PageSetup&) const override { return offset; }
    bool offersBin(int bin) const override { return bins.contains(bin); }
    std::unique_ptr<PrintJob> startJob(const QString& documentName) override;
    void noteCall(const QString& call) override { calls.append(call); }
    bool notesCalls() const override { return true; }

    // What the device offers (a test changes these).
    QList<PrinterPaper> paperList;
    QSize minimumPaper;
    QPoint offset;
    int dpi = 600;
    QList<int> bins{7};
    bool usable = true;
    bool customSizes = true;
    QSizeF customMinimum{1, 1};
    QSizeF customMaximum{1440 * 200, 1440 * 200};
    // Makes the end of every document fail with that error number (0: none).
    int failEndWith = 0;

    // What it was asked to do.
    QStringList calls;
    QList<Document> documents;

private:
    QString mName;
};

// A paper for a test's device: number, name and size in tenths of a mm.
PrinterPaper paper(int number, const QString& name, int widthTenths, int lengthTenths);

} // namespace pendrel
