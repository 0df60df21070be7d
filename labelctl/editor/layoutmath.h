#pragma once

#include <QString>

namespace vulbl::editor {

// The arithmetic of the piece layout editor, free of any window. Records hold
// inches; the editor draws in window twips = inches x 1440 x scale, the scale
// being 1 unless the piece would not fit the screen.

// One box of the editor, in window twips from the piece's top-left corner.
struct BoxGeometry
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const BoxGeometry&) const = default;
};

// The scale at which a piece of that size (inches) fits a screen of that
// available size (twips), with room beside the piece and two inches below it
// for the window's chrome and panels. Exactly 1 for a piece that fits; always
// two decimals, never below 0.01.
float ComputeEditorScale(float pieceWidth, float pieceHeight, double screenWidth,
                         double screenHeight);

float InchesToTwips(float inches, float scale);

// Window twips as inches of the piece, "#0.##": at most two decimals, "." as
// decimal point, a whole number keeping its point ("2.", "0.").
QString TwipsToInchesText(double twips, float scale);
double TwipsToInches(double twips, float scale);

// A number in the form above: "2.", "0.5", "1.57".
QString FormatInches(double inches);

// A position box's text as a number; "2." reads as 2 and an empty text as 0.
// False from ok when the text is not a number.
double ReadInches(const QString& text, bool* ok = nullptr);

// 0 (left) and 2 (centre) stay, anything else becomes 1 (right).
int NormalizeAlignment(int alignment);

// Whether a position box takes a typed character: a digit, or the decimal
// point while the text kept around the typing (the text less its selection)
// has none. Backspace is the caller's.
bool PositionBoxTakes(QChar key, const QString& textKept);

// What a key release makes of a position box's text: the number the text
// scans to is held to [minimum, maximum] (the bound's text replacing the text
// when it is outside). Within the bounds a number being typed with its point,
// two decimals at most ("", ".", "2.", "0.0", "1.25"), stays as typed; any
// other text is shown through FormatInches as the number it reads as, or else
// scans to ("2" gives "2.", "1.567" gives "1.57", "007" gives "7.", "1.2.3"
// gives "1.23").
QString ValidateBox(const QString& text, double minimum, double maximum);

// The value ValidateBox scans out of a text: digits, one "." or "," starting
// the fraction, anything else skipped.
float ScanBoxValue(const QString& text);

// The most a box value may be, in inches, where the box has that many
// window twips of room: the room rounded down to hundredths of an inch, so
// that the value applied back never reaches past the piece's edge. 0 for no
// room.
double RoomInches(double twips, float scale);

// The text of a box's place (its top or left), rounded to hundredths of an
// inch but held to the room its size leaves on the piece, so that the box
// stays on the piece once the text is applied back.
QString PlaceText(double position, double size, double pieceSize, float scale);

// One spin-bar step on a box value (inches): delta twips taken as hundredths
// of an inch, held to the bounds. The text "#0.##"; clamped when a bound
// stopped it.
struct StepResult
{
    QString text;
    bool clamped = false;
};
StepResult StepBoxValue(double value, int delta, double minimum, double maximum);

// The opening pass's rounding of a size (in window twips) that takes a box
// past the piece's far edge, where it ended on the piece before: the size is
// rounded down instead, to the room its place leaves, so that the box keeps
// its place. A box that reached past the edge before is left to FixFarEdge.
void KeepPlaceOnPiece(double position, double& size, double farEdgeBefore, double pieceSize,
                      float scale);

// After a height (width) is typed: a box reaching past the piece's far edge
// moves back until it ends on the edge; one larger than the piece fills it.
void FixFarEdge(double& position, double& size, double pieceSize);

// A dragged box's new place, kept 50 twips inside the piece: the near edges
// first, then the far ones. A box too large for both margins ends 50 twips
// from the far edge, but never past the near one: it stays on the piece.
void ClampMove(double& left, double& top, const BoxGeometry& box, double pieceWidth,
               double pieceHeight);

// Where a box dragged by (dx, dy) twips goes, as ClampMove keeps it; but
// along a side where the pointer did not move, where the box is too large
// to keep the room on both sides, or where keeping the room would move it
// against the pointer, the box keeps its place.
void DragMove(double& left, double& top, const BoxGeometry& box, double dx, double dy,
              double pieceWidth, double pieceHeight);

// One resize step with handle 1 to 8 (corners and edge middles, numbered
// left to right, top to bottom), the pointer at (x, y) inside the handle. An
// edge that would leave 50 twips or less of the box, or come within 50 twips
// of the piece's edge, stays.
BoxGeometry ResizeStep(int handle, const BoxGeometry& box, double x, double y, double pieceWidth,
                       double pieceHeight);

// The opening pass over one box: width, height, top and left typed back in
// turn with their key-release rules, so the box ends no larger than the
// piece, inside it, rounded to hundredths of an inch.
BoxGeometry NormalizeBox(const BoxGeometry& box, double pieceWidth, double pieceHeight,
                         float scale);

} // namespace vulbl::editor
