/*
 * Builds the parts of an address-book window around its listing and routes their events to
 * functions the window supplies. A change of the listing's current line becomes a click unless the
 * window says it is moving the line itself. A letter button only reports its index; the jump is a
 * separate call, which raises a flag owned by the window while it clears the selection. The type
 * combos are filled with their signals blocked, and only the choice of all types is let through to
 * the filter's change handling.
 */
#include "addressbook/common/listingview.h"

#include "foundation/errors/steps.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/options.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Hands the key releases of a listing to its window's handler.
class ListingKeys : public QObject
{
public:
    ListingKeys(QListView* view, std::function<void(int, Qt::KeyboardModifiers)> keyUp)
        : QObject(view), mKeyUp(std::move(keyUp))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && mKeyUp) {
            auto* key = static_cast<QKeyEvent*>(event);
            mKeyUp(key->key(), key->modifiers());
        }
        // The event is passed on after the handler has seen it, so the view still acts on the key
        // itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int, Qt::KeyboardModifiers)> mKeyUp;
};

} // namespace

ListingControls createListingView(QWidget* parent, ListingHandlers handlers)
{
    ListingControls listing;
    listing.view = new QListView(parent);
    // The view is the parent of the model and of the key filter, so both are deleted with it and
    // the returned pointers own nothing.
    listing.model = new ListingModel(listing.view);
    QListView* view = listing.view;
    view->setModel(listing.model);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    new ListingKeys(view, std::move(handlers.keyUp));
    // This must come after setModel, which gives the view the selection model for these lines. The
    // signal also follows the keyboard, and a click on the line that is already current raises
    // none. Unlike keyUp, quiet and click are called without a test for being empty.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [quiet = std::move(handlers.quiet), click = std::move(handlers.click)] {
                         if (!quiet())
                             click();
                     });
    QObject::connect(view, &QListView::doubleClicked, view,
                     [doubleClick = std::move(handlers.doubleClick)] { doubleClick(); });
    return listing;
}

int currentListingRow(const QListView* view)
{
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> selectedListingRows(const QListView* view)
{
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Qt promises no order for the selected indexes; rows 7 and 2 must come out as 2, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void createLetterButtons(QWidget* parent, const LetterColumns& at,
                         const std::function<void(QWidget*, const QString&)>& name,
                         const std::function<void(int)>& click)
{
    for (int i = 0; i < 26; ++i) {
        auto* button = new QPushButton(QString(QChar(u'A' + i)), parent);
        name(button, u"cmdAtoZ(%1)"_s.arg(i));
        button->setAutoDefault(false);
        // Button 15, the P, goes in the right column two pitches below the top, since 15 % 13 is
        // 2.
        setGeometryTwips(button, i < 13 ? at.left : at.right, at.top + (i % 13) * at.pitch,
                         at.size, at.size);
        QObject::connect(button, &QPushButton::clicked, button, [click, i] { click(i); });
    }
}

void selectFirstRecordMatch(QStringView module, QListView* view, const ListingModel& model,
                            QChar letter, bool& clearing,
                            const std::function<void(int32_t)>& selectListing)
{
    runProcedure(u"SelectFirstRecordMatch", module, [&](Steps& step) {
        step(10, [&] {
            clearing = true;
            view->clearSelection();
            // Pending events run while the flag is still up, so handlers that test it see it
            // raised.
            DoEvents();
            clearing = false;
        });
        step(20, [&] {
            const int row = letterJumpRow(model, letter);
            if (row < 0)
                return;
            view->scrollTo(model.index(row), QAbstractItemView::PositionAtTop);
            selectListing(row);
            view->setFocus();
        });
    });
    // Lowers the flag also when the first step is left before its own reset.
    clearing = false;
}

void fillTypeCombos(QComboBox* showTypes, QComboBox* types, int32_t allTypes, bool& filterChosen)
{
    {
        const QSignalBlocker blockFilter(showTypes);
        const QSignalBlocker blockTypes(types);
        showTypes->clear();
        types->clear();
    }
    const int32_t shown = int32_t(GetNOption(517, allTypes));
    {
        const QSignalBlocker block(showTypes);
        showTypes->addItem(u"All Address Types"_s, allTypes);
        LoadRoofTypes(showTypes, true, false);
        showTypes->addItem(u"* Edit Address Types"_s, -2);
        // Adding to an empty combo makes its first entry current. Going back to -1 makes the later
        // choice of entry 0 a real change, which emits its signal because the blocker has gone by
        // then.
        showTypes->setCurrentIndex(-1);
    }
    DoEvents();
    if (!filterChosen) {
        // Entry 0 holds allTypes, so this asks whether the stored choice is all types.
        if (showTypes->itemData(0).toInt() == shown)
            showTypes->setCurrentIndex(0);
        else
            filterChosen = true;
    }
    const QSignalBlocker block(types);
    LoadRoofTypes(types, true, false);
    types->addItem(u"Multiple Types"_s, 0);
    types->addItem(u"* Edit Address Types"_s, -2);
    types->setCurrentIndex(-1);
}

} // namespace pendrel
