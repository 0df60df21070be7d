// Lists, combo boxes, list views, containers and the growing arrays.

#include "foundation/helpers/growingarrays.h"
#include "foundation/helpers/listhelpers.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;

TEST(ListHelpers, SetListIndexSelectsWithoutRaisingAClick)
{
    QComboBox box;
    box.addItems({u"Home"_s, u"Work"_s, u"Other"_s});
    // The spies are attached after addItems, because filling an empty combo box selects its first
    // entry and emits change signals of its own.
    QSignalSpy activated(&box, &QComboBox::activated);
    QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
    QSignalSpy textChanged(&box, &QComboBox::currentTextChanged);

    // The order makes each call a real change of selection. An index past the end, such as 7 with
    // three entries, clears the selection just as -1 does, and without a message.
    const struct { int index; int current; } cases[] = {{2, 2}, {0, 0}, {-1, -1}, {1, 1}, {7, -1}};
    for (const auto& c : cases) {
        SetListIndex(&box, c.index);
        EXPECT_EQ(box.currentIndex(), c.current) << c.index;
    }
    // Counts cannot be negative, so a sum of zero means that none of the three signals was
    // emitted. A plain setCurrentIndex would have emitted the last two.
    EXPECT_EQ(activated.count() + changed.count() + textChanged.count(), 0);
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

TEST(ListHelpers, ToolTipFollowsTheEntryUnderTheMouse)
{
    QWidget parent;
    auto* list = new QListWidget(&parent);
    list->addItems({u"Alpha"_s, u"Beta"_s, u"Gamma"_s});
    list->resize(200, 400);
    parent.resize(220, 420);
    parent.show();

    // LBToolTip takes the mouse position in twips, 1440 to the inch, so the row height is
    // converted from pixels and rounded. A row of 20 pixels at 96 dpi gives 20 * 1440 / 96 = 300
    // twips.
    const int rowTwips = int(list->visualItemRect(list->item(0)).height() * 1440.0
                             / parent.logicalDpiY() + 0.5);
    ASSERT_GT(rowTwips, 0);
    // Positions are multiples of the row height: 1.5 rows lies in the second entry, 2.2 in the
    // third. Each move lands on a different entry from the one before, so the tip has to change
    // every time.
    const struct {
        double y;
        const char* tip;
    } moves[] = {
        {rowTwips * 1.5, "Beta"},
        {rowTwips * 0.5, "Alpha"},
        {rowTwips * 2.2, "Gamma"},
        {rowTwips * 6.0, ""},       // below the last entry
        {rowTwips * 0.2, "Alpha"},
    };
    for (const auto& m : moves) {
        LBToolTip(list, float(m.y));
        EXPECT_EQ(list->toolTip(), QString::fromLatin1(m.tip)) << m.y;
    }
    // Moving within the entry does not set the tip again.
    list->setToolTip(u"kept"_s);
    // 0.8 rows is still Alpha, where the last move at 0.2 rows ended, so the text set by hand has
    // to survive.
    LBToolTip(list, float(rowTwips * 0.8));
    EXPECT_EQ(list->toolTip(), u"kept"_s);
}

// One hundred rows in a view 300 pixels high, so most of them lie off the page and scrolling has
// something to do.
class ListViewPaging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setColumnCount(2);
        view.setHeaderLabels({u"Name"_s, u"City"_s});
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        // Scrolling by whole rows keeps the first visible item exact; by pixels, the top row could
        // be cut off partway.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        for (int i = 1; i <= 100; ++i)
            new QTreeWidgetItem(&view, {QStringLiteral("Name %1").arg(i), u"Boston"_s});
        view.resize(300, 300);
        view.show();
        // The layout has to be finished before rows on the page are counted.
        QCoreApplication::processEvents();
    }

    QTreeWidget view;
};

// ListView_SetTopIndex counts items from 1 and returns the resulting top item, also from 1, while
// ListView_GetTopIndex counts from 0. Asking for 40 therefore returns 40 but reads back as 39.
TEST_F(ListViewPaging, SetTopIndexScrollsOnlyWhenNeeded)
{
    const int page = ListView_GetVisibleCount(&view);
    ASSERT_GT(page, 2);
    EXPECT_EQ(ListView_GetTopIndex(&view), 0);

    // On the visible page: no scrolling.
    EXPECT_EQ(ListView_SetTopIndex(&view, page), 1);
    // Below the page: it becomes the first visible item.
    EXPECT_EQ(ListView_SetTopIndex(&view, 40), 40);
    EXPECT_EQ(ListView_GetTopIndex(&view), 39);
    // Above the page.
    EXPECT_EQ(ListView_SetTopIndex(&view, 10), 10);
    // Near the end: the list shows its last page.
    EXPECT_EQ(ListView_SetTopIndex(&view, 99), 100 - page + 1);
    EXPECT_EQ(ListView_GetVisibleCount(&view), page);
}

TEST_F(ListViewPaging, AutosizeFitsHeaderAndContents)
{
    view.topLevelItem(3)->setText(1, u"A much longer city name than the header"_s);
    // Both columns are squeezed first, so the widths checked below can only come from the
    // autosizing.
    view.header()->resizeSection(0, 5);
    view.header()->resizeSection(1, 5);
    lvAutosizeControl(&view);
    const QFontMetrics metrics(view.font());
    EXPECT_GE(view.columnWidth(0), metrics.horizontalAdvance(u"Name 100"_s));
    EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance(u"A much longer city name than the header"_s));
}

// Lists and tables are sized as the views size themselves, but a long value
// is measured on its beginning only.
TEST(ListHelpers, ColumnsAreSizedFromABoundedSampleOfTheirValues)
{
    // One million characters, far more than should be measured to size a column.
    const QString longValue = QString(u"word "_s).repeated(200000);
    const QString start = longValue.first(256);
    // Each column tests a different source of width: the first its values, the second its header,
    // the third the long value in the middle row.
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({u"Name"_s, u"A rather long header"_s, u"Notes"_s});
    const QStringList values[] = {{u"Ann"_s, u"x"_s, u"first line\nsecond, longer line"_s},
                                  {u"Bo Lee-Andersson"_s, u"y"_s, longValue},
                                  {u"Cy"_s, u"z"_s, u"short"_s}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            model.setItem(row, column, new QStandardItem(values[row].at(column)));

    QTreeView tree;
    tree.setRootIsDecorated(true);
    QTableView table;
    // The casts give the braced list one common element type. Both views share the model, which
    // neither of them owns.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&tree),
                                    static_cast<QAbstractItemView*>(&table)}) {
        SCOPED_TRACE(view->metaObject()->className());
        view->setModel(&model);
        view->resize(400, 300);
        view->show();
        QHeaderView* header = view == &tree ? tree.header() : table.horizontalHeader();
        // Short values: as the view's own sizing.
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(sampledColumnWidth(view, column),
                      std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column)))
                << column;
        // A long value: its first 256 characters.
        if (view == &tree)
            lvAutosizeControl(&tree);
        else
            sizeColumnsToSample(view);
        const int advance = view->fontMetrics().horizontalAdvance(start);
        EXPECT_GE(header->sectionSize(2), advance);
        // The 40 pixels leave room for cell margins. Measuring the whole value would exceed this
        // bound many times over.
        EXPECT_LE(header->sectionSize(2), advance + 40);
        EXPECT_GE(header->sectionSize(1), view->fontMetrics().horizontalAdvance(u"A rather long header"_s));
    }
}

TEST(ListHelpers, EnableContainerSwitchesTheFrameAndItsControls)
{
    QWidget form;
    auto* frame = new QGroupBox(&form);
    frame->setObjectName(u"fraLabel"_s);
    auto* inside = new QLineEdit(frame);
    auto* other = new QGroupBox(&form);
    // Differs from the other frame's name in case alone, and must stay enabled: the name is
    // matched with case.
    other->setObjectName(u"FRALABEL"_s);
    auto* outside = new QLineEdit(other);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(inside);

    EnableContainer(&form, u"fraLabel"_s, false);
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_FALSE(inside->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(outside->isEnabled());
    EnableContainer(&form, u"fraLabel"_s, true);
    EXPECT_TRUE(inside->isEnabled());
    // An unknown name and a null form are both ignored, so the field keeps the state set just
    // before.
    EnableContainer(&form, u"missing"_s, false);
    EnableContainer(nullptr, u"fraLabel"_s, false);
    EXPECT_TRUE(inside->isEnabled());

    inside->setToolTip(u"Type the label"_s);
    ClearToolTips(&form);
    // ClearToolTips is expected to leave the controls' tips as they are.
    EXPECT_EQ(inside->toolTip(), u"Type the label"_s);
}

// "needed" is an index, not a size: 1001 entries cover indexes 0 to 1000, so 1000 changes nothing
// while 1001 grows the array to 2001. For 2500 it takes two steps, 1001 + 2 * 1000 = 3001. An
// empty array stays empty for index 0, and a negative index changes nothing.
TEST(GrowingArrays, GrowByWholeStepsOfAThousand)
{
    const struct {
        int before;  // entries; 0 for an array never dimensioned
        int needed;
        int after;
    } cases[] = {
        {0, 1, 1001}, {0, 0, 0}, {1001, 1000, 1001}, {1001, 1001, 2001}, {2001, 1500, 2001},
        {1001, 2500, 3001},  // further beyond: as many steps as the index needs
        {1001, -5, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << " -> " << c.needed);
        QList<int32_t> numbers(c.before);
        // The last old entry is marked, because growing must keep the contents right up to the old
        // end.
        if (c.before > 0)
            numbers[c.before - 1] = 42;
        CheckSizeLong(numbers, c.needed);
        EXPECT_EQ(numbers.size(), c.after);
        if (c.before > 0) {
            EXPECT_EQ(numbers[c.before - 1], 42);
        }

        QStringList texts(c.before);
        if (c.before > 0)
            texts[c.before - 1] = u"kept"_s;
        CheckSizeString(texts, c.needed);
        EXPECT_EQ(texts.size(), c.after);
        if (c.before > 0) {
            EXPECT_EQ(texts[c.before - 1], u"kept"_s);
        }
    }
}

} // namespace
} // namespace pendrel
