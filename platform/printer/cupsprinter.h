#pragma once

#include "platform/printer/printerdevice.h"

#include <QPrinterInfo>

namespace pendrel {

// A print queue of the system (CUPS), through Qt's print support.
class CupsPrinter : public PrinterDevice
{
public:
    explicit CupsPrinter(const QPrinterInfo& info);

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
    // Qt names no input slots of a queue: its default tray is always used.
    bool offersBin(int) const override { return false; }
    std::unique_ptr<PrintJob> startJob(const QString& documentName) override;

private:
    QPrinterInfo mInfo;
    QList<PrinterPaper> mPapers;
    // Asking the queue is slow, and margins are read for every drawing.
    mutable int mResolution = 0;
    mutable QString mOffsetKey;
    mutable QPoint mOffset;
};

// The system's print queues, the default one first.
QList<std::shared_ptr<PrinterDevice>> systemPrinters();

} // namespace pendrel
