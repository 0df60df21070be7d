#pragma once

#include "platform/printer/printerdevice.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>

#include <array>
#include <memory>
#include <optional>

namespace pendrel {

// The printers the program can print on: the system's print queues (the
// default one first) and "Print to PDF", found on first use. Empty only when
// even the PDF printer could not be made.
QList<std::shared_ptr<PrinterDevice>> Printers();

// Replaces the collection (tests, where there is no print queue); its first
// printer becomes the current one, and an empty list leaves none.
void installPrinters(QList<std::shared_ptr<PrinterDevice>> devices);

// Forgets the collection: the next use finds the system's printers again.
void resetPrinters();

// Finds again which printers are there, for a printer found gone: those that
// went away leave the collection and, in one found from the system, queues
// added since join it (the printers still there keep their objects). A
// current printer that went away gives way to the first printer left: the
// system's default queue, else the next queue, else "Print to PDF".
void refreshPrinters();

// How `Line` draws between its two corners.
enum class LineShape { Line, Box, FilledBox };

// The current printer, as the window runtime's Printer object: its page
// settings, its pen, font and position, and the drawing of one document.
// Positions and sizes are twips from the corner of the page's printable
// area. Every member that reaches the printer (all but the pen, font and
// position) raises 482 (Printer error) when there is no usable printer, and a
// setter raises 380 (Invalid property value) for a value the printer refuses.
//
// A page begins with its first output; NewPage only marks that the next
// output starts a new page, so NewPage and then EndDoc eject no empty page.
class Printer
{
public:
    // Makes that printer current; its page settings start from its own
    // defaults. A document still open is ended first.
    void setDevice(std::shared_ptr<PrinterDevice> device);
    // The current device; nullptr when there is none.
    std::shared_ptr<PrinterDevice> device() const { return mDevice; }

    QString DeviceName() const;
    QString DriverName() const;
    QString Port() const;

    // 1 portrait, 2 landscape.
    int Orientation() const;
    void setOrientation(int orientation);

    // The bin a page is fed from (1 to 11, 14, 15), at first the printer's
    // own default; a bin the printer does not have leaves it on its default
    // source.
    int PaperBin() const;
    void setPaperBin(int bin);

    // The paper by number, from the printer's list (its own papers and the
    // user's forms); 0 while the page has a size of its own (Width, Height).
    int PaperSize() const;
    void setPaperSize(int number);

    // The page's width and height in the current orientation, in twips.
    // Setting one gives the page a size of its own, within what the printer
    // takes; a printer that takes no such size refuses it.
    int Width() const;
    int Height() const;
    void setWidth(int twips);
    void setHeight(int twips);

    // Copies of each page the printer makes (1 to 9999).
    int Copies() const;
    void setCopies(int copies);
    // 1 monochrome, 2 colour.
    int ColorMode() const;
    void setColorMode(int mode);
    // 1 one-sided, 2 two-sided along the long edge, 3 along the short edge.
    int Duplex() const;
    void setDuplex(int mode);
    // Dots per inch (the device's own resolution until one is chosen), or a
    // quality level (-1 draft, -2 low, -3 medium, -4 high).
    int PrintQuality() const;
    void setPrintQuality(int quality);
    // Whether the current printer follows the system's default printer; only
    // stored, as print queues here have no default that changes under us.
    bool TrackDefault() const { return mTrackDefault; }
    void setTrackDefault(bool track) { mTrackDefault = track; }

    // The printer's papers: its own in its order, then the user's forms.
    QList<PrinterPaper> papers() const;
    // The smallest paper it takes (tenths of a mm); empty when it names none.
    QSize minimumExtent() const;

    QFont Font() const { return mFont; }
    void setFont(const QFont& font) { mFont = font; }
    QColor ForeColor() const { return mForeColor; }
    void setForeColor(const QColor& color) { mForeColor = color; }
    // The pen: its mode (13 copy pen; others draw as it), style (0 solid,
    // 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none) and width in pixels.
    int DrawMode() const { return mDrawMode; }
    void setDrawMode(int mode) { mDrawMode = mode; }
    int DrawStyle() const { return mDrawStyle; }
    void setDrawStyle(int style);
    int DrawWidth() const { return mDrawWidth; }
    void setDrawWidth(int width);

    // Where the next text is printed.
    double CurrentX() const;
    double CurrentY() const { return mCurrentY; }
    void setCurrentX(double x)
    {
        mCurrentX = x;
        mAdvance.reset();
    }
    void setCurrentY(double y) { mCurrentY = y; }

    // Prints a text at the current position, its top at CurrentY, in the
    // font and ForeColor. Ending the line moves down one line and back to the
    // left edge; otherwise CurrentX moves past the text.
    void Print(const QString& text, bool endLine = true);
    // A line, or a box outlined or filled, between two corners in ForeColor.
    void Line(QPointF from, QPointF to, LineShape shape = LineShape::Line);
    // A picture stretched into a box.
    void PaintPicture(const QImage& picture, double x, double y, double width, double height);

    // The size of a text in the current font on this printer: the widest
    // line, and the height of all its lines.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // Whether a line of Latin letters surely fits that width (twips) in the
    // current font, without shaping it: its characters' own advances, with
    // an eighth to spare, which no kerning takes up. False where it cannot
    // tell; TextWidth then says.
    bool TextSurelyFits(QStringView line, double width) const;

    void NewPage();
    // Ends the document: it goes to the printer, or its file. Raises the
    // runtime's error (61, 70, 75 for a file, 482 for a queue) when it cannot;
    // the document is over either way.
    void EndDoc();
    // Whether a document is open.
    bool printing() const { return mJob != nullptr; }
    // Whether the printer did not take the last document that ended (it
    // raised 482 then): nothing of it was printed. A new document clears it.
    bool documentRefused() const { return mDocumentRefused; }

    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;
    // The corner of the printable area from the paper's corner, in device
    // pixels.
    int PhysicalOffsetX() const;
    int PhysicalOffsetY() const;

private:
    PrinterDevice& usable() const;
    PageSetup pageSetup() const;
    // The page size in twips, upright (portrait).
    QSizeF uprightTwips() const;
    void setPageTwips(QSizeF upright);
    void beginOutput();
    void finishDocument(std::unique_ptr<PrintJob> job);
    void note(const QString& call) const;
    bool noting() const { return mDevice && mDevice->notesCalls(); }
    // Forgets what was worked out from the page settings.
    void settingsChanged();
    const QFontMetricsF& metrics(int dpi) const;
    double advanceOf(const QFontMetricsF& metrics, const QString& line) const;

    std::shared_ptr<PrinterDevice> mDevice;
    int mOrientation = 1;
    int mPaperNumber = 0;
    QSizeF mCustomTwips;  // upright; used while mPaperNumber is 0
    int mBin = 7;
    int mCopies = 1;
    int mColorMode = 2;
    int mDuplex = 1;
    int mPrintQuality = 0;
    bool mTrackDefault = true;
    QFont mFont{QStringLiteral("Arial"), 10};
    QColor mForeColor{Qt::black};
    int mDrawMode = 13;
    int mDrawStyle = 0;
    int mDrawWidth = 1;
    mutable double mCurrentX = 0;
    double mCurrentY = 0;
    std::unique_ptr<PrintJob> mJob;
    bool mPageBegun = false;
    bool mDocumentRefused = false;
    // While a document is open its pages are asked for their set-up and
    // size at every item: the paper list (which reads the user's forms) and
    // the set-up are kept until a setting changes or the document ends.
    mutable std::optional<QList<PrinterPaper>> mPapers;
    mutable std::optional<PageSetup> mSetup;
    // The current font measured at the device's resolution.
    mutable std::optional<QFontMetricsF> mMetrics;
    mutable QFont mMetricsFont;
    mutable int mMetricsDpi = 0;
    // Widths of texts already measured in that font: the same words and
    // lines are measured again and again while labels are laid out.
    mutable QHash<QString, double> mAdvances;
    // The advances of the characters below U+0250 in that font, by code; a
    // negative one is not yet measured.
    mutable std::array<double, 0x250> mCharAdvances;
    // A text printed without ending the line moves CurrentX past it; it is
    // measured only when CurrentX is read before it is set again.
    mutable std::optional<std::pair<QString, QFont>> mAdvance;
};

// The current printer.
Printer& printer();

// Opens a printer of the collection by name, without regard to letter case:
// a handle above 0, or 0 when there is no usable printer of that name. The
// caller closes it.
int openPrinter(const QString& deviceName);
void closePrinter(int handle);
// The printer of an open handle; nullptr for any other number.
std::shared_ptr<PrinterDevice> printerOfHandle(int handle);

// Where a hand-fed envelope lies, set when an envelope job is prepared for
// manual placement and read by every routine that prints directly: the feed
// position (0 none yet, 1 to 6), the edge (2 far, else near) and the
// envelope's size in twips. One set for the whole process.
struct EnvelopePlacement
{
    int PrintEnvPosition = 0;
    int PrintEnvOffset = 0;
    int PrintEnvWidth = 0;
    int PrintEnvHeight = 0;
};

EnvelopePlacement& envelopePlacement();

} // namespace pendrel
