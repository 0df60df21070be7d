#pragma once

#include <QString>
#include <QVariant>

namespace vulbl {

// Paper of the current printer: finding the paper that fits a sheet, adding
// a form when none does, a page size of its own, and the device's handle.
// Sizes are twips unless named otherwise.

// Adds a form of cx by cy thousandths of a millimetre to the printer of an
// open handle: the name on success, "none" when it cannot be added. Shows
// nothing.
QString AddPrinterForm(int printerHandle, int cx, int cy, const QString& formName);

// The number of the current printer's first paper whose width and height
// both lie within 180 twips of the sheet's, the sheet upright and then
// turned; -1 when none does. count becomes the number of papers.
int GetPaperSizes(int& count, int width, int height);

// The paper number that fits a sheet of thisWidth by thisHeight, adding an
// "Envelope" form of that size when none does and the printer takes paper
// that small. Tells the user and returns -1 when the form could not be
// added, 0 when the printer's smallest paper is larger than the sheet.
int SetPaper(int thisWidth, int thisHeight);

// Gives the current printer a portrait page of the sheet turned upright
// (width from the sheet's height); true when the printer took that size to
// within 5 %, false when it did not or the size cannot be read back.
bool SetPrinterDirectly(float pageWidthIn, float pageHeightIn);

// A handle on the current printer (non-zero), or 0 when it cannot be
// opened. The caller closes it (pendrel::closePrinter).
int GetPrinterHandle();

// Splits a 32-bit value into its low 16 bits and the low 16 bits of the
// value divided by 65536 (truncated); returns 1 as a 16-bit integer.
QVariant GetHiLoWord(int lparam, int& LOWORD, int& HIWORD);

} // namespace vulbl
