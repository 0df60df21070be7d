/*
 * Keeps the list of printers and the one current Printer, which turns output calls into jobs on
 * its device. The list is found on first need and stays until it is refreshed, installed or reset.
 * A document and its pages begin only when something is drawn, through beginOutput(), and a
 * document ends in EndDoc() or when setDevice() switches printers. The page setup and the paper
 * list are kept only while a job is open, and settingsChanged() has to follow each change they
 * depend on. Positions are in twips; text is measured in device pixels and converted by 1440 /
 * resolution.
 */
#include "platform/printer/printer.h"

#include "platform/errors/apperror.h"
#include "platform/printer/cupsprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printerforms.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/textmeasure.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <optional>

namespace pendrel {

namespace {

struct Collection
{
    // Tells whether the list was filled, which an empty list could not: an installed one may have
    // no devices.
    bool found = false;
    // Found from the system's queues, not installed by a test.
    bool fromSystem = false;
    QList<std::shared_ptr<PrinterDevice>> devices;
};

Collection& collection()
{
    static Collection instance;
    return instance;
}

Printer& currentPrinter()
{
    static Printer instance;
    return instance;
}

void findPrinters()
{
    Collection& all = collection();
    if (all.found)
        return;
    all.found = true;
    all.fromSystem = true;
    all.devices = systemPrinters();
    all.devices.append(std::make_shared<PdfPrinter>());
    // The PDF printer was appended above, so first() has an element even without a system queue;
    // where there are queues, the first of them becomes current.
    currentPrinter().setDevice(all.devices.first());
}

// Each entry shares ownership, so a device that a refresh drops from the collection lives at least
// until its handle is closed.
QHash<int, std::shared_ptr<PrinterDevice>>& handles()
{
    static QHash<int, std::shared_ptr<PrinterDevice>> open;
    return open;
}

// An inch is 1440 twips or 254 tenths of a millimetre: 2100 tenths give 11905.5 and a little,
// rounded to 11906.
double twipsOfTenths(int tenths)
{
    return roundHalfEven(tenths * 1440.0 / 254.0);
}

// The first match wins. papers() lists the device's own papers before the forms, so a form with
// the same number as a paper is not reached.
std::optional<PrinterPaper> findPaper(const QList<PrinterPaper>& papers, int number)
{
    for (const PrinterPaper& paper : papers)
        if (paper.number == number)
            return paper;
    return std::nullopt;
}

// A font measured at the printer's resolution.
QFontMetricsF metricsAt(const QFont& font, int dpi)
{
    // The image is there only to give the metrics a resolution: 1200 dpi is 1200 / 0.0254, rounded
    // to 47244 dots a metre. It is shared by the calls and changed when the dpi differs.
    static QImage probe(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = int(roundHalfEven(dpi / 0.0254));
    if (probe.dotsPerMeterX() != dotsPerMeter) {
        probe.setDotsPerMeterX(dotsPerMeter);
        probe.setDotsPerMeterY(dotsPerMeter);
    }
    return QFontMetricsF(font, &probe);
}

Qt::PenStyle penStyleOf(int drawStyle)
{
    switch (drawStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    // Styles 0 and 6 pass the check in setDrawStyle() and both end here.
    default: return Qt::SolidLine;
    }
}

} // namespace

QList<std::shared_ptr<PrinterDevice>> Printers()
{
    findPrinters();
    return collection().devices;
}

// Marks the list as found, so that findPrinters() leaves it alone. With an empty list the current
// printer has no device, and usable() raises 482.
void installPrinters(QList<std::shared_ptr<PrinterDevice>> devices)
{
    Collection& all = collection();
    all.found = true;
    all.devices = std::move(devices);
    currentPrinter().setDevice(all.devices.isEmpty() ? nullptr : all.devices.first());
}

void resetPrinters()
{
    // The list goes before setDevice(), which can throw while it ends an open document; the next
    // Printers() or printer() searches again either way.
    collection() = Collection();
    currentPrinter().setDevice(nullptr);
}

void refreshPrinters()
{
    Collection& all = collection();
    if (!all.found) {
        findPrinters();
        return;
    }
    if (all.fromSystem) {
        QList<std::shared_ptr<PrinterDevice>> now = systemPrinters(all.devices);
        // "Print to PDF" keeps its object, and with it the folder last used.
        for (const auto& device : std::as_const(all.devices))
            if (!dynamic_cast<const CupsPrinter*>(device.get()))
                now.append(device);
        all.devices = std::move(now);
    } else {
        all.devices.removeIf([](const auto& device) { return !device->isUsable(); });
    }
    Printer& current = currentPrinter();
    // A current printer that is still usable keeps its settings and its open document; setDevice()
    // would reset the former and end the latter.
    if (current.device() && current.device()->isUsable())
        return;
    current.setDevice(all.devices.isEmpty() ? nullptr : all.devices.first());
}

Printer& printer()
{
    findPrinters();
    return currentPrinter();
}

void Printer::setDevice(std::shared_ptr<PrinterDevice> device)
{
    // A document still open belongs to the printer it began on: it ends
    // there, after the switch, so that its failure leaves the new printer.
    // The old device outlives its document (declared first, released last).
    const std::shared_ptr<PrinterDevice> previous = mDevice;
    auto finishing = std::move(mJob);
    mPageBegun = false;
    mDevice = std::move(device);
    // The settings go back to their defaults: the new device's own bin, resolution and paper, or
    // 7, 0 and 0 when there is no device.
    mOrientation = 1;
    mBin = mDevice ? mDevice->defaultBin() : 7;
    mCopies = 1;
    mColorMode = 2;
    mDuplex = 1;
    mPrintQuality = mDevice ? mDevice->resolution() : 0;
    mCustomTwips = QSizeF();
    mPaperNumber = mDevice ? mDevice->defaultPaperNumber() : 0;
    mCurrentX = mCurrentY = 0;
    mAdvance.reset();
    settingsChanged();
    if (finishing)
        finishDocument(std::move(finishing));
}

// Callers go on to use the device, so they rely on raiseError() not returning. The device is asked
// on each call, since a printer can go away between two of them.
PrinterDevice& Printer::usable() const
{
    if (!mDevice || !mDevice->isUsable())
        raiseError(482);
    return *mDevice;
}

// Orientation, bin and paper feed pageSetup(), so their setters call this. Copies, colour mode,
// duplex and quality do not enter it and leave the caches alone.
void Printer::settingsChanged()
{
    mPapers.reset();
    mSetup.reset();
}

void Printer::note(const QString& call) const
{
    if (mDevice)
        mDevice->noteCall(call);
}

QString Printer::DeviceName() const
{
    return usable().deviceName();
}

QString Printer::DriverName() const
{
    return usable().driverName();
}

QString Printer::Port() const
{
    return usable().port();
}

int Printer::Orientation() const
{
    usable();
    return mOrientation;
}

void Printer::setOrientation(int orientation)
{
    usable();
    // Noted before the check, as in the other setters that note their calls, so a refused value is
    // noted too. The old value stays when 380 is raised.
    note(QStringLiteral("Orientation = %1").arg(orientation));
    if (orientation != 1 && orientation != 2)
        raiseError(380);
    mOrientation = orientation;
    settingsChanged();
}

int Printer::PaperBin() const
{
    usable();
    return mBin;
}

void Printer::setPaperBin(int bin)
{
    usable();
    note(QStringLiteral("PaperBin = %1").arg(bin));
    if (paperSourceOfBin(bin) < 0)
        raiseError(380);
    mBin = bin;
    settingsChanged();
}

int Printer::Copies() const
{
    usable();
    return mCopies;
}

void Printer::setCopies(int copies)
{
    usable();
    note(QStringLiteral("Copies = %1").arg(copies));
    if (copies < 1 || copies > 9999)
        raiseError(380);
    mCopies = copies;
}

int Printer::ColorMode() const
{
    usable();
    return mColorMode;
}

void Printer::setColorMode(int mode)
{
    usable();
    note(QStringLiteral("ColorMode = %1").arg(mode));
    if (mode != 1 && mode != 2)
        raiseError(380);
    mColorMode = mode;
}

int Printer::Duplex() const
{
    usable();
    return mDuplex;
}

void Printer::setDuplex(int mode)
{
    usable();
    note(QStringLiteral("Duplex = %1").arg(mode));
    if (mode < 1 || mode > 3)
        raiseError(380);
    mDuplex = mode;
}

int Printer::PrintQuality() const
{
    usable();
    return mPrintQuality;
}

void Printer::setPrintQuality(int quality)
{
    usable();
    note(QStringLiteral("PrintQuality = %1").arg(quality));
    // Values from -4 to -1 and every positive number pass, without asking the device whether it
    // prints at that resolution.
    if (quality == 0 || quality < -4)
        raiseError(380);
    mPrintQuality = quality;
}

QList<PrinterPaper> Printer::papers() const
{
    PrinterDevice& device = usable();
    // During a document the first list read serves every later call, so pages do not ask the
    // device again. Outside one, each call reads the device and the forms anew.
    if (mJob && mPapers)
        return *mPapers;
    QList<PrinterPaper> list = device.papers();
    list.append(printerForms(device.deviceName()));
    if (mJob)
        mPapers = list;
    return list;
}

QSize Printer::minimumExtent() const
{
    return usable().minimumExtent();
}

int Printer::PaperSize() const
{
    usable();
    return mPaperNumber;
}

void Printer::setPaperSize(int number)
{
    usable();
    note(QStringLiteral("PaperSize = %1").arg(number));
    // A form may have been added since the list was read.
    settingsChanged();
    if (!findPaper(papers(), number))
        raiseError(380);
    mPaperNumber = number;
    mCustomTwips = QSizeF();
    settingsChanged();
}

// The paper's size before it is turned: the custom size for number 0, the paper's own twips where
// it has them, otherwise its tenths of a millimetre converted. A number that is not in the list
// gives an invalid size.
QSizeF Printer::uprightTwips() const
{
    if (mPaperNumber == 0)
        return mCustomTwips;
    const std::optional<PrinterPaper> paper = findPaper(papers(), mPaperNumber);
    if (!paper)
        return QSizeF();
    if (!paper->twips.isEmpty())
        return QSizeF(roundHalfEven(paper->twips.width()), roundHalfEven(paper->twips.height()));
    return QSizeF(twipsOfTenths(paper->tenthsMm.width()), twipsOfTenths(paper->tenthsMm.height()));
}

int Printer::Width() const
{
    usable();
    const QSizeF upright = uprightTwips();
    // Landscape swaps the sides: a paper of 11906 by 16838 twips is 16838 wide.
    return int(mOrientation == 2 ? upright.height() : upright.width());
}

int Printer::Height() const
{
    usable();
    const QSizeF upright = uprightTwips();
    return int(mOrientation == 2 ? upright.width() : upright.height());
}

// Takes the size before turning. A side out of the device's range is moved to the nearest limit,
// not refused, so Width() can then differ from what was set. std::clamp() needs each minimum to be
// no greater than its maximum.
void Printer::setPageTwips(QSizeF upright)
{
    PrinterDevice& device = usable();
    if (!device.supportsCustomSize())
        raiseError(380);
    const QSizeF least = device.minimumCustomSize();
    const QSizeF most = device.maximumCustomSize();
    mCustomTwips = QSizeF(std::clamp(upright.width(), least.width(), most.width()),
                          std::clamp(upright.height(), least.height(), most.height()));
    mPaperNumber = 0;
    settingsChanged();
}

void Printer::setWidth(int twips)
{
    usable();
    note(QStringLiteral("Width = %1").arg(twips));
    if (twips <= 0)
        raiseError(380);
    // Starts from the present size to keep the other side. In landscape the width is the upright
    // height: a width of 10000 on 11906 by 16838 asks for 11906 by 10000.
    QSizeF upright = uprightTwips();
    (mOrientation == 2 ? upright.rheight() : upright.rwidth()) = twips;
    setPageTwips(upright);
}

void Printer::setHeight(int twips)
{
    usable();
    note(QStringLiteral("Height = %1").arg(twips));
    if (twips <= 0)
        raiseError(380);
    QSizeF upright = uprightTwips();
    (mOrientation == 2 ? upright.rwidth() : upright.rheight()) = twips;
    setPageTwips(upright);
}

void Printer::setDrawStyle(int style)
{
    // Unlike the paper settings, the draw style and width need no usable device; Line() reads them
    // when it draws.
    if (style < 0 || style > 6)
        raiseError(380);
    mDrawStyle = style;
}

void Printer::setDrawWidth(int width)
{
    if (width < 1)
        raiseError(380);
    mDrawWidth = width;
}

PageSetup Printer::pageSetup() const
{
    PrinterDevice& device = usable();
    if (mJob && mSetup)
        return *mSetup;
    PageSetup setup;
    setup.orientation = mOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    setup.paperNumber = mPaperNumber;
    // A bin the device does not offer becomes 0 for the page only: PaperBin() still returns the
    // one that was set.
    setup.bin = device.offersBin(mBin) ? mBin : 0;
    if (mPaperNumber != 0) {
        if (const std::optional<PrinterPaper> paper = findPaper(papers(), mPaperNumber))
            setup.pageSize = paper->pageSize();
    }
    // Custom sizes come here, as do papers without a valid page size. A point is 20 twips, so
    // 11906 by 16838 becomes 595.3 by 841.9; ExactMatch keeps it from being taken for a standard
    // size that is merely near. The size stays upright, since the orientation goes with it
    // separately.
    if (!setup.pageSize.isValid()) {
        const QSizeF upright = uprightTwips();
        setup.pageSize = QPageSize(upright / 20.0, QPageSize::Point, QString(),
                                   QPageSize::ExactMatch);
    }
    // beginOutput() sets mJob before it asks for the setup, so the first page already fills the
    // cache for those after it.
    if (mJob)
        mSetup = setup;
    return setup;
}

// NewPage() only clears mPageBegun, so a page on which nothing is drawn is not begun. The job is
// stored before its page begins: if beginPage() throws, the next output tries the page again in
// the same job.
void Printer::beginOutput()
{
    PrinterDevice& device = usable();
    if (!mJob) {
        mJob = device.startJob(QStringLiteral("Pendrel"));
        mDocumentRefused = false;
    }
    if (!mPageBegun) {
        mJob->beginPage(pageSetup());
        mPageBegun = true;
    }
}

void Printer::Print(const QString& text, bool endLine)
{
    if (noting())
        note(QStringLiteral("Print \"%1\"").arg(text));
    beginOutput();
    // CurrentX() first adds the width of the text before, if that was printed without ending its
    // line; this is what sets the two side by side.
    mJob->drawText(QPointF(CurrentX(), mCurrentY), text, mFont, mForeColor);
    if (endLine) {
        mCurrentY += TextHeight(QStringLiteral("X"));
        setCurrentX(0);
    } else {
        // CurrentX moves past the text when it is next read.
        mAdvance.emplace(text, mFont);
    }
}

void Printer::Line(QPointF from, QPointF to, LineShape shape)
{
    if (noting())
        note(QStringLiteral("Line (%1, %2)-(%3, %4)%5")
                 .arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y())
                 .arg(shape == LineShape::Box ? QStringLiteral(", B")
                      : shape == LineShape::FilledBox ? QStringLiteral(", BF") : QString()));
    beginOutput();
    if (shape == LineShape::Line)
        mJob->drawLine(from, to, mForeColor, mDrawWidth, penStyleOf(mDrawStyle));
    else
        mJob->drawBox(QRectF(from, to).normalized(), mForeColor, shape == LineShape::FilledBox,
                      mDrawWidth, penStyleOf(mDrawStyle));
    // The box was normalized because its corners may come in any order, but the position moves to
    // the end point as given: (500, 500)-(100, 100) leaves it at (100, 100).
    setCurrentX(to.x());
    mCurrentY = to.y();
}

void Printer::PaintPicture(const QImage& picture, double x, double y, double width,
                           double height)
{
    if (noting())
        note(QStringLiteral("PaintPicture (%1, %2) %3 x %4").arg(x).arg(y).arg(width).arg(height));
    // Checked before beginOutput(), so that a null picture starts neither a document nor a page.
    if (picture.isNull())
        raiseError(481);
    beginOutput();
    mJob->drawPicture(QRectF(x, y, width, height), picture);
}

const QFontMetricsF& Printer::metrics(int dpi) const
{
    // The widths in mAdvances and mCharAdvances are stored without their font or dpi, so both have
    // to be emptied when either changes; -1 marks a character not yet measured. The returned
    // reference describes the current font only until the next such change.
    if (!mMetrics || mMetricsDpi != dpi || mMetricsFont != mFont) {
        mMetrics = metricsAt(mFont, dpi);
        mMetricsFont = mFont;
        mMetricsDpi = dpi;
        mAdvances.clear();
        mCharAdvances.fill(-1);
    }
    return *mMetrics;
}

// A quick estimate from the widths of single characters, with an eighth added. False means only
// that the answer is not known this way, as for control characters and those beyond the table. At
// 1200 dpi a sum of 1000 pixels counts as 1000 * 1.125 * 1.2 = 1350 twips.
bool Printer::TextSurelyFits(QStringView line, double width) const
{
    const int dpi = usable().resolution();
    const QFontMetricsF& metrics = this->metrics(dpi);
    double sum = 0;
    for (const QChar c : line) {
        const char16_t code = c.unicode();
        // Other scripts shape into glyphs of other widths.
        if (code < 0x20 || code >= mCharAdvances.size())
            return false;
        double& advance = mCharAdvances[code];
        if (advance < 0)
            advance = metrics.horizontalAdvance(c);
        sum += advance;
    }
    return sum * 1.125 * 1440.0 / dpi <= width;
}

// The width in device pixels of a single line; TextWidth() splits the text before it calls this.
double Printer::advanceOf(const QFontMetricsF& metrics, const QString& line) const
{
    const auto known = mAdvances.constFind(line);
    if (known != mAdvances.cend())
        return *known;
    // Kept small: addresses are mostly different from label to label.
    if (mAdvances.size() >= 4096)
        mAdvances.clear();
    const double width = metrics.horizontalAdvance(line);
    mAdvances.insert(line, width);
    return width;
}

double Printer::CurrentX() const
{
    // A printer that went away leaves CurrentX where the text began.
    if (mAdvance && (!mDevice || !mDevice->isUsable()))
        mAdvance.reset();
    if (mAdvance) {
        // Measured in the font the text was printed in.
        const auto [text, font] = std::move(*mAdvance);
        // The text and font were moved out first, because this destroys the pair. It also keeps a
        // second read from adding the width again.
        mAdvance.reset();
        double width = 0;
        if (font == mFont) {
            width = TextWidth(text);
        } else {
            // Measured apart from metrics(), which would throw away the widths kept for the
            // current font.
            const int dpi = usable().resolution();
            const QFontMetricsF other = metricsAt(font, dpi);
            for (const QString& line : splitTextLines(text))
                width = std::max(width, other.horizontalAdvance(line) * 1440.0 / dpi);
        }
        mCurrentX += width;
    }
    return mCurrentX;
}

double Printer::TextWidth(const QString& text) const
{
    const int dpi = usable().resolution();
    const QFontMetricsF& metrics = this->metrics(dpi);
    double widest = 0;
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        widest = advanceOf(metrics, text);
    else
        for (const QString& line : splitTextLines(text))
            widest = std::max(widest, advanceOf(metrics, line));
    // The widest line decides: 1500 pixels at 1200 dpi are 1500 * 1440 / 1200 = 1800 twips.
    return widest * 1440.0 / dpi;
}

double Printer::TextHeight(const QString& text) const
{
    const int dpi = usable().resolution();
    const QFontMetricsF& metrics = this->metrics(dpi);
    // Counts at least one line, so even empty text has the height of a line.
    const qsizetype lines = std::max<qsizetype>(1, splitTextLines(text).size());
    return lines * metrics.lineSpacing() * 1440.0 / dpi;
}

void Printer::NewPage()
{
    usable();
    note(QStringLiteral("NewPage"));
    mPageBegun = false;
    setCurrentX(0);
    mCurrentY = 0;
}

void Printer::EndDoc()
{
    usable();
    note(QStringLiteral("EndDoc"));
    mPageBegun = false;
    setCurrentX(0);
    mCurrentY = 0;
    // Without output since the last document there is no job, and only the position is reset.
    if (!mJob)
        return;
    // mJob is emptied before the document ends, so an error thrown there leaves the printer ready
    // to begin another. The caches are dropped as well, or the next job would use the paper list
    // and setup of this one.
    auto finishing = std::move(mJob);
    settingsChanged();
    finishDocument(std::move(finishing));
}

// Owns the job, so it is released on success and failure alike. Error 482 marks the document as
// refused; that and other errors go on to the caller.
void Printer::finishDocument(std::unique_ptr<PrintJob> job)
{
    try {
        job->finish();
    } catch (const AppError& error) {
        mDocumentRefused = error.number() == 482;
        throw;
    }
}

double Printer::TwipsPerPixelX() const
{
    return 1440.0 / usable().resolution();
}

double Printer::TwipsPerPixelY() const
{
    return 1440.0 / usable().resolution();
}

int Printer::PhysicalOffsetX() const
{
    return usable().physicalOffset(pageSetup()).x();
}

int Printer::PhysicalOffsetY() const
{
    return usable().physicalOffset(pageSetup()).y();
}

// Handles count up from 1 and closing one does not free its number for reuse; 0 means that no
// printer has the name or that it cannot be used. Case is ignored, and the search ends at the
// first match, usable or not.
int openPrinter(const QString& deviceName)
{
    static int lastHandle = 0;
    for (const auto& device : Printers()) {
        if (device->deviceName().compare(deviceName, Qt::CaseInsensitive) == 0) {
            if (!device->isUsable())
                return 0;
            handles().insert(++lastHandle, device);
            return lastHandle;
        }
    }
    return 0;
}

// A handle that is not open is ignored.
void closePrinter(int handle)
{
    handles().remove(handle);
}

// Null for a handle that is not open. The caller shares ownership, so closing the handle does not
// take the device away from it.
std::shared_ptr<PrinterDevice> printerOfHandle(int handle)
{
    return handles().value(handle);
}

EnvelopePlacement& envelopePlacement()
{
    static EnvelopePlacement placement;
    return placement;
}

} // namespace pendrel
