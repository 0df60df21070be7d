#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

namespace pendrel {

// One paper a printer offers: its number (1 Letter, 20 envelope #10, and the
// form range from 256 for the sizes without a standard number), its name and
// its size in tenths of a millimetre, width before length.
struct PrinterPaper
{
    int number = 0;
    QString name;
    QSize tenthsMm;
    // The exact size a job uses; when not valid, tenthsMm as a custom size.
    QPageSize page;
    // The exact size in twips, upright; when empty, tenthsMm's.
    QSizeF twips;

    QPageSize pageSize() const;
};

// Where the numbers of a device's own sizes without a standard number begin:
// in the form range, above the numbers of the forms the user adds (256 on).
constexpr int DevicePaperBase = 0x4000;

// Numbers a device's page sizes in its own order: the standard number where
// there is one and it is not taken yet, else the next free one from
// `nextFree` on.
QList<PrinterPaper> numberPapers(const QList<QPageSize>& sizes, int nextFree = DevicePaperBase);

// A paper bin a device offers: the number a job asks for it by (1 to 11, 14,
// 15) and the device's own name for it.
struct PrinterBin
{
    int number = 0;
    QString name;
};

// How one page is to be printed: taken when the page begins.
struct PageSetup
{
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int paperNumber = 0;  // 0 for a custom size
    int bin = 0;          // 0 when the device's default source is used
};

// One document being printed on a device. Positions and sizes are twips from
// the corner of the page's printable area; pens are in device pixels.
class PrintJob
{
public:
    virtual ~PrintJob() = default;

    // Begins the first page, or the next one.
    virtual void beginPage(const PageSetup& setup) = 0;
    // A text whose top left corner lies at `topLeft`.
    virtual void drawText(QPointF topLeft, const QString& text, const QFont& font,
                          const QColor& color) = 0;
    virtual void drawLine(QPointF from, QPointF to, const QColor& color, int width,
                          Qt::PenStyle style) = 0;
    // A box outline, or a box filled with the colour.
    virtual void drawBox(const QRectF& box, const QColor& color, bool filled, int width,
                         Qt::PenStyle style) = 0;
    virtual void drawPicture(const QRectF& target, const QImage& picture) = 0;
    // Ends the document: it goes to the device or its file. Raises the
    // runtime's error when that fails; nothing is then left half written.
    virtual void finish() = 0;
};

// One printer of the collection: a back end that says what the device offers
// and prints documents on it.
class PrinterDevice
{
public:
    virtual ~PrinterDevice() = default;

    virtual QString deviceName() const = 0;
    virtual QString driverName() const { return QString(); }
    virtual QString port() const { return QString(); }

    // False when the device cannot be opened now (a queue that went away).
    virtual bool isUsable() const { return true; }

    // The device's own papers, in its order (forms are merged by the layer).
    virtual QList<PrinterPaper> papers() const = 0;
    // The paper a new job uses unless told otherwise.
    virtual int defaultPaperNumber() const;

    // The smallest paper the device takes, tenths of a millimetre (width,
    // length); empty when the device names none.
    virtual QSize minimumExtent() const { return QSize(); }

    // Whether the device takes a page size given as width and height, and
    // the range it takes (twips, width and length); sizes outside are
    // brought to the nearest it takes.
    virtual bool supportsCustomSize() const { return true; }
    virtual QSizeF minimumCustomSize() const { return QSizeF(1, 1); }
    virtual QSizeF maximumCustomSize() const { return QSizeF(1440 * 200, 1440 * 200); }

    // Dots per inch of its output.
    virtual int resolution() const = 0;

    // The corner of the printable area from the paper's corner, in device
    // pixels, for that page.
    virtual QPoint physicalOffset(const PageSetup& setup) const = 0;

    // Whether the device has that paper bin (1 to 11, 14, 15).
    virtual bool offersBin(int bin) const = 0;
    // The bins the printer set-up offers, in the device's order and by its
    // names; none when the device names none.
    virtual QList<PrinterBin> paperBins() const { return {}; }
    // The bin a new job is fed from unless told otherwise: 7, the automatic
    // choice, for a device that names no default of its own.
    virtual int defaultBin() const { return 7; }

    // Begins a document; nothing reaches the device before its first page.
    virtual std::unique_ptr<PrintJob> startJob(const QString& documentName) = 0;

    // Told of every call made on the printer object while this device is
    // current ("Orientation = 2", "NewPage"); only a recording device keeps it.
    virtual void noteCall(const QString& /*call*/) {}
    // Whether noteCall keeps anything: the calls are not spelled out for a
    // device that drops them.
    virtual bool notesCalls() const { return false; }
};

// The paper source a job asks for on the bin's behalf: bins 1 to 11 are the
// sources OnlyOne to LargeCapacity, 14 Cassette, 15 FormSource; -1 for any
// other number.
int paperSourceOfBin(int bin);

} // namespace pendrel
