#include "platform/printer/cupsprinter.h"

#include "platform/errors/apperror.h"
#include "platform/printer/pdfjob.h"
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

// The queue's page layout for a page: its own least margins, so that its
// paint rectangle is the printable area. The bin is no part of it: a queue
// takes its input slot per job (CupsJob).
void applySetup(QPrinter& printer, const PageSetup& setup)
{
    printer.setFullPage(false);
    printer.setPageSize(setup.pageSize);
    printer.setPageOrientation(setup.orientation);
    printer.setPageMargins(printer.pageLayout().minimumMargins());
}

} // namespace

// Where a page lies on the queue's paper: its size in points as it lies,
// the corner of its printable area from the paper's (in device pixels and
// in twips) and the queue's name for the paper.
struct QueuePage
{
    QSizeF points;
    QPoint offset;
    QPointF origin;
    QByteArray media;
};

// What Qt's printer for the queue says of its pages. Making that printer
// fetches the queue's driver, so one is made, on first use, for the queue
// and its documents, and the page of the paper asked last is kept: margins
// are read for every drawing.
class QueueLayout
{
public:
    explicit QueueLayout(const QPrinterInfo& info) : mInfo(info) {}

    // Whether Qt can describe the queue at all.
    bool isValid() { return printer().isValid(); }
    int resolution() { return printer().resolution(); }

    const QueuePage& pageOf(const PageSetup& setup)
    {
        if (!mKnown || !(setup.pageSize == mPageSize) || setup.orientation != mOrientation) {
            QPrinter& queue = printer();
            applySetup(queue, setup);
            const QPageLayout layout = queue.pageLayout();
            const int dpi = queue.resolution();
            mPage.points = layout.fullRect(QPageLayout::Point).size();
            mPage.offset = layout.paintRectPixels(dpi).topLeft();
            mPage.origin = QPointF(mPage.offset) * 1440.0 / dpi;
            mPage.media = layout.pageSize().key().toUtf8();
            mPageSize = setup.pageSize;
            mOrientation = setup.orientation;
            mKnown = true;
        }
        return mPage;
    }

private:
    QPrinter& printer()
    {
        if (!mPrinter)
            mPrinter.emplace(mInfo, QPrinter::HighResolution);
        return *mPrinter;
    }

    QPrinterInfo mInfo;
    std::optional<QPrinter> mPrinter;
    bool mKnown = false;
    QPageSize mPageSize;
    QPageLayout::Orientation mOrientation = QPageLayout::Portrait;
    QueuePage mPage;
};

namespace {

// The document for the queue is drawn by our own PDF writer, as "Print to
// PDF" draws it, into a file of our own; each page is the queue's paper with
// the drawing at the corner of its printable area, where the queue's own
// engine would put it. Qt's printer only describes the queue's papers. The
// job then hands the file to the queue with the options Qt would have given
// it (the paper, landscape) and the input slot of the bin, which Qt has no
// word for.
class CupsJob : public PdfWriterJob
{
public:
    CupsJob(const QString& queue, const QString& title, QList<SlotBin> bins,
            std::shared_ptr<QueueLayout> layout, std::shared_ptr<const char> open)
        : PdfWriterJob(layout->resolution()), mQueue(queue), mTitle(title),
          mBins(std::move(bins)), mLayout(std::move(layout)), mOpen(std::move(open)),
          mFile(QDir(QDir::tempPath()).filePath(QStringLiteral("pendrel-job-XXXXXX.pdf")))
    {
    }

    ~CupsJob() override { dropDocument(); }

    void beginPage(const PageSetup& setup) override
    {
        const bool first = !mStarted;
        mStarted = true;
        if (first) {
            if (!mLayout->isValid() || !mFile.open())
                return;
            beginDocument(mFile, mTitle);
        }
        if (!documentBegun())
            return;  // the job already failed to begin
        const QueuePage& page = mLayout->pageOf(setup);
        if (first)
            mOptions = jobOptions(setup, page);
        beginDocumentPage(page.points, page.origin);
    }

    void finish() override
    {
        // A write that fails in the buffer shows only when it is flushed.
        if (!finishDocument() || !mFile.flush() || mFile.error() != QFileDevice::NoError)
            raiseError(482);
        if (!cupsService().submit(mQueue, mTitle, mOptions, mFile.fileName()))
            raiseError(482);
    }

private:
    // The job's options, from its first page: a queue takes them per job.
    // No bin set is the slot this user's jobs start on; the bin of the
    // queue's own default slot names none, so that the queue feeds as its
    // owner set it up.
    QList<CupsOption> jobOptions(const PageSetup& setup, const QueuePage& page) const
    {
        QList<CupsOption> options;
        options.append({"media", page.media});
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
    std::shared_ptr<QueueLayout> mLayout;
    // Held while the job is open (CupsPrinter::isUsable).
    std::shared_ptr<const char> mOpen;
    QTemporaryFile mFile;
    bool mStarted = false;
    QList<CupsOption> mOptions;
};

} // namespace

CupsPrinter::CupsPrinter(const QPrinterInfo& info)
    : mInfo(info), mName(info.printerName()), mLayout(std::make_shared<QueueLayout>(info))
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
    // Asked before nearly every printer call. While a document of ours is
    // open the queue is taken as there: the document reaches it only when it
    // ends, and a queue gone by then refuses it. Otherwise the list of queue
    // names is one short request, where describing the queue fetches its
    // whole driver.
    if (mOpenDocuments.use_count() > 1)
        return true;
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
    return mLayout->resolution();
}

QPoint CupsPrinter::physicalOffset(const PageSetup& setup) const
{
    return mLayout->pageOf(setup).offset;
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
    return std::make_unique<CupsJob>(mName, documentName, slotBins(), mLayout, mOpenDocuments);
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

QList<std::shared_ptr<PrinterDevice>> systemPrinters(
    const QList<std::shared_ptr<PrinterDevice>>& known)
{
    // Names only: describing a queue fetches its whole driver, so only a
    // queue new to the collection is described.
    QList<std::shared_ptr<PrinterDevice>> list;
    const QString preferred = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        const auto same = std::find_if(known.begin(), known.end(), [&](const auto& device) {
            return dynamic_cast<const CupsPrinter*>(device.get()) && device->deviceName() == name;
        });
        auto device = same != known.end() ? *same : std::make_shared<CupsPrinter>(name);
        if (name == preferred)
            list.prepend(device);
        else
            list.append(device);
    }
    return list;
}

} // namespace pendrel
