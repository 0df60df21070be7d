#include "platform/printer/cupsprinter.h"

#include "platform/errors/apperror.h"
#include "platform/printer/painterjob.h"
#include "platform/runtime/numbers.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>

namespace pendrel {

namespace {

QSizeF twipsOf(const QPageSize& size)
{
    return size.size(QPageSize::Inch) * 1440.0;
}

// The queue's page layout for a page: its own least margins, so that the
// painter's origin is the corner of the printable area. The bin is no part
// of it: a queue takes its input slot per job (CupsJob).
void applySetup(QPrinter& printer, const PageSetup& setup)
{
    printer.setFullPage(false);
    printer.setPageSize(setup.pageSize);
    printer.setPageOrientation(setup.orientation);
    printer.setPageMargins(printer.pageLayout().minimumMargins());
}

// Qt paints the document for the queue into a file of our own; the job then
// hands it to the queue with the options Qt would have given it (the paper,
// landscape) and the input slot of the bin, which Qt has no word for.
class CupsJob : public PainterJob
{
public:
    CupsJob(const QString& queue, const QString& title, QList<SlotBin> bins)
        : mQueue(queue), mTitle(title), mBins(std::move(bins)), mPrinter(QPrinter::HighResolution),
          mFile(QDir(QDir::tempPath()).filePath(QStringLiteral("pendrel-job-XXXXXX.prn")))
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
        if (!cupsService().submit(mQueue, mTitle, mOptions, mFile.fileName()))
            raiseError(482);
    }

protected:
    QPagedPaintDevice* prepare(const PageSetup& setup, bool firstPage) override
    {
        if (!mPrinter.isValid())
            return nullptr;
        if (firstPage) {
            // A name that is not ".pdf" keeps the queue's own engine, which
            // lays the pages out as the queue takes them.
            if (!mFile.open())
                return nullptr;
            mFile.close();
            mPrinter.setOutputFileName(mFile.fileName());
        }
        applySetup(mPrinter, setup);
        if (firstPage)
            mOptions = jobOptions(setup);
        return &mPrinter;
    }

private:
    // The job's options, from its first page: a queue takes them per job.
    // No bin set is the slot this user's jobs start on; the bin of the
    // queue's own default slot names none, so that the queue feeds as its
    // owner set it up.
    QList<CupsOption> jobOptions(const PageSetup& setup) const
    {
        QList<CupsOption> options;
        options.append({"media", mPrinter.pageLayout().pageSize().key().toUtf8()});
        if (setup.orientation == QPageLayout::Landscape)
            options.append(CupsOption("orientation-requested", "4"));
        for (const SlotBin& bin : mBins)
            if (setup.bin != 0 ? bin.bin.number == setup.bin : bin.preferred) {
                if (!bin.queueDefault)
                    options.append({"InputSlot", bin.keyword});
                break;
            }
        return options;
    }

    QString mQueue;
    QString mTitle;
    QList<SlotBin> mBins;
    QPrinter mPrinter;
    QTemporaryFile mFile;
    QList<CupsOption> mOptions;
};

} // namespace

CupsPrinter::CupsPrinter(const QPrinterInfo& info) : mInfo(info), mName(info.printerName())
{
    mPapers = numberPapers(mInfo.supportedPageSizes());
}

CupsPrinter::CupsPrinter(const QString& queue) : CupsPrinter(QPrinterInfo::printerInfo(queue))
{
    mName = queue;
}

QString CupsPrinter::deviceName() const
{
    return mName;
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
    // Asked before nearly every printer call: the list of queue names is one
    // short request, where describing the queue fetches its whole driver.
    return QPrinterInfo::availablePrinterNames().contains(mName);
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

const QList<SlotBin>& CupsPrinter::slotBins() const
{
    if (!mSlotBins)
        mSlotBins = binsOfSlots(cupsService().inputSlots(mName));
    return *mSlotBins;
}

bool CupsPrinter::offersBin(int bin) const
{
    return std::any_of(slotBins().begin(), slotBins().end(),
                       [bin](const SlotBin& offered) { return offered.bin.number == bin; });
}

QList<PrinterBin> CupsPrinter::paperBins() const
{
    QList<PrinterBin> bins;
    for (const SlotBin& offered : slotBins())
        bins.append(offered.bin);
    return bins;
}

int CupsPrinter::defaultBin() const
{
    for (const bool user : {true, false})
        for (const SlotBin& offered : slotBins())
            if (user ? offered.preferred : offered.queueDefault)
                return offered.bin.number;
    return PrinterDevice::defaultBin();
}

std::unique_ptr<PrintJob> CupsPrinter::startJob(const QString& documentName)
{
    return std::make_unique<CupsJob>(mName, documentName, slotBins());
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
