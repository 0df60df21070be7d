/*
 * Finds the paper number for an envelope sheet and, when the printer has none, adds a form of that
 * size and looks again. SetPaper leads this: it searches with GetPaperSizes, opens a handle,
 * checks the printer's smallest paper, calls AddPrinterForm and searches once more.
 * SetPrinterDirectly is a separate route that sets the page size itself and reads it back. Lengths
 * change unit on the way, from twips to millimetres, tenths or thousandths of them.
 */
#include "labelctl/support/papersize.h"

#include "labelctl/support/misc.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/printerforms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"

#include <QList>

namespace vulbl {

namespace {

using pendrel::printer;

constexpr double TwipsPerTenthMm = 5.66929133858268;
constexpr double TwipsPerMm = 56.6929133858268;
// In twips, an eighth of an inch either way, both ends included.
constexpr int Tolerance = 180;

// A number as the runtime writes it in general format: no trailing zeros,
// the locale's decimal separator.
QString general(double value, int digits)
{
    // The number is first written with a point whatever the locale, so the replacement has just
    // that one character to find.
    return QString::number(value, 'g', digits).replace(u'.', GetDecimalSeparator());
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2).replace(u'.', GetDecimalSeparator());
}

bool within(int value, int target)
{
    return target - Tolerance <= value && value <= target + Tolerance;
}

// The smallest paper the printer takes, as the device reports it: the length
// in the high word, the width in the low word, in tenths of a millimetre;
// 0 when it names none.
int minimumExtentValue()
{
    const QSize least = printer().minimumExtent();
    if (least.isEmpty())
        return 0;
    // A least paper of 762 by 1270 tenths packs to (1270 << 16) | 762, which GetHiLoWord splits
    // again into low 762 and high 1270.
    return (least.height() << 16) | (least.width() & 0xFFFF);
}

// Runs a statement whose failure is of no interest to the caller.
template <class Statement>
bool quietly(Statement&& statement)
{
    // Only the platform's own error is swallowed; other exceptions still reach the caller.
    try {
        statement();
        return true;
    } catch (const pendrel::AppError&) {
        return false;
    }
}

} // namespace

QString AddPrinterForm(int printerHandle, int cx, int cy, const QString& formName)
{
    const auto device = pendrel::printerOfHandle(printerHandle);
    // A handle that yields no device counts as a failure, and no form is attempted.
    const pendrel::FormOutcome outcome = device
        ? pendrel::addPrinterForm(device->deviceName(), formName, QSize(cx, cy))
        : pendrel::FormOutcome::Failed;
    if (outcome == pendrel::FormOutcome::Added) {
        DebugTrace(QStringLiteral("Form Added"));
        return formName;
    }
    DebugTrace(QStringLiteral("Problem adding form"));
    if (outcome == pendrel::FormOutcome::AccessDenied) {
        QString name;
        quietly([&] { name = printer().DeviceName(); });
        DebugTrace(QStringLiteral("You do not have permissions to add a form to ") + name);
    } else {
        const int number = !device ? 6 : outcome == pendrel::FormOutcome::NameTaken ? 80 : 87;
        DebugTrace(QStringLiteral("Error: %1 Error Adding Form").arg(number));
    }
    return QStringLiteral("none");
}

int GetPaperSizes(int& count, int width, int height)
{
    const QList<pendrel::PrinterPaper> papers = printer().papers();
    count = int(papers.size());
    QList<int> w;
    QList<int> h;
    for (const auto& paper : papers) {
        // Converted to whole twips to compare with the sheet: 1048 by 2413 tenths becomes 5941 by
        // 13680.
        w.append(int(pendrel::roundHalfEven(paper.tenthsMm.width() * TwipsPerTenthMm)));
        h.append(int(pendrel::roundHalfEven(paper.tenthsMm.height() * TwipsPerTenthMm)));
    }
    for (int i = 0; i < count; ++i)
        if (within(width, w[i]) && within(height, h[i]))
            return papers[i].number;
    // Turned matches are tried only after the whole list has failed upright, so an upright match
    // wins even over a turned one earlier in the list. A sheet of 13680 by 5940 finds the 5941 by
    // 13680 paper here.
    for (int i = 0; i < count; ++i)
        if (within(width, h[i]) && within(height, w[i]))
            return papers[i].number;
    return -1;
}

int SetPaper(int thisWidth, int thisHeight)
{
    int count = int(printer().papers().size());
    int result = GetPaperSizes(count, thisWidth, thisHeight);
    // A paper that already fits ends the work before a handle is opened or a form added.
    if (result != -1)
        return result;

    const int handle = GetPrinterHandle();
    if (handle == 0)
        return result;
    // Closes the handle on every way out below, early returns and exceptions included.
    struct Closer
    {
        int handle;
        ~Closer() { pendrel::closePrinter(handle); }
    } closer{handle};

    // Both stay 0 when the printer names no smallest paper, and the size check then passes.
    float minW = 0;
    float minL = 0;
    const int extent = minimumExtentValue();
    if (extent > 0) {
        int low = 0;
        int high = 0;
        GetHiLoWord(extent, low, high);
        minW = float(low / 10.0);
        minL = float(high / 10.0);
        DebugTrace(QStringLiteral("width: %1 Height: %2").arg(low).arg(high));
    }

    const float widthMm = float(thisWidth / TwipsPerMm);
    const float heightMm = float(thisHeight / TwipsPerMm);
    // The sheet may go in either way round. With a least paper of 76.2 by 127 mm, a sheet of 241.3
    // by 104.775 mm fits by the first test.
    const bool fits = (widthMm >= minL && heightMm >= minW) || (widthMm >= minW && heightMm >= minL);
    if (!fits) {
        pendrel::MsgBox(
            QStringLiteral("Your printer is not able to print an envelope this small.  The minimum "
                           "size paper the printer ")
                + printer().DeviceName() + QStringLiteral(" supports is ")
                + twoDecimals(minL / 25.375) + QStringLiteral(" x ") + twoDecimals(minW / 25.375)
                + QStringLiteral(" Inches (") + general(minL, 7) + QStringLiteral(" x ")
                + general(minW, 7) + QStringLiteral(" mm)"),
            pendrel::vbOKOnly, QStringLiteral("Envelope too Small"));
        return 0;
    }

    // The form is the sheet turned upright: its width is the sheet's height.
    const int cx = int(pendrel::roundHalfEven(thisHeight / TwipsPerMm * 1000));
    // In thousandths of a millimetre: a sheet of 13680 by 5940 twips gives cy 241300 and cx
    // 104775, and the name "Envelope 241.3 x 104.775 mm" where the locale uses a point.
    const int cy = int(pendrel::roundHalfEven(thisWidth / TwipsPerMm * 1000));
    const QString name = QStringLiteral("Envelope ") + general(cy / 1000.0, 15)
        + QStringLiteral(" x ") + general(cx / 1000.0, 15) + QStringLiteral(" mm");
    AddPrinterForm(handle, cx, cy, name);

    // The returned name is ignored: whether the form can be used is decided by searching the
    // printer's papers again, which also yields the number to return.
    count = int(printer().papers().size());
    result = GetPaperSizes(count, thisWidth, thisHeight);
    if (result == -1) {
        pendrel::MsgBox(QStringLiteral("Unable to set printer's paper size correctly.  Your "
                                       "envelope may not print properly."),
                        pendrel::vbOKOnly, QStringLiteral("SetPaper error"));
        return -1;
    }
    return result;
}

bool SetPrinterDirectly(float pageWidthIn, float pageHeightIn)
{
    // Failures of the three setters are passed over, because the size read back at the end decides
    // the result.
    quietly([] { printer().setOrientation(1); });
    const float w = pageWidthIn * 1440;
    const float h = pageHeightIn * 1440;
    // The page is the sheet turned upright.
    quietly([&] { printer().setWidth(int(pendrel::roundHalfEven(h))); });
    quietly([&] { printer().setHeight(int(pendrel::roundHalfEven(w))); });
    int width = 0;
    int height = 0;
    if (!quietly([&] {
            width = printer().Width();
            height = printer().Height();
        }))
        return false;
    // For 9.5 by 4.125 inches, w is 13680 and h is 5940, so the width must lie between 5643 and
    // 6237 and the height between 12996 and 14364, limits excluded.
    return 0.95 * h < width && width < 1.05 * h && 0.95 * w < height && height < 1.05 * w;
}

int GetPrinterHandle()
{
    int handle = 0;
    // Reading the name and opening both happen inside, so a failure of either leaves the handle 0.
    quietly([&] { handle = pendrel::openPrinter(printer().DeviceName()); });
    return handle;
}

QVariant GetHiLoWord(int lparam, int& LOWORD, int& HIWORD)
{
    LOWORD = lparam & 0xFFFF;
    // Division truncates toward zero, unlike a shift: -1 gives a high word of 0 and a low word of
    // 65535.
    HIWORD = (lparam / 65536) & 0xFFFF;
    return QVariant::fromValue<qint16>(1);
}

} // namespace vulbl
