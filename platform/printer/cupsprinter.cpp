#include "platform/printer/cupsprinter.h"

#include "platform/errors/apperror.h"
#include "platform/printer/painterjob.h"
#include "platform/runtime/numbers.h"

#include <QPrinter>

namespace pendrel {

namespace {

QSizeF twipsOf(const QPageSize& size)
{
    return size.size(QPageSize::Inch) * 1440.0;
}

// The queue's page layout for a page: its own least margins, so that the
// painter's origin is the corner of the printable area.
void applySetup(QPrinter& printer, const PageSetup& setup)
{
    printer.setFullPage(false);
    printer.setPageSize(setup.pageSize);
    printer.setPageOrientation(setup.orientation);
    printer.setPageMargins(printer.pageLayout().minimumMargins());
    const int source = paperSourceOfBin(setup.bin);
    if (source >= 0)
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(source));
}

class CupsJob : public PainterJob
{
public:
    CupsJob(const QString& queue, const QString& title) : mPrinter(QPrinter::HighResolution)
    {
        mPrinter.setPrinterName(queue);
        mPrinter.setDocName(title);
    }

    ~CupsJob() override
    {
        if (mPainter.isActive()) {
            mPrinter.abort();
            mPainter.end();
        }
    }

    void finish() override
    {
        if (!endPainting() || mPrinter.printerState() == QPrinter::Error)
            raiseError(482);
    }

protected:
    QPagedPaintDevice* prepare(const PageSetup& setup, bool /*firstPage*/) override
    {
        if (!mPrinter.isValid())
            return nullptr;
        applySetup(mPrinter, setup);
        return &mPrinter;
    }

private:
    QPrinter mPrinter;
};

} // namespace

CupsPrinter::CupsPrinter(const QPrinterInfo& info) : mInfo(info)
{
    mPapers = numberPapers(mInfo.supportedPageSizes());
}

QString CupsPrinter::deviceName() const
{
    return mInfo.printerName();
}

QString CupsPrinter::driverName() const
{
    return mInfo.makeAndModel();
}

QString CupsPrinter::port() const
{
    return mInfo.location();
}

bool CupsPrinter::isUsable() const
{
    return !QPrinterInfo::printerInfo(mInfo.printerName()).isNull();
}

QList<PrinterPaper> CupsPrinter::papers() const
{
    return mPapers;
}

int CupsPrinter::defaultPaperNumber() const
{
    const QPageSize wanted = mInfo.defaultPageSize();
    for (const PrinterPaper& paper : mPapers)
        if (paper.page.isEquivalentTo(wanted))
            return paper.number;
    return PrinterDevice::defaultPaperNumber();
}

QSize CupsPrinter::minimumExtent() const
{
    const QPageSize least = mInfo.minimumPhysicalPageSize();
    if (!least.isValid())
        return QSize();
    const QSizeF mm = least.size(QPageSize::Millimeter);
    return QSize(int(roundHalfEven(mm.width() * 10)), int(roundHalfEven(mm.height() * 10)));
}

bool CupsPrinter::supportsCustomSize() const
{
    return mInfo.supportsCustomPageSizes();
}

QSizeF CupsPrinter::minimumCustomSize() const
{
    const QPageSize least = mInfo.minimumPhysicalPageSize();
    return least.isValid() ? twipsOf(least) : PrinterDevice::minimumCustomSize();
}

QSizeF CupsPrinter::maximumCustomSize() const
{
    const QPageSize most = mInfo.maximumPhysicalPageSize();
    return most.isValid() ? twipsOf(most) : PrinterDevice::maximumCustomSize();
}

int CupsPrinter::resolution() const
{
    if (mResolution == 0) {
        QPrinter printer(mInfo, QPrinter::HighResolution);
        mResolution = printer.resolution();
    }
    return mResolution;
}

QPoint CupsPrinter::physicalOffset(const PageSetup& setup) const
{
    const QString key = setup.pageSize.key() + u'/' + QString::number(setup.orientation);
    if (key != mOffsetKey) {
        QPrinter printer(mInfo, QPrinter::HighResolution);
        applySetup(printer, setup);
        mOffset = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
        mOffsetKey = key;
    }
    return mOffset;
}

std::unique_ptr<PrintJob> CupsPrinter::startJob(const QString& documentName)
{
    return std::make_unique<CupsJob>(mInfo.printerName(), documentName);
}

QList<std::shared_ptr<PrinterDevice>> systemPrinters()
{
    QList<std::shared_ptr<PrinterDevice>> list;
    const QString preferred = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        auto device = std::make_shared<CupsPrinter>(info);
        if (info.printerName() == preferred)
            list.prepend(device);
        else
            list.append(device);
    }
    return list;
}

} // namespace pendrel
