#pragma once

#include <QString>

#include <limits>

namespace vulbl {
class vuLabelControl;
class _vuItemCls;
}

namespace pendrel {

// The user's layout of the preview control's items 1 (delivery address),
// 2 (return address), 3 (label image) and 5 (stamp placeholder), one row per
// stock and item in the main database's table PieceLayout. Stock names match
// without regard to case. Numbers are stored as text with "." and read with
// "." or the user's decimal separator. The delivery address's row also
// keeps, in LeftWithoutImage and WidthWithoutImage, its place before it made
// room for the image (Null while it makes none). A row stored without them
// whose address stands where making room puts it from the stock's own place
// is taken to make that room.

// Applies the stored layout of that stock to the control's items; an item
// without a row gets left and top alignment and no border and keeps the
// stock's own place. The image item is placed beside the delivery address
// where the layout calls for it (an image box at the address's corner, to
// the layout editor's hundredths, was never placed by the user, nor was one
// made for the address's earlier place that the address, moved or sized
// since, now stands on), and shown exactly when a label image is chosen. A
// picture beside an address that makes room for it is placed again from
// the address's place before where this run's label texts would not show
// whole beside it, or where an earlier run made it smaller.
// Failures go to ErrorProc.
void LoadPieceLayout(vulbl::vuLabelControl& label, const QString& PieceName);

// Stores one item ("1", "2", "3" or "5") of that stock, inserting or updating
// its row, and remembers the stock as the last label stock (labelMode
// "Labels") or envelope stock (anything else). Failures go to ErrorProc.
void SavePieceLayout(vulbl::vuLabelControl& label, const QString& PieceName,
                     const QString& ItemNumber, const QString& labelMode);

// Deletes every stored item of that stock.
void deletePieceLayout(const QString& PieceName);

// Puts the image item (3) at the delivery address (1), as high as it and a
// quarter as wide, and, when an image is chosen, narrows the delivery
// address to the right of it with a gap of 1/8 inch; the control then
// remembers where the address stood before, and the address's stored row
// keeps it too. The picture narrows step by step while that lets more of
// the run's label texts show whole beside it (no word broken by characters,
// no line left out); a label whose address still would not goes without the
// picture, its address in its place before. An address cut there as well
// never narrows it, and keeps it where it shows the same lines beside it.
// All pictures of a run are one size.
void AdjustForImage(vulbl::vuLabelControl& label, bool imageChosen);

// A picture beside the address that makes room for it, widened by the
// user from where making room put it, keeps the gap of 1/8 inch: the
// address makes room from the picture's right edge, its own right edge
// staying.
void keepGapFromPicture(vulbl::vuLabelControl& label);

// What the preview tells of the picture beside the addresses of the run:
// how many labels (envelopes) print without it and whether it prints
// smaller; empty while every one prints it a quarter of the address wide,
// or no picture makes room.
QString pictureNote(vulbl::vuLabelControl& label, const QString& labelMode);

// After Layout > OK: while no picture shows, an image box at the delivery
// address's corner (or the one the program made at the stock's own place of
// the address) that the user left where it was goes to the address's corner
// again when the user moved or sized the address, so that a picture added
// later is placed from where the address stands then.
void keepImageBoxWithAddress(vulbl::vuLabelControl& label, const vulbl::_vuItemCls& addressBefore,
                             const vulbl::_vuItemCls& imageBefore);

// Undoes what AdjustForImage did to the delivery address, wherever the image
// item has been moved or sized since: the address takes back its former left
// edge and width while it stands where making room left it (to the editor's
// hundredths of an inch). An address moved or sized since, or laid out
// afresh for a stock, stays. Without a room known, the image item standing
// where AdjustForImage put it beside the address tells of one.
void TakeBackImageRoom(vulbl::vuLabelControl& label);

// The number in a stored layout text: "." or the user's decimal separator;
// raises 13 (Type mismatch) for a text that is no number, for one that is not
// finite ("nan", "inf") or beyond the limit either way ("1e39"), and 94 for
// Null.
double storedNumber(const QString& text, bool isNull = false,
                    double limit = std::numeric_limits<float>::max());
// The text a layout number is stored as: the shortest that reads back the
// same single-precision value, with ".".
QString storedText(float value);

} // namespace pendrel
