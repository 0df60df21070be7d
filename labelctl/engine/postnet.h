#pragma once

#include <QString>

#include <cstdint>

namespace vulbl {

// The POSTNET bar code: full and half bars for the digits of a ZIP code, a
// check digit, and a frame bar at each end. Geometry in twips, y growing
// downwards; bars stand on a baseline and rise from it.
namespace postnet {

// Symbols in the code's text form.
constexpr QChar FullBar = u'1';
constexpr QChar HalfBar = u'.';

// Bar slots lie this far apart across the box.
constexpr int32_t Pitch = 66;
// A printed bar's width and heights, and the least height of a box.
constexpr int32_t PrintedWidth = 24;
constexpr int32_t FullHeight = 190;
constexpr int32_t HalfHeight = 72;
// On screen a bar is a line this far into its slot, this high.
constexpr int32_t ScreenOffset = 12;
constexpr int32_t ScreenFullHeight = 178;
constexpr int32_t ScreenHalfHeight = 60;

// Where a code of symbolCount symbols sits in a box: its baseline and the
// left edge of its first slot. A slot is drawn while it begins at or before
// lastSlot (the box's right edge), so a narrow box cuts the code short.
struct Placement
{
    int64_t baseline = 0;
    int64_t firstSlot = 0;
    int64_t lastSlot = 0;
};

// Places the bars by the alignments (horizontal 0 left, 1 right, 2 centre;
// vertical 0 top, 1 middle, 2 bottom); another value puts the code at the
// box's top or left edge.
Placement place(int32_t left, int32_t top, int32_t width, int32_t height, int alignHorizontal,
                int alignVertical, int symbolCount);

} // namespace postnet

// The symbols of a text's digits ("1" a full bar, "." a half bar): the frame
// bar, five symbols per digit, five for the check digit, the frame bar. Any
// character that is not a digit 0 to 9 is passed over; a text without a digit
// gives an empty text, as does an empty one.
QString EncodePostnet(const QString& text);

} // namespace vulbl
