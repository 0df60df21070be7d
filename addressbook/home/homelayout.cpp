/*
 * Works out the letter-button column and the window's opening place in plain integers, rounding at
 * each step so that later values build on whole numbers.
 */
#include "addressbook/home/homelayout.h"

#include "platform/runtime/numbers.h"

#include <algorithm>

namespace pendrel {

namespace {

int nearest(double value)
{
    return int(roundHalfEven(value));
}

} // namespace

LetterButtonLayout letterButtonLayout(int listTop, int listHeight)
{
    LetterButtonLayout layout;
    // A listing 2730 high gives 2730 / 13 - 10 = 200, so the tops lie 210 apart.
    layout.height = nearest(nearest(listHeight) / 13.0 - 10);
    int top = listTop;
    for (int i = 0; i < 13; ++i) {
        layout.tops.append(top);
        top += layout.height + 10;
    }
    return layout;
}

WindowPlacement homeWindowPlacement(int clientWidth, int clientHeight,
                                    const std::function<double(int32_t, int32_t)>& option)
{
    WindowPlacement placement;
    // A client width of 10000 gives a default width of 9000 and a default left of 500, each used
    // only where option supplies nothing else.
    const int width = nearest(0.9 * clientWidth);
    const int height = nearest(0.9 * clientHeight);
    const int top = nearest((clientHeight - height) / 2.0);
    const int left = nearest((clientWidth - width) / 2.0);
    placement.top = std::max(nearest(option(700, top)), 0);
    placement.left = std::max(nearest(option(701, left)), 0);
    placement.width = nearest(option(702, width));
    placement.height = nearest(option(703, height));
    placement.state = nearest(option(710, 0));
    if (placement.state == 1)
        placement.state = 0;
    return placement;
}

} // namespace pendrel
