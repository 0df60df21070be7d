// What both address-book windows share: the sorted listing model, the letter
// jump, typing in the listing, the count caption, the smallest size and bounds of the deferred
// resize, the refused close, the debug key and the named controls' texts.

#include "addressbook/common/listingmodel.h"
#include "addressbook/common/listingview.h"
#include "addressbook/common/windowcontrols.h"
#include "addressbook/common/windowframe.h"
#include "platform/dao/textcompare.h"
#include "tests/support/printers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

void fill(ListingModel& model, const QStringList& texts)
{
    QList<ListingEntry> entries;
    for (int i = 0; i < texts.size(); ++i)
        entries.append({texts.at(i), i + 1});
    model.setEntries(entries);
}

TEST(ListingModel, SortsWholeLinesIgnoringCaseAndKeepsKeys)
{
    ListingModel model;
    model.setEntries({{u"smith, Ann"_s, 1}, {u"...Zed"_s, 2}, {u"Adams"_s, 3},
                      {u"Émile"_s, 4}, {u"Baker"_s, 5}, {u"Emile"_s, 6}});
    QStringList texts;
    for (int row = 0; row < model.count(); ++row)
        texts.append(model.data(model.index(row)).toString());
    EXPECT_EQ(texts, (QStringList{u"...Zed"_s, u"Adams"_s, u"Baker"_s, u"Emile"_s, u"Émile"_s,
                                  u"smith, Ann"_s}));
    EXPECT_EQ(model.data(model.index(5), ListingModel::RoofNumberRole).toInt(), 1);
    EXPECT_EQ(model.rowOfRoof(3), 1);
    EXPECT_EQ(model.rowOfRoof(99), -1);
}

// Lines with and without accents, in several scripts and cases, sort as the
// text comparison orders them; equal lines keep the order they came in.
TEST(ListingModel, SortAgreesWithTheTextComparisonOnEveryScript)
{
    const QStringList words{u"émile"_s, u"Emile"_s, u"EMILE"_s,  u"Émile"_s,  u"Zoë"_s,
                            u"zoe"_s,   u"Øst"_s,   u"Ost"_s,    u"straße"_s, u"STRASSE"_s,
                            u"Ärger"_s, u"arger"_s, u"Ängel"_s,  u"Ωmega"_s,  u"ωmega"_s,
                            u"Борис"_s, u"борис"_s, u"東京"_s,   u"e\u0301mile"_s, u""_s,
                            u"Łódź"_s,  u"Lodz"_s,  u"Smith"_s,  u"Smith Jr"_s, u"smith"_s};
    QList<ListingEntry> scattered;
    for (int i = 0; i < 400; ++i)
        scattered.append({words.at((i * 7) % words.size()) + (i % 3 ? u""_s : u"...x"_s), i});
    auto expectInOrder = [](const ListingModel& model, const char* what) {
        for (int row = 1; row < model.count(); ++row) {
            const ListingEntry& before = model.entry(row - 1);
            const ListingEntry& after = model.entry(row);
            const int order = dao::compareText(before.text, after.text);
            EXPECT_LE(order, 0) << what << ": " << qPrintable(before.text) << " / "
                                << qPrintable(after.text);
            if (order == 0) {
                EXPECT_LT(before.roofNumber, after.roofNumber) << what << ": "
                                                               << qPrintable(after.text);
            }
        }
    };
    ListingModel model;
    model.setEntries(scattered);
    ASSERT_EQ(model.count(), scattered.size());
    expectInOrder(model, "scattered");

    // Lines that come nearly in order (read along an index), with neighbours
    // swapped here and there, and lines in reverse order.
    QList<ListingEntry> nearly;
    for (int row = 0; row < model.count(); ++row)
        nearly.append(model.entry(row));
    for (qsizetype i = 0; i + 1 < nearly.size(); i += 9)
        std::swap(nearly[i], nearly[i + 1]);
    // Numbered in the order given, so that equal lines show it was kept.
    auto numbered = [](QList<ListingEntry> entries) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            entries[i].roofNumber = int32_t(i);
        return entries;
    };
    model.setEntries(numbered(nearly));
    expectInOrder(model, "nearly in order");
    std::reverse(nearly.begin(), nearly.end());
    model.setEntries(numbered(nearly));
    expectInOrder(model, "reversed");
}

// The lines of a listing, each with its key.
QStringList keyedLines(const ListingModel& model)
{
    QStringList lines;
    for (int row = 0; row < model.count(); ++row)
        lines.append(model.entry(row).text + u'#' + QString::number(model.entry(row).roofNumber));
    return lines;
}

// Lines put in place of a household's old ones stand where a fresh fill of
// the same lines puts them: a line that moves up or down or stays, a new
// first or last line, a line that goes, equal names in every case and
// accent, several households at once. Equal lines go by their keys
// whatever order the database gave them in.
TEST(ListingModel, LinesPutInPlaceStandWhereAFreshFillPutsThem)
{
    const QList<ListingEntry> listed{
        {u"Young"_s, 7},     {u"Adams"_s, 1},       {u"baker"_s, 3},   {u"Baker"_s, 2},
        {u"Émile"_s, 4},     {u"Emile"_s, 5},       {u"Smith, Ann"_s, 6}, {u"Zed"_s, 8},
        {u"...Boston"_s, 9}, {u"Łódź"_s, 11},       {u"Lodz"_s, 12},   {u"Straße"_s, 13},
        {u"Strasse"_s, 14},  {u"Boston...Smith"_s, 15}};
    struct Case
    {
        const char* what;
        QList<int32_t> keys;
        QList<ListingEntry> lines;
    };
    const Case cases[] = {
        {"moves up", {8}, {{u"Aaron"_s, 8}}},
        {"moves down", {1}, {{u"Zz"_s, 1}}},
        {"stays", {6}, {{u"Smith, Anne"_s, 6}}},
        {"new first", {20}, {{u""_s, 20}}},
        {"new last", {21}, {{u"Zzz"_s, 21}}},
        {"goes", {3}, {}},
        {"goes, the first line", {9}, {}},
        {"gone already", {99}, {}},
        {"equal to lines of larger keys", {1}, {{u"BAKER"_s, 1}}},
        {"equal to lines of smaller keys", {20}, {{u"baker"_s, 20}}},
        {"equal but for its accent", {7}, {{u"émile"_s, 7}}},
        {"equal as ß and ss", {6}, {{u"STRASSE"_s, 6}}},
        {"equal as Ł and L", {15}, {{u"łódź"_s, 15}}},
        {"equal to itself", {2}, {{u"BAKER"_s, 2}}},
        {"several at once", {1, 7, 30}, {{u"Zorro"_s, 1}, {u"Adams"_s, 30}}},
        {"a household of two lines", {4}, {{u"Émile"_s, 4}, {u"...Émile"_s, 4}}},
    };
    // A listing of plain letters alone is sorted another way: the same cases
    // on it.
    QList<ListingEntry> plain;
    for (const ListingEntry& entry : listed)
        if (std::all_of(entry.text.cbegin(), entry.text.cend(),
                        [](QChar c) { return c.unicode() < 0x80; }))
            plain.append(entry);
    for (const QList<ListingEntry>& before : {listed, plain}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (before.size() == plain.size() ? ", plain" : ""));
            ListingModel model;
            model.setEntries(before);
            model.replaceLines(c.keys, c.lines);

            QList<ListingEntry> expected;
            for (const ListingEntry& entry : before)
                if (!c.keys.contains(entry.roofNumber))
                    expected.append(entry);
            // The new lines given first, so that the order they come in shows.
            expected = c.lines + expected;
            ListingModel fresh;
            fresh.setEntries(expected);
            EXPECT_EQ(keyedLines(model), keyedLines(fresh));
        }
    }
}

// A line that moves takes its selection and the current mark with it, and
// the lines selected around it stay selected.
TEST(ListingModel, AMovedLineKeepsItsSelection)
{
    ListingModel model;
    model.setEntries({{u"Adams"_s, 1}, {u"Baker"_s, 2}, {u"Carter"_s, 3}, {u"Dixon"_s, 4}});
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(0), QItemSelectionModel::Select);
    selection.select(model.index(2), QItemSelectionModel::Select);

    model.replaceLines({1}, {{u"Evans"_s, 1}});
    EXPECT_EQ(keyedLines(model),
              (QStringList{u"Baker#2"_s, u"Carter#3"_s, u"Dixon#4"_s, u"Evans#1"_s}));
    EXPECT_EQ(selection.currentIndex().row(), 3);
    QList<int> selected;
    for (const QModelIndex& index : selection.selectedIndexes())
        selected.append(index.row());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<int>{1, 3}));
}

TEST(LetterJump, FindsFirstLineAtOrAfterTheLetter)
{
    struct Case
    {
        QStringList lines;
        QChar letter;
        int row;
    };
    const Case cases[] = {
        // lower case counts as its capital; digits, full stops and symbols
        // lie before every letter
        {{u"1st Street"_s, u"...Smith"_s, u"&Co"_s, u"adams"_s, u"miller"_s, u"Nolan"_s}, u'M', 4},
        {{u"Adams"_s, u"Nolan"_s}, u'M', 1},
        {{u"Adams"_s, u"Baker"_s}, u'M', 1},       // none: the last line
        {{u"...Zed"_s, u"9 Elm"_s}, u'A', 1},        // none: the last line
        {{u"Adams"_s}, u'A', 0},
        {{}, u'M', -1},
    };
    for (const Case& c : cases) {
        ListingModel model;
        fill(model, c.lines);
        EXPECT_EQ(letterJumpRow(model, c.letter), c.row) << c.lines.join(u'|').toStdString();
    }
}

// Typing in the listing goes to the next line that begins with what was
// typed, as the listing orders them: "c" finds "Çakır" as it finds
// "Charlie", and "l" finds "Łukasz".
TEST(TypeAhead, FindsLinesInTheListingsOwnOrder)
{
    struct Case
    {
        QStringList lines;
        int current;      // -1: none
        QString typed;
        int row;          // where the current line is then
    };
    const QStringList c{u"Bravo"_s, u"Çakır"_s, u"Charlie"_s, u"Delta"_s};
    const QStringList l{u"Kent"_s, u"Łukasz"_s, u"Lutz"_s, u"Marek"_s};
    const Case cases[] = {
        {c, 0, u"c"_s, 1},
        {c, 1, u"c"_s, 2},                  // the next one of that letter
        {c, 2, u"c"_s, 1},                  // round to the first again
        {c, 0, u"C"_s, 1},
        {c, 0, u"ç"_s, 1},
        {c, 0, u"ca"_s, 1},
        {c, 0, u"ch"_s, 2},
        {c, 3, u"x"_s, 3},                  // none: the line stays
        {l, -1, u"l"_s, 1},
        {l, 0, u"lu"_s, 1},
        {l, 1, u"l"_s, 2},
        {{u"Smith"_s, u"Strasser"_s, u"Straße"_s}, 0, u"strass"_s, 1},   // ß as "ss"
        {{u"Ames"_s, u"E\u0301mile"_s, u"Emma"_s}, 0, u"em"_s, 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE((t.lines.join(u'|') + u" from "_s + QString::number(t.current) + u" typing "_s
                      + t.typed).toStdString());
        QWidget parent;
        const ListingControls listing = createListingView(&parent, {[] { return false; }, [] {}, [] {}, {}});
        fill(*listing.model, t.lines);
        if (t.current >= 0)
            listing.view->setCurrentIndex(listing.model->index(t.current));
        // Key by key, as a keyboard of the user's language sends them.
        for (const QChar ch : t.typed)
            QTest::sendKeyEvent(QTest::Click, listing.view, Qt::Key(ch.toUpper().unicode()),
                                QString(ch), Qt::NoModifier);
        EXPECT_EQ(currentListingRow(listing.view), t.row);
    }
}

TEST(CountCaption, OneSeveralNone)
{
    EXPECT_EQ(listingsCountCaption(1), u"1 Total Listing"_s);
    EXPECT_EQ(listingsCountCaption(2), u"2 Total Listings"_s);
    EXPECT_EQ(listingsCountCaption(0), u"0 Total Listings"_s);
    EXPECT_EQ(listingsCountCaption(100000), u"100000 Total Listings"_s);
}

TEST(DeferredResize, KeepsSmallestSizeAndMainWindowBounds)
{
    struct Case
    {
        QRect window;
        bool startup;
        QRect expected;
    };
    const QSize client(1000, 700);
    const Case cases[] = {
        {{10, 20, 300, 200}, false, {10, 20, 500, 400}},
        {{10, 20, 600, 450}, false, {10, 20, 600, 450}},
        {{50, 20, 1200, 450}, false, {0, 20, 1000, 450}},
        {{50, 60, 600, 900}, false, {50, 0, 600, 700}},
        {{50, 60, 1200, 900}, true, {50, 60, 1200, 900}},   // no bounds during start-up
        {{50, 60, 100, 100}, true, {50, 60, 500, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(constrainedGeometry(c.window, client, c.startup), c.expected);
}

TEST(WindowFrame, OnlyTheControlMenuCloseIsRefused)
{
    EXPECT_TRUE(refusesUnload(UnloadMode::ControlMenu));
    for (UnloadMode mode : {UnloadMode::Code, UnloadMode::AppWindows, UnloadMode::TaskManager,
                            UnloadMode::MdiParent, UnloadMode::OwnerForm})
        EXPECT_FALSE(refusesUnload(mode));
}

TEST(WindowFrame, DebugKeyIsZWithAltAlone)
{
    EXPECT_TRUE(isDebugWindowKey(Qt::Key_Z, Qt::AltModifier));
    EXPECT_FALSE(isDebugWindowKey(Qt::Key_Z, Qt::NoModifier));
    EXPECT_FALSE(isDebugWindowKey(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_FALSE(isDebugWindowKey(Qt::Key_Z, Qt::ShiftModifier));
    EXPECT_FALSE(isDebugWindowKey(Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_FALSE(isDebugWindowKey(Qt::Key_Y, Qt::AltModifier));
}

TEST(ResizeTimer, ARunningTimerIsNotRestartedAndStopsAfterItsPass)
{
    int passes = 0;
    ResizeTimer timer([&] { ++passes; });
    timer.resized();
    EXPECT_TRUE(timer.isActive());
    timer.resized();
    timer.fire();
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(timer.isActive());
}

// A resize while the pass lets events run (the user's drag going on) brings
// another pass, which lays the window out for its last size.
TEST(ResizeTimer, AResizeDuringThePassBringsAnother)
{
    QWidget window;
    QList<QSize> laidOut;
    ResizeTimer* timer = nullptr;
    timer = new ResizeTimer(&window, [&] { timer->resized(); }, [&] {
        if (laidOut.isEmpty())
            window.resize(420, 330);
        laidOut.append(window.size());
    });
    window.show();
    window.resize(400, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return laidOut.size() == 2; }, 10000));
    EXPECT_EQ(laidOut.last(), QSize(420, 330));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 10000));
}

// Every resize of its window runs the window's handler; a child's does not.
TEST(ResizeTimer, AWindowsResizeRunsItsHandler)
{
    QWidget window;
    auto* child = new QWidget(&window);
    int handled = 0;
    int passes = 0;
    auto* timer = new ResizeTimer(&window, [&] { ++handled; }, [&] { ++passes; });
    EXPECT_EQ(timer->objectName(), u"TimerResize"_s);
    window.show();
    handled = 0;
    window.resize(400, 300);
    window.resize(410, 310);
    EXPECT_EQ(handled, 2);
    child->resize(50, 50);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(passes, 0);
}

class TestControls : public NamedControls
{
public:
    using NamedControls::addControl;
    using NamedControls::orderedControls;
};

TEST(NamedControls, FoundByNameInAnyCaseAndKeptInTheirOrder)
{
    QWidget window;
    TestControls controls;
    auto* name = controls.addControl(new QLineEdit(&window), u"txtName"_s);
    auto* add = controls.addControl(new QPushButton(&window), u"cmdAdd(1)"_s);
    EXPECT_EQ(name->objectName(), u"txtName"_s);
    EXPECT_EQ(controls.control(u"TXTNAME"_s), name);
    EXPECT_EQ(controls.control(u"cmdadd(1)"_s), add);
    EXPECT_EQ(controls.control(u"cmdAdd(0)"_s), nullptr);
    EXPECT_EQ(controls.orderedControls(), (QList<QWidget*>{name, add}));
    EXPECT_TRUE(controls.textOf(u"missing"_s).isEmpty());
    controls.setTextOf(u"missing"_s, u"x"_s);   // nothing to write to

    name->setProperty("Locked", true);
    EXPECT_TRUE(NamedControls::isLocked(name));
    EXPECT_FALSE(NamedControls::isLocked(add));
    EXPECT_FALSE(NamedControls::isLocked(nullptr));
}

// What each kind of control shows, and what writing its text does.
TEST(NamedControls, TextsOfEachKindOfControl)
{
    QWidget window;
    QComboBox fixedCombo(&window);
    fixedCombo.addItems({u"Friends"_s, u"Family"_s});
    QComboBox typedCombo(&window);
    typedCombo.setEditable(true);
    QGroupBox frame(u" Individuals "_s, &window);
    struct Case
    {
        const char* what;
        QWidget* control;
        QString written;
        QString shown;
    };
    QLineEdit box(&window);
    QLabel label(&window);
    QPushButton button(&window);
    const Case cases[] = {
        {"box", &box, u"Ann"_s, u"Ann"_s},
        {"label", &label, u"3 Total Listings"_s, u"3 Total Listings"_s},
        {"button", &button, u"&Delete"_s, u"&Delete"_s},
        {"editable combo", &typedCombo, u"Dr."_s, u"Dr."_s},
        {"combo of fixed entries", &fixedCombo, u"Other"_s, u"Friends"_s},
        {"frame", &frame, u"Other"_s, u" Individuals "_s},
    };
    for (const Case& c : cases) {
        setControlText(c.control, c.written);
        EXPECT_EQ(controlText(c.control), c.shown) << c.what;
    }

    // Writing a notes box its own text again leaves its caret where it was.
    QPlainTextEdit notes(&window);
    setControlText(&notes, u"first line\nsecond"_s);
    EXPECT_EQ(controlText(&notes), u"first line\nsecond"_s);
    QTextCursor caret = notes.textCursor();
    caret.setPosition(5);
    notes.setTextCursor(caret);
    setControlText(&notes, u"first line\nsecond"_s);
    EXPECT_EQ(notes.textCursor().position(), 5);
    setControlText(&notes, QString());
    EXPECT_TRUE(controlText(&notes).isEmpty());
}

} // namespace
} // namespace pendrel
