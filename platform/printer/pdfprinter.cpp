#include "platform/printer/pdfprinter.h"

#include "platform/errors/apperror.h"
#include "platform/printer/painterjob.h"
#include "platform/shellfolders/shellfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>

#include <malloc.h>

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

class PdfJob : public PainterJob
{
public:
    PdfJob(const QString& path, const QString& title) : mPath(path), mTitle(title), mFile(path)
    {
        // The file is never written in place of the target.
        mFile.setDirectWriteFallback(false);
    }

    ~PdfJob() override
    {
        if (mPainter.isActive())
            mPainter.end();
        mFile.cancelWriting();
    }

    void finish() override
    {
        const bool painted = endPainting();
        mWriter.reset();
        // A write that fails in the buffer shows only when it is flushed.
        if (!painted || !mFile.flush() || mFile.writeFailed() || !mFile.commit()) {
            const int error = fileErrorNumber(mFile, mPath);
            mFile.cancelWriting();
            raiseError(error);
        }
    }

protected:
    QPagedPaintDevice* prepare(const PageSetup& setup, bool firstPage) override
    {
        const QPageLayout layout(setup.pageSize, setup.orientation, QMarginsF(0, 0, 0, 0));
        if (firstPage) {
            if (!mFile.open(QIODevice::WriteOnly))
                return nullptr;
            mWriter = std::make_unique<QPdfWriter>(&mFile);
            mWriter->setResolution(PdfPrinter::Resolution);
            mWriter->setTitle(mTitle);
            mWriter->setCreator(QStringLiteral("Pendrel"));
        }
        mWriter->setPageLayout(layout);
        return mWriter.get();
    }

private:
    QString mPath;
    QString mTitle;
    CheckedSaveFile mFile;
    std::unique_ptr<QPdfWriter> mWriter;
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
    // The PDF writer makes and drops a compressor and a few large buffers
    // for every page; left to itself the allocator gives each back to the
    // kernel and faults it in again, which costs as much as the drawing.
    // Keeping up to some MiB in the process avoids that.
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 8 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    Q_UNUSED(tuned);
    return std::make_unique<PdfJob>(outputFile(), documentName);
}

QString PdfPrinter::outputFile() const
{
    if (!mOutputFile.isEmpty())
        return mOutputFile;
    return shellFolderPath(CSIDL_PERSONAL) + QStringLiteral("/Print to PDF.pdf");
}

void PdfPrinter::setOutputFile(const QString& path)
{
    mOutputFile = path;
}

} // namespace pendrel
