/*
 * Holds the preferences dialog as plain data: a flat list of named controls with place, value and
 * state, and the rules between them. The constructor lays out all the frames of one edition; load
 * then takes the options of one report code, fills its controls and shows its frame alone. A
 * change goes through setValue, which stores it, runs the handler chosen by the control's name and
 * calls onChanged. Control names therefore steer the logic and must keep their form. save writes
 * back the options of the loaded code and the shared footer options, and it must follow load,
 * which sets the code.
 */
#include "reports/preferences/preferencesmodel.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "platform/errors/apperror.h"
#include "platform/forms/typedcaption.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "reports/preferences/datemarks.h"
#include "reports/preferences/reportoptionstore.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Places in twips shared by the frames.
constexpr int kLeft = 120;
constexpr int kListRow = 390;      // a label with its drop-down list
constexpr int kCheckRow = 300;     // a row of check boxes
constexpr int kBoxHeight = 255;
constexpr int kListHeight = 315;
constexpr int kColumnsHeight = 600;
constexpr int kFooterHeight = 600;
constexpr int kFieldRow = 285;     // a row of content-item boxes
constexpr int kButtonsWidth = 3375;
constexpr int kButtonsHeight = 735;

const QString kYearMessage = u"You must enter a numeric year between 1 and 9999"_s;

struct FrameSize
{
    int width;
    int height;
};

// The frames' sizes, by index 1 to 5, in the Home and the Office layout.
constexpr FrameSize kHomeFrames[] = {
    {4815, 3255}, {4815, 3015}, {4815, 3015}, {5775, 5655}, {4815, 3975}};
constexpr FrameSize kOfficeFrames[] = {
    {4815, 3495}, {4815, 3615}, {4815, 2895}, {5295, 6495}, {4815, 3495}};

// Builds the name of a family member, so family "CheckDate" and index 2 give "CheckDate(2)".
// setValue and raiseHandler take such names apart again at the bracket, so the form must not
// change.
QString indexed(const QString& family, int index)
{
    return family + u'(' + QString::number(index) + u')';
}

QString frameName(int index)
{
    return indexed(u"FramePreferences"_s, index);
}

// The box of a footer family on a listing frame: Custom holds box 1, the
// Address, Phone and Detail frames boxes 2 to 4; the page-break family
// numbers Detail 2 and Address 4.
int footerIndex(int frame)
{
    // Frames 1, 2 and 3 give boxes 2, 3 and 4. The date frame's box 5 is named directly where it
    // is built.
    return frame == 4 ? 1 : frame + 1;
}

// Frames 1 to 4 give 4, 3, 2 and 1. Entry 0 only fills the place before frame 1, and there is no
// entry for the date frame, so frame 5 must not be passed.
int alphaBreakIndex(int frame)
{
    static const int indexes[] = {0, 4, 3, 2, 1};
    return indexes[frame];
}

// Whether an option, taken as the nearest whole number, is 1.
bool roundsToOne(double option)
{
    // Halves go to the even number: 1.4 counts as 1, while 0.5 becomes 0 and 1.5 becomes 2.
    return roundHalfEven(option) == 1;
}

// A list position from an option: the nearest whole number; a value that
// names no item of the list (never stored, or out of range in an old or
// damaged file) chooses the first item.
int listPosition(double option, int count)
{
    const double position = roundHalfEven(option);
    // Written as a negated range test so that a value that is not a number, for which every
    // comparison is false, also ends at item 0. With a count of 3, 2.5 rounds to 2 and is kept,
    // while 3 gives 0.
    if (!(position >= 0 && position < count))
        return 0;
    return int(position);
}

// The whole number of an option for a comparison, out-of-range values kept
// apart from every valid one.
int32_t wholeNumber(double option)
{
    const double whole = roundHalfEven(option);
    // The bounds keep the cast below within int32_t, and the negation again catches a value that
    // is not a number.
    if (!(whole >= -1e9 && whole <= 1e9))
        return INT32_MIN;
    return int32_t(whole);
}

const QStringList kSizes = {u"Standard (8.5 x 11)"_s, u"Planner (5.5 x 8.5)"_s,
                            u"Portable (3.75 x 6.75)"_s};
const QStringList kNameOrders = {u"Last, First"_s, u"First, Last"_s};
const QStringList kMonths = {u"All Months"_s, u"January"_s,   u"February"_s, u"March"_s,
                             u"April"_s,      u"May"_s,       u"June"_s,     u"July"_s,
                             u"August"_s,     u"September"_s, u"October"_s,  u"November"_s,
                             u"December"_s};

// One check box of the custom report. The item is both the index of its Checkitem box and the
// number of the option it is loaded from and saved to.
struct Field
{
    int item;
    const char16_t* caption;
};

// The content-item boxes of the custom report by inner frame and column.
const QList<QList<Field>> kHomeListing = {
    {{13, u"Name"}, {14, u"Address"}, {27, u"Country"}},
    {{15, u"Phone"}, {16, u"Cell"}, {17, u"Fax"}},
    {{18, u"Email"}, {19, u"Important Date"}, {20, u"Notes"}},
};
// The outer list holds the columns from left to right, the inner ones the boxes from top to
// bottom. A box added to any of these tables also needs its number in customItemNumbers, or it is
// neither loaded nor saved.
const QList<QList<Field>> kHomeIndividual = {
    {{21, u"Name"}, {37, u"Work"}},
    {{23, u"Work Phone"}, {24, u"Birthday"}},
    {{25, u"Email"}, {26, u"Notes"}},
};
const QList<QList<Field>> kOfficeMain = {
    {{13, u"Name"}, {34, u"Title"}, {28, u"Job Title"}, {35, u"Company"}, {14, u"Address"},
     {27, u"Country"}, {15, u"Home"}, {16, u"Cell"}},
    {{17, u"Fax"}, {22, u"Work"}, {31, u"Pager"}, {33, u"Other Phone"}, {19, u"Anniversary"},
     {42, u"Birthday"}, {18, u"Email"}, {32, u"Website"}},
    {{83, u"Custom Field 1"}, {84, u"Custom Field 2"}, {85, u"Custom Field 3"},
     {86, u"Custom Field 4"}, {87, u"Custom Field 5"}, {20, u"Notes"}, {47, u"Address Types"}},
};
// Its longest column has seven boxes against eight in kOfficeMain. The height of both Office
// frames is taken from kOfficeMain, so a column longer than that one would run out of its frame.
const QList<QList<Field>> kOfficeIndividual = {
    {{21, u"Name"}, {38, u"Title"}, {36, u"Job Title"}, {45, u"Home"}, {39, u"Cell"},
     {40, u"Fax"}, {23, u"Work"}},
    {{41, u"Pager"}, {43, u"Other Phone"}, {25, u"Email"}, {46, u"Website"}, {24, u"Birthday"},
     {44, u"Anniversary"}},
    {{88, u"Custom Field 1"}, {89, u"Custom Field 2"}, {90, u"Custom Field 3"},
     {91, u"Custom Field 4"}, {92, u"Custom Field 5"}, {26, u"Notes"}},
};

QString itemBox(int item)
{
    return indexed(u"Checkitem"_s, item);
}

} // namespace

// The options of the custom report's boxes, used by both load and save so that the two cover the
// same set. Each number needs a Checkitem control in that edition's layout, since setting a
// missing one throws. Home gets 12 to 27 and 37, among them the hidden box 22.
QList<int> customItemNumbers(bool office)
{
    QList<int> items;
    if (!office) {
        for (int n = 12; n <= 27; ++n)
            items.append(n);
        items.append(37);
        return items;
    }
    auto range = [&](int from, int to) {
        for (int n = from; n <= to; ++n)
            items.append(n);
    };
    range(12, 28);
    range(31, 36);
    range(38, 46);
    range(83, 92);
    items.append(47);
    return items;
}

// Reads the year typed into the box and returns false, leaving year untouched, for text that is
// not numeric or lies outside 1 to 9999.
bool ReadReportYear(const QString& text, int16_t& year)
{
    if (!IsNumeric(text))
        return false;
    // The number the text reads as, thousands commas and a currency sign
    // aside, so that "2,024" is 2024 and not 2.
    QString plain = text.trimmed().remove(u',').remove(u'$');
    bool negative = false;
    // A sign may also stand at the end, where Val would not take it into account, so it is removed
    // first and applied afterwards: "24-" becomes -24 and is rejected, "24+" is 24.
    if (plain.endsWith(u'-') || plain.endsWith(u'+')) {
        negative = plain.endsWith(u'-');
        plain.chop(1);
    }
    double number = Val(plain);
    if (negative)
        number = -number;
    // The range is tested before rounding, so 0.6 is rejected although it would round to 1. The
    // upper bound also makes the result fit int16_t.
    if (!(number >= 1 && number <= 9999))
        return false;
    year = int16_t(roundHalfEven(number));
    return true;
}

// Lays out all five report frames at once; which one is visible is settled later by load.
PreferencesModel::PreferencesModel(bool office) : mOffice(office)
{
    build();
}

QString PreferencesModel::module() const
{
    return mOffice ? u"frmPreferencesOE"_s : u"frmPreferences"_s;
}

bool PreferencesModel::has(const QString& name) const
{
    for (const Control& c : mControls)
        if (c.name == name)
            return true;
    return false;
}

// Finds a control by walking the list and throws for an unknown name, so value, text, setValue and
// the other methods that go through it need an existing name. Call has first where a family member
// may be absent.
const PreferencesModel::Control& PreferencesModel::control(const QString& name) const
{
    for (const Control& c : mControls)
        if (c.name == name)
            return c;
    // A member missing from a control family, as the runtime reports it.
    throw AppError(340, u"Control array element '%1' doesn't exist"_s.arg(name));
}

PreferencesModel::Control& PreferencesModel::at(const QString& name)
{
    // Shares the const lookup and its error. The cast is allowed because this non-const method
    // runs on a model that is not const.
    return const_cast<Control&>(std::as_const(*this).control(name));
}

// The reference is good only until the next add, since appending can move the list's contents.
PreferencesModel::Control& PreferencesModel::add(Control control)
{
    mControls.append(std::move(control));
    return mControls.last();
}

// Returns names, not references, and only direct children: controls inside a nested frame are left
// out.
QStringList PreferencesModel::frameControls(const QString& frame) const
{
    QStringList names;
    for (const Control& c : mControls)
        if (c.container == frame)
            names.append(c.name);
    return names;
}

int PreferencesModel::value(const QString& name) const
{
    return control(name).value;
}

QString PreferencesModel::text(const QString& name) const
{
    return control(name).text;
}

bool PreferencesModel::isEnabled(const QString& name) const
{
    return control(name).enabled;
}

bool PreferencesModel::isVisible(const QString& name) const
{
    return control(name).visible;
}

// Gives an empty text when nothing is selected, as with -1, or when the value lies beyond the
// items.
QString PreferencesModel::listText(const QString& name) const
{
    const Control& c = control(name);
    return c.value >= 0 && c.value < c.items.size() ? c.items[c.value] : QString();
}

void PreferencesModel::changed()
{
    if (onChanged)
        onChanged();
}

// The one way a value changes with its consequences, for the user's clicks and for load alike. The
// handler runs even if the value is the same as before, and a handler may call setValue again, so
// one call can report several changes.
void PreferencesModel::setValue(const QString& name, int value)
{
    Control& c = at(name);
    // The family is the name up to the bracket, so "OptAColumns(2)" clears "OptAColumns(1)" and
    // "OptAColumns(3)" and leaves the buttons of other reports alone. Any non-zero value is stored
    // as 1; storing 0 clears this button without choosing another.
    if (c.kind == Kind::OptionButton && value != 0) {
        // Choosing one button of a family clears the others.
        const QString family = name.left(name.indexOf(u'('));
        for (Control& other : mControls)
            if (other.kind == Kind::OptionButton && other.name != name
                && other.name.startsWith(family + u'('))
                other.value = 0;
        value = 1;
    }
    at(name).value = value;
    raiseHandler(name);
    changed();
}

// Stores the text unchecked and runs no handler: a half-typed year is accepted here and judged
// only by save.
void PreferencesModel::setText(const QString& name, const QString& text)
{
    at(name).text = text;
    changed();
}

// Picks the handler from the control's name. Names that match nothing here, such as the Checkitem
// boxes, have no further effect.
void PreferencesModel::raiseHandler(const QString& name)
{
    static const QStringList footers = {u"CheckDate"_s, u"CheckNameIndex"_s,
                                        u"CheckPageNumber"_s, u"CheckAlphaBreak"_s};
    // The letter after "cbo" is the report's, so "cboPSize" passes on "P". The "DisplayName" lists
    // start the same way but do not end in "Size".
    if (name.startsWith(u"cbo"_s) && name.endsWith(u"Size"_s)) {
        sizeChanged(name.mid(3, 1));
        return;
    }
    // For "CheckDate(3)" the bracket is at 9 and the name is 12 long, so one character is taken
    // from position 10 and the handler gets index 3.
    const qsizetype open = name.indexOf(u'(');
    if (open > 0 && footers.contains(name.left(open))) {
        footerChanged(name.left(open), name.mid(open + 1, name.size() - open - 2).toInt());
        return;
    }
    if (name == u"chkIncludeAll")
        includeAllChanged();
    else if (name == u"cmbReportType")
        reportTypeChanged();
    else if (name == u"TabStrip1")
        tabChanged();
}

// ---------------------------------------------------------------------------
// Building the layout

void PreferencesModel::build()
{
    // The numbers given here must agree with the frame sizes, footerIndex, alphaBreakIndex and the
    // letter order in sizeChanged.
    buildListingFrame(1, u"A"_s, u"Address"_s);
    buildListingFrame(2, u"P"_s, u"Phone"_s);
    buildListingFrame(3, u"D"_s, u"Detail"_s);
    buildListingFrame(4, u"C"_s, u"Custom"_s);
    buildBirthdayFrame();
    buildButtons();
    if (mOffice) {
        // The name index of the date frame exists but is never shown.
        add({.name = indexed(u"CheckNameIndex"_s, 5), .caption = u"Name Index"_s,
             .visible = false, .place = QRect(0, 0, 1440, kBoxHeight)});
    } else {
        // The household's work phone has a box that is loaded and saved but
        // never shown, so its option keeps its value.
        add({.name = itemBox(22), .caption = u"Work"_s, .visible = false,
             .place = QRect(0, 0, 1440, kBoxHeight)});
    }
}

// Lays out one listing report from top to bottom. top is the running height: each block is placed
// at it and then moves it down, so inserting a block shifts everything after it. The letter goes
// into the control names, by which load, save and the handlers find them again.
void PreferencesModel::buildListingFrame(int frame, const QString& letter, const QString& caption)
{
    const FrameSize size = (mOffice ? kOfficeFrames : kHomeFrames)[frame - 1];
    const QString name = frameName(frame);
    add({.name = name, .kind = Kind::Frame, .caption = caption,
         .place = QRect(0, 0, size.width, size.height)});
    const int inner = size.width - 2 * kLeft;
    int top = kLeft;
    // Adds a label and its list. The label sits 60 twips lower to line up with the text in the
    // taller list, and -1 leaves the list without a choice until load sets one.
    auto listRow = [&](const QString& label, const QString& labelCaption, const QString& list,
                       const QStringList& items) {
        add({.name = label, .kind = Kind::Label, .caption = labelCaption, .container = name,
             .place = QRect(kLeft, top + 60, 1320, kBoxHeight)});
        add({.name = list, .kind = Kind::List, .container = name, .value = -1, .items = items,
             .place = QRect(1500, top, 3000, kListHeight)});
        top += kListRow;
    };
    if (mOffice)
        listRow(u"lbl%1DisplayName"_s.arg(letter), u"Display Name"_s,
                u"cbo%1DisplayName"_s.arg(letter), kNameOrders);
    listRow(u"lbl%1Size"_s.arg(letter), u"Size"_s, u"cbo%1Size"_s.arg(letter), kSizes);

    const QString columns = u"Frame%1Columns"_s.arg(letter);
    add({.name = columns, .kind = Kind::Frame, .caption = u"Columns"_s, .container = name,
         .place = QRect(kLeft, top, inner, kColumnsHeight)});
    const QStringList counts = {u"One"_s, u"Two"_s, u"Three"_s};
    // Places count from the container's corner, not the report frame's: the buttons stand at 240,
    // 1680 and 3120 inside the columns frame.
    for (int i = 1; i <= 3; ++i)
        add({.name = indexed(u"Opt%1Columns"_s.arg(letter), i), .kind = Kind::OptionButton,
             .caption = counts[i - 1], .container = columns,
             .place = QRect(240 + (i - 1) * 1440, 270, 1200, kBoxHeight)});
    top += kColumnsHeight + 90;

    // An empty name leaves its half of the row blank, which is how the Home layout omits the
    // Office boxes, but the row still takes its height.
    auto pair = [&](const QString& left, const QString& leftCaption, const QString& right,
                    const QString& rightCaption) {
        if (!left.isEmpty())
            add({.name = left, .caption = leftCaption, .container = name,
                 .place = QRect(kLeft, top, 2160, kBoxHeight)});
        if (!right.isEmpty())
            add({.name = right, .caption = rightCaption, .container = name,
                 .place = QRect(2400, top, size.width - 2400 - kLeft, kBoxHeight)});
        top += kCheckRow;
    };
    if (frame == 1) {
        pair(u"CheckShowPhone"_s, u"Show &Phone"_s, mOffice ? u"CheckShowTitle"_s : QString(),
             u"Show &Title"_s);
        pair(u"CheckShowCountry"_s, u"Show &Country"_s,
             mOffice ? u"CheckShowJobTitle"_s : QString(), u"Show &Job Title"_s);
    } else if (frame == 2) {
        pair(u"CheckShowAddress"_s, u"Show &Address"_s, mOffice ? u"CheckShowTitleP"_s : QString(),
             u"Show &Title"_s);
        if (mOffice)
            pair(u"CheckShowCompanyP"_s, u"Show &Company"_s, u"CheckShowJobTitleP"_s,
                 u"Show &Job Title"_s);
    } else if (frame == 3) {
        pair(u"CheckShowNotes"_s, u"Show &Notes"_s, QString(), QString());
    } else {
        // Passes top by reference, so the rows that follow start below the item boxes.
        buildCustomFields(top);
        if (mOffice) {
            add({.name = u"chkIncludeAll"_s, .caption = u"Select All"_s, .container = name,
                 .place = QRect(kLeft, top, 1440, kBoxHeight)});
            // The narrower Office frame has no room for this box beside the
            // page break.
            add({.name = itemBox(12), .caption = u"Display Phone next to name"_s,
                 .container = name,
                 .place = QRect(1680, top, size.width - 1680 - kLeft, kBoxHeight)});
            top += kCheckRow;
        }
    }

    const QString alpha = indexed(u"CheckAlphaBreak"_s, alphaBreakIndex(frame));
    add({.name = alpha, .caption = u"Page Break by Letter"_s, .container = name,
         .place = QRect(kLeft, top, 2400, kBoxHeight)});
    if (frame == 4 && !mOffice)
        add({.name = itemBox(12), .caption = u"Display Phone next to name"_s, .container = name,
             .place = QRect(2640, top, size.width - 2640 - kLeft, kBoxHeight)});
    top += kCheckRow;

    const QString footer = u"fraFooter%1"_s.arg(frame);
    add({.name = footer, .kind = Kind::Frame, .caption = u"Report Footer"_s, .container = name,
         .place = QRect(kLeft, top, inner, kFooterHeight)});
    // The footer boxes carry the family's index and not the frame number, so the Address report's
    // date box is "CheckDate(2)".
    const int box = footerIndex(frame);
    add({.name = indexed(u"CheckDate"_s, box), .caption = u"Date"_s, .container = footer,
         .place = QRect(180, 270, 960, kBoxHeight)});
    add({.name = indexed(u"CheckNameIndex"_s, box), .caption = u"Name Index"_s,
         .container = footer, .place = QRect(1200, 270, 1620, kBoxHeight)});
    add({.name = indexed(u"CheckPageNumber"_s, box), .caption = u"Page Number"_s,
         .container = footer, .place = QRect(2880, 270, inner - 2880 - 60, kBoxHeight)});
}

// Adds the item boxes of the custom report and moves top past them: two captioned frames one below
// the other in the Home edition, two frames in the same place behind a tab strip in the Office
// edition.
void PreferencesModel::buildCustomFields(int& top)
{
    const QString custom = frameName(4);
    const int width = (mOffice ? kOfficeFrames : kHomeFrames)[3].width - 2 * kLeft;
    auto fill = [&](const QString& frame, const QList<QList<Field>>& columns, int firstRow,
                    int frameWidth) {
        // The Office columns leave the third the most room, for the users'
        // own captions of the custom fields.
        const int even = (frameWidth - 2 * kLeft) / 3;
        // In the Home frame of 5535 twips a third is (5535 - 240) / 3 = 1765, so the columns start
        // at 120, 1885 and 3650. The Office columns start at 120, 1500 and 3120.
        const int lefts[] = {kLeft, mOffice ? 1500 : kLeft + even,
                             mOffice ? 3120 : kLeft + 2 * even};
        for (int c = 0; c < columns.size(); ++c) {
            const int left = lefts[c];
            for (int r = 0; r < columns[c].size(); ++r) {
                const Field& field = columns[c][r];
                // A box reaches to 60 twips before the next column, the last one to 60 before the
                // frame's edge. In the Office frame of 4935 twips that gives widths of 1320, 1560
                // and 1755.
                const int boxWidth = c == 2 ? frameWidth - left - 60 : lefts[c + 1] - left - 60;
                add({.name = itemBox(field.item), .caption = QString::fromUtf16(field.caption),
                     .container = frame,
                     .place = QRect(left, firstRow + r * kFieldRow, boxWidth, kBoxHeight)});
            }
        }
    };
    // The longest column decides the height of the frame.
    auto rowsOf = [](const QList<QList<Field>>& columns) {
        qsizetype rows = 0;
        for (const auto& column : columns)
            rows = std::max(rows, column.size());
        return int(rows);
    };
    if (!mOffice) {
        // The first row clears the frame's caption.
        constexpr int firstRow = 330;
        // Three rows of 285 between 330 above and 90 below give 1275 twips.
        const int listingHeight = firstRow + rowsOf(kHomeListing) * kFieldRow + 90;
        add({.name = u"fraListing"_s, .kind = Kind::Frame, .caption = u"Listing Options"_s,
             .container = custom, .place = QRect(kLeft, top, width, listingHeight)});
        fill(u"fraListing"_s, kHomeListing, firstRow, width);
        top += listingHeight + 60;
        const int individualHeight = firstRow + rowsOf(kHomeIndividual) * kFieldRow + 90;
        add({.name = u"fraIndividual"_s, .kind = Kind::Frame, .caption = u"Individual Options"_s,
             .container = custom, .place = QRect(kLeft, top, width, individualHeight)});
        fill(u"fraIndividual"_s, kHomeIndividual, firstRow, width);
        top += individualHeight + 60;
        return;
    }
    // load moves the inner frames below the strip with the same 320 written out, so the two values
    // must be changed together.
    constexpr int tabHeight = 320;
    const int innerWidth = width - 120;
    const int innerHeight = 120 + rowsOf(kOfficeMain) * kFieldRow + 60;
    add({.name = u"TabStrip1"_s, .kind = Kind::Tabs, .container = custom, .value = 0,
         .items = {u"Main Options"_s, u"Individual Options"_s},
         .place = QRect(kLeft, top, width, tabHeight)});
    // Both frames get the same place and overlap; tabChanged decides which is visible.
    for (const QString& frame : {u"fraMain"_s, u"fraIndividual"_s})
        add({.name = frame, .kind = Kind::Frame,
             .caption = frame == u"fraMain" ? u"Main Options"_s : u"Individual Options"_s,
             .container = custom, .place = QRect(kLeft, top + tabHeight, innerWidth, innerHeight)});
    fill(u"fraMain"_s, kOfficeMain, 120, innerWidth);
    fill(u"fraIndividual"_s, kOfficeIndividual, 120, innerWidth);
    top += tabHeight + innerHeight + 60;
}

// Lays out the frame that the birthday and reminder reports share. The kinds and the years are
// left empty here because load supplies them.
void PreferencesModel::buildBirthdayFrame()
{
    const FrameSize size = (mOffice ? kOfficeFrames : kHomeFrames)[4];
    const QString name = frameName(5);
    add({.name = name, .kind = Kind::Frame, .caption = u"Birthday"_s,
         .place = QRect(0, 0, size.width, size.height)});
    int top = kLeft;
    auto listRow = [&](const QString& label, const QString& caption, const QString& list,
                       Kind kind, const QStringList& items) {
        add({.name = label, .kind = Kind::Label, .caption = caption, .container = name,
             .place = QRect(kLeft, top + 60, 2160, kBoxHeight)});
        add({.name = list, .kind = kind, .container = name, .value = -1, .items = items,
             .place = QRect(2340, top, size.width - 2340 - kLeft, kListHeight)});
        top += kListRow;
    };
    listRow(u"lblShowReport"_s, u"Show Report for:"_s, u"cmbReportType"_s, Kind::List, {});
    listRow(u"lblYear"_s, u"Show Dates for Year:"_s, u"cmbYear"_s, Kind::YearBox, {});
    listRow(u"lblMonth"_s, u"Show Dates for Month:"_s, u"cmbMonth"_s, Kind::List, kMonths);
    for (const auto& [box, caption] :
         {std::pair{u"chkDisplayYear"_s, u"Show &Year"_s},
          std::pair{u"chkDisplayAge"_s, mOffice ? u"Show &Age/Years"_s : u"Show &Age"_s},
          std::pair{u"chkDisplayDayOfWeek"_s, u"Show &Day of Week"_s}}) {
        add({.name = box, .caption = caption, .container = name,
             .place = QRect(kLeft, top, 2400, kBoxHeight)});
        top += kCheckRow;
    }
    // This footer has date and page number boxes but no page break box, so the footer families do
    // not all reach index 5, and load has to ask has before setting a member.
    add({.name = u"fraFooter5"_s, .kind = Kind::Frame, .caption = u"Report Footer"_s,
         .container = name, .place = QRect(kLeft, top, size.width - 2 * kLeft, kFooterHeight)});
    add({.name = indexed(u"CheckDate"_s, 5), .caption = u"Date"_s, .container = u"fraFooter5"_s,
         .place = QRect(240, 270, 1080, kBoxHeight)});
    add({.name = indexed(u"CheckPageNumber"_s, 5), .caption = u"Page Number"_s,
         .container = u"fraFooter5"_s, .place = QRect(1440, 270, 1800, kBoxHeight)});
}

void PreferencesModel::buildButtons()
{
    // The row has a frame of its own, so placeWindow can move the three buttons as one below
    // whichever report frame is shown.
    add({.name = u"Framebuttons"_s, .kind = Kind::Frame,
         .place = QRect(0, 0, kButtonsWidth, kButtonsHeight)});
    const QStringList names = {u"CommandOk"_s, u"CommandCancel"_s, u"CommandHelp"_s};
    const QStringList captions = {u"&OK"_s, u"&Cancel"_s, u"&Help"_s};
    for (int i = 0; i < 3; ++i)
        add({.name = names[i], .kind = Kind::Button, .caption = captions[i],
             .container = u"Framebuttons"_s,
             .place = QRect(120 + i * 1065, 180, 1005, 375)});
}

// ---------------------------------------------------------------------------
// Change handlers

void PreferencesModel::sizeChanged(const QString& letter)
{
    // The detail list reports under its own letter case.
    const QString procedure =
        letter == u"D" ? u"cboDSize_click"_s : u"cbo%1Size_Click"_s.arg(letter);
    // The position in "APDC" plus 1 is the frame number: A is 1, P is 2, D is 3 and C is 4.
    const int frame = QStringView(u"APDC").indexOf(letter.at(0)) + 1;
    const QString m = module();
    runProcedure(procedure, m, [&](Steps& step) {
        // Position 0, and also -1 for no choice, count as the standard size. With a smaller paper
        // the columns, the name index and the page number are disabled, but their values stay and
        // are still saved.
        const bool standard = !(value(u"cbo%1Size"_s.arg(letter)) > 0);
        QStringList targets = {u"Frame%1Columns"_s.arg(letter)};
        for (int i = 1; i <= 3; ++i)
            targets.append(indexed(u"Opt%1Columns"_s.arg(letter), i));
        if (frame == 4)
            targets.append(itemBox(12));
        targets.append(indexed(u"CheckNameIndex"_s, footerIndex(frame)));
        targets.append(indexed(u"CheckPageNumber"_s, footerIndex(frame)));
        int line = 10;
        for (const QString& target : targets) {
            // Each control is set in a step of its own, numbered 10, 20 and so on in the order of
            // the list, so reordering the targets changes the step numbers.
            step(line, [&] { at(target).enabled = standard; });
            line += 10;
        }
    });
}

// Copies a footer box into box 1 of its family, the one save writes, so ticking "CheckDate(3)" on
// the Phone frame also ticks "CheckDate(1)".
void PreferencesModel::footerChanged(const QString& family, int index)
{
    const QString procedure = family + u"_Click"_s;
    const QString m = module();
    runProcedure(procedure, m, [&](Steps& step) {
        // Setting box 1 below brings this handler back with index 1; stopping here ends the
        // recursion.
        if (step.test(10, [&] { return index == 1; }))
            return;
        step(20, [&] { setValue(indexed(family, 1), value(indexed(family, index))); });
    });
}

// Gives the boxes of the tab in front the state of Select All, so clearing it clears them too. The
// other tab is untouched, and so is Checkitem(12), which lies outside both frames.
void PreferencesModel::includeAllChanged()
{
    const QString m = module();
    runProcedure(u"chkIncludeAll_Click", m, [&](Steps& step) {
        QString target;
        step(10, [&] {
            target = listText(u"TabStrip1"_s) == u"Main Options" ? u"fraMain"_s
                                                                 : u"fraIndividual"_s;
        });
        // The walk of every control whose container is the target frame.
        for (const QString& name : frameControls(target))
            step(20, [&] { setValue(name, value(u"chkIncludeAll"_s) == 1 ? 1 : 0); });
    });
}

// Reminders exists as a kind only in the Office list, so in the Home edition the year and month
// stay enabled.
void PreferencesModel::reportTypeChanged()
{
    const bool enabled = listText(u"cmbReportType"_s) != u"Reminders";
    for (const QString& name : {u"lblMonth"_s, u"lblYear"_s, u"cmbMonth"_s, u"cmbYear"_s})
        at(name).enabled = enabled;
}

// Shows one inner frame and hides the other by the strip's caption. The texts must match the items
// given to TabStrip1; any other caption would show the individual frame.
void PreferencesModel::tabChanged()
{
    const QString m = module();
    runProcedure(u"TabStrip1_Click", m, [&](Steps& step) {
        step(10, [&] {
            const bool main = listText(u"TabStrip1"_s) == u"Main Options";
            at(u"fraMain"_s).visible = main;
            at(u"fraIndividual"_s).visible = !main;
        });
    });
}

// ---------------------------------------------------------------------------
// Loading

void PreferencesModel::load(const QString& code, ReportOptionStore& options, int16_t reportYear,
                            int16_t reportMonth, const QDate& today)
{
    // Kept for save, which picks the options to write by this code.
    mCode = code;
    const QString m = module();
    runProcedure(u"Form_Load", m, [&](Steps& step) {
        step(10, [&] {
            Control& types = at(u"cmbReportType"_s);
            types.items = {u"Birthdays"_s, mOffice ? u"Anniversaries"_s : u"Important Dates"_s,
                           u"Both"_s};
            if (mOffice)
                types.items.append(u"Reminders"_s);
            // Set directly and not through setValue, so no handler runs while the list has just
            // been refilled.
            types.value = -1;
        });
        step(20, [&] {
            static const QStringList families = {u"CheckDate"_s, u"CheckNameIndex"_s,
                                                 u"CheckPageNumber"_s, u"CheckAlphaBreak"_s};
            for (int f = 0; f < families.size(); ++f) {
                const QString& family = families[f];
                // Options 100 to 103 follow the order of the families above: date, name index,
                // page number, page break. Only an exact 1 ticks a box here; there is no rounding
                // as in flag.
                setValue(indexed(family, 1), options.GetNOption(100 + f, -1) == 1 ? 1 : 0);
                // Copies box 1 to the boxes that exist, so the footer looks the same whichever
                // report is opened. Each copy runs footerChanged, which writes the same value back
                // to box 1.
                for (int i = 2; i <= 5; ++i)
                    if (has(indexed(family, i)))
                        setValue(indexed(family, i), value(indexed(family, 1)));
            }
        });
        // Needs the kinds filled in by step 10, because the stored kind is checked against the
        // length of that list, and it must precede placeWindow, which uses the frame number it
        // sets.
        step(30, [&] { loadFrame(options, reportYear, reportMonth, today); });
        step(40, [&] { placeWindow(); });
        // The state save compares with to decide whether the Home marks need renewing. A kind
        // never stored is kept as -1, which no list position equals, so the first OK sets the
        // marks even when nothing was changed.
        step(50, [&] {
            OldReportMonth = reportMonth;
            OldReportType = wholeNumber(options.GetNOption(145, -1));
        });
    });
    changed();
}

// Fills the controls of the one report named by the code; the footers are already loaded. Values
// go through setValue, so the handlers run and, for example, a stored small paper size disables
// the columns at once. A code outside the six handled here sets no frame.
void PreferencesModel::loadFrame(ReportOptionStore& options, int16_t reportYear,
                                 int16_t reportMonth, const QDate& today)
{
    // Reads a missing option as -1 and so as a clear box.
    auto flag = [&](const QString& box, int option) {
        setValue(box, roundsToOne(options.GetNOption(option, -1)) ? 1 : 0);
    };
    auto columns = [&](const QString& letter, int option) {
        // With nothing stored the Home edition selects one column, while the Office edition gets
        // -1 and leaves the buttons clear.
        const double stored = options.GetNOption(option, mOffice ? -1 : 1);
        const double count = roundHalfEven(stored);
        // Any other count (never stored, 0, an old file's value) leaves every
        // button clear.
        if (count == 1 || count == 2 || count == 3)
            setValue(indexed(u"Opt%1Columns"_s.arg(letter), int(count)), 1);
    };
    // A missing option is read as -1, which listPosition turns into the first item.
    auto list = [&](const QString& name, int option, int count) {
        setValue(name, listPosition(options.GetNOption(option, -1), count));
    };
    auto officeNameOrder = [&](const QString& letter, int option) {
        if (mOffice)
            list(u"cbo%1DisplayName"_s.arg(letter), option, 2);
    };
    auto dateFrame = [&] {
        flag(u"chkDisplayDayOfWeek"_s, 142);
        flag(u"chkDisplayAge"_s, 144);
        flag(u"chkDisplayYear"_s, 143);
        const int count = int(control(u"cmbReportType"_s).items.size());
        // With nothing stored this gives 0, birthdays. A stored 3 is the reminders in the Office
        // list of four but falls outside the Home list of three and becomes 2.
        const double stored = roundHalfEven(options.GetNOption(145, 0));
        // A kind the list does not hold is shown as both kinds of dates,
        // which is what the date report makes of it.
        setValue(u"cmbReportType"_s, stored >= 0 && stored < count ? int(stored) : 2);
    };

    if (mCode == u"A") {
        mFrame = 1;
        mCaption = u"Address Report Preferences"_s;
        flag(u"CheckShowPhone"_s, 10);
        flag(u"CheckShowCountry"_s, 28);
        columns(u"A"_s, 60);
        list(u"cboASize"_s, 52, 3);
        officeNameOrder(u"A"_s, 70);
        if (mOffice) {
            flag(u"CheckShowTitle"_s, 74);
            flag(u"CheckShowJobTitle"_s, 75);
        }
    } else if (mCode == u"P") {
        mFrame = 2;
        mCaption = u"Phone Report Preferences"_s;
        flag(u"CheckShowAddress"_s, 9);
        columns(u"P"_s, 61);
        list(u"cboPSize"_s, 54, 3);
        officeNameOrder(u"P"_s, 71);
        if (mOffice) {
            flag(u"CheckShowTitleP"_s, 81);
            flag(u"CheckShowJobTitleP"_s, 82);
            flag(u"CheckShowCompanyP"_s, 80);
        }
    } else if (mCode == u"D") {
        mFrame = 3;
        mCaption = u"Detail Report Preferences"_s;
        flag(u"CheckShowNotes"_s, 11);
        columns(u"D"_s, 62);
        list(u"cboDSize"_s, 55, 3);
        officeNameOrder(u"D"_s, 72);
    } else if (mCode == u"C") {
        mFrame = 4;
        mCaption = u"Custom Report Preferences"_s;
        columns(u"C"_s, 63);
        // The Home layout's hidden work-phone box (22) is loaded with the
        // rest, so that its save keeps the option as it was.
        for (int item : customItemNumbers(mOffice))
            setValue(itemBox(item), options.GetNOption(item, -1) == 1 ? 1 : 0);
        list(u"cboCSize"_s, 53, 3);
        officeNameOrder(u"C"_s, 73);
        if (mOffice) {
            // The headings show as the user typed them: no & marks a key.
            for (int k = 1; k <= 5; ++k) {
                // Options 500 to 504 hold the headings for boxes 83 to 87: k = 1 reads 500 for box
                // 83. An empty one keeps the built-in caption.
                const QString caption = options.GetSOption(499 + k);
                if (!caption.isEmpty())
                    at(itemBox(82 + k)).caption = typedCaption(caption);
            }
            for (int k = 1; k <= 5; ++k) {
                // The individual's headings work the same way, from options 510 to 514 to boxes 88
                // to 92.
                const QString caption = options.GetSOption(509 + k);
                if (!caption.isEmpty())
                    at(itemBox(87 + k)).caption = typedCaption(caption);
            }
            // The tabs: both inner frames borderless over the tab strip's
            // page, the household fields in front.
            const QRect strip = control(u"TabStrip1"_s).place;
            for (const QString& frame : {u"fraMain"_s, u"fraIndividual"_s}) {
                Control& f = at(frame);
                f.bordered = false;
                // Centres the frame under the strip: with widths of 5055 and 4935 it moves 60
                // twips in from the strip's left edge, to 180.
                f.place.moveTo(strip.left() + (strip.width() - f.place.width()) / 2,
                               strip.top() + 320);
            }
            // Runs tabChanged, which shows the main frame and hides the individual one.
            setValue(u"TabStrip1"_s, 0);
        }
    } else if (mCode == u"B" || mCode == u"R") {
        mFrame = 5;
        mHelpTopic = 2221;
        if (mCode == u"B") {
            mCaption = mOffice ? u"Birthday/Anniversary Report Preferences"_s
                               : u"Birthday/Important Date Report Preferences"_s;
            Control& year = at(u"cmbYear"_s);
            year.text = QString::number(reportYear);
            year.items.clear();
            // Offers 21 years with the report's own in the middle; for 2000 the list runs from
            // 1990 to 2010. Other years can still be typed.
            for (int y = reportYear - 10; y <= reportYear + 10; ++y)
                year.items.append(QString::number(y));
            // Item 0 is "All Months", so the list position is the month number itself. A month
            // outside 0 to 12 shows as all months.
            setValue(u"cmbMonth"_s, reportMonth >= 0 && reportMonth <= 12 ? reportMonth : 0);
        } else {
            mCaption = u"Reminder Report Preferences"_s;
            // These controls are hidden for reminders but save still reads them, so an OK sets the
            // report year to the current one and the month to all.
            at(u"cmbYear"_s).text = QString::number(today.year());
            setValue(u"cmbMonth"_s, 0);
            for (const QString& name : {u"cmbYear"_s, u"cmbMonth"_s, u"cmbReportType"_s,
                                        u"lblShowReport"_s, u"lblMonth"_s, u"lblYear"_s})
                at(name).visible = false;
            // The boxes move up into a column where the lists stood.
            int top = control(u"cmbReportType"_s).place.top();
            for (const QString& name : {u"chkDisplayYear"_s, u"chkDisplayAge"_s,
                                        u"chkDisplayDayOfWeek"_s, u"fraFooter5"_s}) {
                Control& c = at(name);
                c.place.moveTop(top);
                // QRect's bottom is the last line inside the rectangle, hence the + 1 before the
                // gap of 150. Starting at 120, boxes 255 high put the next ones at 525 and 930 and
                // the footer at 1335.
                top = c.place.bottom() + 1 + 150;
            }
        }
        dateFrame();
    }
}

// Shows the chosen frame at the window's corner with the buttons below it, flush right, and works
// out the client area. The Home address frame of 4815 by 3255 puts the buttons at 1440, 3255 and
// makes the client 3990 high.
void PreferencesModel::placeWindow()
{
    for (int i = 1; i <= 5; ++i)
        at(frameName(i)).visible = false;
    Control& buttons = at(u"Framebuttons"_s);
    buttons.bordered = false;
    // No report frame was chosen, so the window shrinks to the row of buttons.
    if (mFrame == 0) {
        buttons.place.moveTo(0, 0);
        mClient = QRect(0, 0, buttons.place.width(), buttons.place.height());
        return;
    }
    Control& frame = at(frameName(mFrame));
    frame.place.moveTo(0, 0);
    frame.bordered = false;
    frame.visible = true;
    buttons.place.moveTo(frame.place.width() - buttons.place.width(), frame.place.height());
    mClient = QRect(0, 0, frame.place.width(), frame.place.height() + buttons.place.height());
}

// ---------------------------------------------------------------------------
// Saving

int PreferencesModel::CheckCols(const QString& family) const
{
    // Stays 3 when neither the first nor the second button is chosen, so a family with no button
    // set is also saved as three columns.
    int result = 3;
    const QString m = module();
    runProcedure(u"CheckCols", m, [&](Steps& step) {
        step(10, [&] {
            if (value(indexed(family, 1)) == 1)
                result = 1;
            else if (value(indexed(family, 2)) == 1)
                result = 2;
            else
                result = 3;
        });
    });
    return result;
}

// Writes the options of the loaded report and reports how it went. The result is Saved only if the
// whole procedure ran to its end, and Left if it stopped on the way for any reason but the year.
PreferencesModel::SaveResult PreferencesModel::save(ReportOptionStore& options,
                                                    int16_t& reportYear, int16_t& reportMonth)
{
    bool completed = false;
    bool yearRejected = false;
    const QString m = module();
    runProcedure(u"CommandOK_Click", m, [&](Steps& step) {
        int line = 10;
        // One write per option, each its own numbered statement.
        auto write = [&](int option, auto&& read) {
            // The control is read inside the step as well, so a failure in reading it belongs to
            // the same step number as the write.
            step(line, [&] { options.SetNOption(option, read()); });
            line += 10;
        };
        // Returns a reader instead of the value, so nothing is read before write calls it. The
        // name is captured by copy because it is often a temporary.
        auto box = [&](const QString& name) { return [this, name] { return value(name); }; };
        auto cols = [&](const QString& family) {
            return [this, family] { return CheckCols(family); };
        };

        if (mCode == u"A") {
            write(10, box(u"CheckShowPhone"_s));
            write(28, box(u"CheckShowCountry"_s));
            write(60, cols(u"OptAColumns"_s));
            write(52, box(u"cboASize"_s));
            if (mOffice) {
                write(70, box(u"cboADisplayName"_s));
                write(74, box(u"CheckShowTitle"_s));
                write(75, box(u"CheckShowJobTitle"_s));
            }
        } else if (mCode == u"P") {
            write(9, box(u"CheckShowAddress"_s));
            write(61, cols(u"OptPColumns"_s));
            write(54, box(u"cboPSize"_s));
            if (mOffice) {
                write(71, box(u"cboPDisplayName"_s));
                write(81, box(u"CheckShowTitleP"_s));
                write(82, box(u"CheckShowJobTitleP"_s));
                write(80, box(u"CheckShowCompanyP"_s));
            }
        } else if (mCode == u"D") {
            write(11, box(u"CheckShowNotes"_s));
            write(62, cols(u"OptDColumns"_s));
            write(55, box(u"cboDSize"_s));
            if (mOffice)
                write(72, box(u"cboDDisplayName"_s));
        } else if (mCode == u"C") {
            // The same list that load uses, so every item box is written back, including the
            // hidden Home box.
            for (int item : customItemNumbers(mOffice))
                write(item, box(itemBox(item)));
            write(63, cols(u"OptCColumns"_s));
            write(53, box(u"cboCSize"_s));
            if (mOffice)
                write(73, box(u"cboCDisplayName"_s));
        } else if (mCode == u"B" || mCode == u"R") {
            int16_t year = 0;
            // Checked before anything is written: a rejected year leaves all options, the report
            // year and the month as they were, and the return also skips the footer options below.
            if (!ReadReportYear(text(u"cmbYear"_s), year)) {
                MsgBox(kYearMessage, vbOKOnly);
                focusRequest = u"cmbYear"_s;
                yearRejected = true;
                return;
            }
            step(line, [&] { reportYear = year; });
            // A list without a choice holds -1, which is stored as 0, all months.
            step(line + 10, [&] { reportMonth = int16_t(std::max(0, value(u"cmbMonth"_s))); });
            line += 20;
            if (!mOffice) {
                const int type = value(u"cmbReportType"_s);
                // Marking rewrites rows in the database, so it is done only if the month or the
                // kind differs from what load recorded. OldReportType holds the option as stored,
                // not as shown.
                if (step.test(line, [&] {
                        return reportMonth != OldReportMonth || type != OldReportType;
                    }))
                    step(line + 10, [&] { MarkDateReportRows(MainDatabase, type, reportMonth); });
                // Advances past both steps whether or not the marks were renewed, so the later
                // writes keep their numbers.
                line += 20;
            }
            write(142, box(u"chkDisplayDayOfWeek"_s));
            write(144, box(u"chkDisplayAge"_s));
            write(143, box(u"chkDisplayYear"_s));
            write(145, box(u"cmbReportType"_s));
        }
        // Box 1 of each family stands for the footer of every report, since footerChanged copies
        // changes into it. The four options are shared and are written whichever report was open.
        write(100, box(u"CheckDate(1)"_s));
        write(101, box(u"CheckNameIndex(1)"_s));
        write(102, box(u"CheckPageNumber(1)"_s));
        write(103, box(u"CheckAlphaBreak(1)"_s));
        // Reached only when nothing above has left the procedure early.
        completed = true;
    });
    if (yearRejected)
        return SaveResult::YearRejected;
    return completed ? SaveResult::Saved : SaveResult::Left;
}

} // namespace pendrel
