#pragma once

#include "addressbook/common/listingmodel.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

class QComboBox;
class QListView;
class QWidget;

namespace pendrel {

// The listing side of an address-book window that both editions share: the
// listing's view, the letter buttons beside it and the type filter above it.
// Each window keeps its own handlers; these pieces call them.

// What a window does on its listing's events.
struct ListingHandlers
{
    // True while the window moves the current line itself: no click then.
    std::function<bool()> quiet;
    std::function<void()> click;
    std::function<void()> doubleClick;
    // A key released on the listing.
    std::function<void(int key, Qt::KeyboardModifiers shift)> keyUp;
};

// A listing's view and the model of its lines.
struct ListingControls
{
    QListView* view = nullptr;
    ListingModel* model = nullptr;
};

// Makes a listing in `parent`: lines of one height, several of them
// selectable, none edited in place, its events handed to `handlers`. The
// caller names and places it.
ListingControls createListingView(QWidget* parent, ListingHandlers handlers);

// Makes a window's lstAddressBook and its listing model, wired to the
// window's listing handlers, which both editions name alike
// (lstAddressBook_Click, lstAddressBook_DblClick, lstAddressBook_KeyUp).
// `settingInCode` is the window's flag, raised while it moves the current
// line itself: no click then.
template <class Window>
void createListing(QWidget* parent, Window* window, const bool& settingInCode)
{
    const ListingControls made = createListingView(
        parent, {[&settingInCode] { return settingInCode; },
                 [window] { window->lstAddressBook_Click(); },
                 [window] { window->lstAddressBook_DblClick(); },
                 [window](int key, Qt::KeyboardModifiers shift) {
                     window->lstAddressBook_KeyUp(key, shift);
                 }});
    window->lstAddressBook = made.view;
    window->listing = made.model;
}

// The current line of a listing, or -1.
int currentListingRow(const QListView* view);
// The rows of the selected lines, in listing order.
QList<int> selectedListingRows(const QListView* view);

// Where the letter buttons stand when they are made, in twips: A to M in
// the left column and N to Z in the right one, each `pitch` below the one
// above, the first at `top`, every button `size` square.
struct LetterColumns
{
    int left = 0;
    int right = 0;
    int top = 0;
    int pitch = 0;
    int size = 0;
};

// Makes the 26 letter buttons "cmdAtoZ(0)" to "cmdAtoZ(25)" in `parent`,
// handing each to `name` as it is made; a click runs `click` with the
// button's index.
void createLetterButtons(QWidget* parent, const LetterColumns& at,
                         const std::function<void(QWidget*, const QString&)>& name,
                         const std::function<void(int)>& click);

// The letter buttons' jump (SelectFirstRecordMatch of the window's module):
// clears the selection with `clearing` raised, then brings the first line
// at or after the letter to the top and makes it the window's choice
// through `selectListing`, and gives the listing the focus.
void selectFirstRecordMatch(QStringView module, QListView* view, const ListingModel& model,
                            QChar letter, bool& clearing,
                            const std::function<void(int32_t row)>& selectListing);

// Fills the type filter ("All Address Types" with the value `allTypes`, the
// address types, "* Edit Address Types") and the household's type combo
// (the address types, "Multiple Types", "* Edit Address Types"), neither
// with a current entry and without their change handling. Unless
// `filterChosen` is set, a stored filter choice (option 517) of all types is
// then chosen through the filter's change handling; any other stored choice
// sets `filterChosen` instead and is left to the window.
void fillTypeCombos(QComboBox* showTypes, QComboBox* types, int32_t allTypes,
                    bool& filterChosen);

} // namespace pendrel
