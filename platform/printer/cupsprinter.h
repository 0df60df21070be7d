#pragma once

#include "platform/printer/cupsservice.h"
#include "platform/printer/printerdevice.h"

#include <QPrinterInfo>

#include <memory>
#include <optional>

namespace pendrel {

class QueueLayout;

// A print queue of the system (CUPS). Qt's print support describes it (its
// papers, margins and resolution); its documents are drawn by our own PDF
// writer, as "Print to PDF" draws them. The queue's input slots and the
// hand-over of each document go through the installed CupsService, so that a
// job can name the slot its bin stands for.
class CupsPrinter : public PrinterDevice
{
public:
    explicit CupsPrinter(const QPrinterInfo& info);
    // The queue of that name, as Qt finds it (or not: then it offers no
    // papers of its own).
    explicit CupsPrinter(const QString& queue);

    QString deviceName() const override;
    QString driverName() const override;
    QString port() const override;
    bool isUsable() const override;
    QList<PrinterPaper> papers() const override;
    int defaultPaperNumber() const override;
    QSize minimumExtent() const override;
    bool supportsCustomSize() const override;
    QSizeF minimumCustomSize() const override;
    QSizeF maximumCustomSize() const override;
    int resolution() const override;
    QPoint physicalOffset(const PageSetup& setup) const override;
    // The bins the queue's input slots stand for; a bin it has no slot for
    // leaves the queue's own default.
    bool offersBin(int bin) const override;
    QList<PrinterBin> paperBins() const override;
    // The bin of the slot this user's jobs start on (their own options for
    // the queue, else its default), so that a job nobody set a bin for is
    // fed as the queue was set up.
    int defaultBin() const override;
    std::unique_ptr<PrintJob> startJob(const QString& documentName) override;

private:
    const QList<SlotBin>& slotBins() const;

    QPrinterInfo mInfo;
    QString mName;
    // Asked once: reading a queue's driver description takes a while.
    mutable std::optional<QList<SlotBin>> mSlotBins;
    QList<PrinterPaper> mPapers;
    // What Qt says of the queue's pages, shared with its documents.
    std::shared_ptr<QueueLayout> mLayout;
    // Shared with each document of the queue while it is open.
    std::shared_ptr<const char> mOpenDocuments = std::make_shared<const char>();
};

// The system's print queues, the default one first.
QList<std::shared_ptr<PrinterDevice>> systemPrinters();

// The system's print queues as they are now, the default one first: a queue
// of `known` still there keeps its object; one that went away is left out.
QList<std::shared_ptr<PrinterDevice>> systemPrinters(
    const QList<std::shared_ptr<PrinterDevice>>& known);

} // namespace pendrel
