#include "platform/printer/pdfprinter.h"

#include "platform/errors/apperror.h"
#include "platform/printer/pdfjob.h"
#include "platform/printer/printfile.h"
#include "platform/shellfolders/shellfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <utility>

namespace pendrel {

namespace {

// A save file that notices a short write: a disk that fills up takes part
// of a write without an error, which would otherwise be committed as whole.
class CheckedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    bool writeFailed() const
    {
        return mShort || error() == QFileDevice::ResourceError
               || error() == QFileDevice::WriteError;
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 written = QSaveFile::writeData(data, length);
        if (written != length)
            mShort = true;
        return written;
    }

private:
    bool mShort = false;
};

// The runtime's error for a file that could not be written: a full disk, a
// folder that refuses it, or any other path failure.
int fileErrorNumber(const CheckedSaveFile& file, const QString& path)
{
    if (file.writeFailed()) {
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (folder.isDir() && folder.isWritable())
            return 61;
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.isDir() && !folder.isWritable())
        return 70;
    return 75;
}

// A document written by our own PDF writer: pages go to the file as they
// are finished, so the time and memory of a long job grow with its pages
// alone.
class PdfJob : public PdfWriterJob
{
public:
    PdfJob(const QString& path, const QString& title)
        : PdfWriterJob(PdfPrinter::Resolution), mPath(path), mTitle(title), mFile(path)
    {
        // The file is never written in place of the target.
        mFile.setDirectWriteFallback(false);
    }

    ~PdfJob() override
    {
        dropDocument();
        mFile.cancelWriting();
    }

    void beginPage(const PageSetup& setup) override
    {
        if (!documentBegun()) {
            if (mFailed)
                return;
            if (!mFile.open(QIODevice::WriteOnly)) {
                mFailed = true;
                return;
            }
            beginDocument(mFile, mTitle);
        }
        QSizeF points = setup.pageSize.size(QPageSize::Point);
        if (setup.orientation == QPageLayout::Landscape)
            points.transpose();
        beginDocumentPage(points);
    }

    void finish() override
    {
        const bool written = finishDocument();
        // A write that fails in the buffer shows only when it is flushed.
        if (!written || !mFile.flush() || mFile.writeFailed() || !mFile.commit()) {
            const int error = fileErrorNumber(mFile, mPath);
            mFile.cancelWriting();
            // The file it was to be, so that a full disk can be named.
            throw AppError(error, runtimeErrorText(error), mPath);
        }
    }

private:
    QString mPath;
    QString mTitle;
    CheckedSaveFile mFile;
    bool mFailed = false;
};

// A document the user would not give a file: it is drawn into nothing.
class DroppedJob : public PrintJob
{
public:
    void beginPage(const PageSetup&) override {}
    void drawText(QPointF, const QString&, const QFont&, const QColor&) override {}
    void drawLine(QPointF, QPointF, const QColor&, int, Qt::PenStyle) override {}
    void drawBox(const QRectF&, const QColor&, bool, int, Qt::PenStyle) override {}
    void drawPicture(const QRectF&, const QImage&) override {}
    void finish() override {}
};

} // namespace

QString PdfPrinter::deviceName() const
{
    return QStringLiteral("Print to PDF");
}

QList<PrinterPaper> PdfPrinter::papers() const
{
    static const QList<PrinterPaper> list = [] {
        // Every standard size once: Qt names some of them twice.
        QList<QPageSize> sizes;
        QSet<int> numbers;
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
            const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
            if (size.isValid() && size.windowsId() > 0 && !numbers.contains(size.windowsId())) {
                numbers.insert(size.windowsId());
                sizes.append(size);
            }
        }
        return numberPapers(sizes);
    }();
    return list;
}

std::unique_ptr<PrintJob> PdfPrinter::startJob(const QString& documentName)
{
    // A print that did not ask before it began asks now.
    if (!chooseNextFile(documentName))
        return std::make_unique<DroppedJob>();
    const QString path = mNextFile.isEmpty() ? mOutputFile : std::exchange(mNextFile, QString());
    return std::make_unique<PdfJob>(path, documentName);
}

QString PdfPrinter::lastFolder() const
{
    return mLastFolder.isEmpty() ? shellFolderPath(CSIDL_PERSONAL) : mLastFolder;
}

QString PdfPrinter::proposedFile(const QString& documentName) const
{
    return newPrintFileName(lastFolder(), documentName);
}

void PdfPrinter::setNextFile(const QString& path)
{
    mNextFile = path;
    if (!path.isEmpty())
        mLastFolder = QFileInfo(path).absolutePath();
}

bool PdfPrinter::chooseNextFile(const QString& documentName)
{
    if (!mNextFile.isEmpty() || !mOutputFile.isEmpty())
        return true;
    const QString chosen = askPrintFile(proposedFile(documentName));
    if (chosen.isEmpty())
        return false;
    setNextFile(chosen);
    return true;
}

} // namespace pendrel
