#pragma once

#include <QList>

#include <cstdint>
#include <functional>

namespace pendrel {

// The places of the Home address book's frame, in twips, without a screen.

// The letter buttons beside a listing: every button `height` high, each
// column's buttons at `tops` (13 entries), the first at the listing's top.
struct LetterButtonLayout
{
    int height = 0;
    QList<int> tops;
};
LetterButtonLayout letterButtonLayout(int listTop, int listHeight);

// Where the window opens: options 700 (top), 701 (left), 702 (width), 703
// (height) and 710 (state), each defaulting to a window of 90 % of the main
// window's client area centred in it; negative places become 0 and a stored
// minimised state opens normal.
struct WindowPlacement
{
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int state = 0;
};
WindowPlacement homeWindowPlacement(int clientWidth, int clientHeight,
                                    const std::function<double(int32_t, int32_t)>& option);

} // namespace pendrel
