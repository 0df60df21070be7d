#pragma once

#include "platform/errors/apperror.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace pendrel::report {

class ReportDesign;
struct RenderContext;

// What a field object shows for one row (or, in a page section, for one
// page): a function over the row, the parameters and the globals.
using ValueFunction = std::function<QString(const RenderContext&)>;

// The font of a report object, with the eight attributes a design keeps.
// Bold and Weight go together: setting Bold makes the weight 700 (400 when
// cleared), and a weight above 550 reads as bold.
class ReportFont
{
public:
    QString Name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    bool Bold() const { return mWeight > 550; }
    void setBold(bool bold) { mWeight = bold ? 700 : 400; }
    int Charset() const { return mCharset; }
    void setCharset(int charset) { mCharset = charset; }
    bool Italic() const { return mItalic; }
    void setItalic(bool italic) { mItalic = italic; }
    double Size() const { return mSize; }
    void setSize(double points) { mSize = points; }
    bool Strikethrough() const { return mStrikethrough; }
    void setStrikethrough(bool strike) { mStrikethrough = strike; }
    bool Underline() const { return mUnderline; }
    void setUnderline(bool underline) { mUnderline = underline; }
    int Weight() const { return mWeight; }
    void setWeight(int weight) { mWeight = weight; }

    // The Qt font to draw with.
    QFont toQFont() const;

    bool operator==(const ReportFont&) const = default;

private:
    QString mName = QStringLiteral("Arial");
    double mSize = 10;
    bool mItalic = false;
    bool mUnderline = false;
    bool mStrikethrough = false;
    int mWeight = 400;
    int mCharset = 0;
};

// The kinds of report object.
enum ObjectKind : int {
    FieldObject = 1,      // a value bound to the row, the parameters or the globals
    TextObject = 2,       // a fixed text
    LineObject = 3,
    BoxObject = 4,
    SubreportObject = 5,  // another design drawn in the object's box
};

// The condition-formula kinds a design keeps; only the first has an effect.
enum ConditionKind : int {
    SuppressIfDuplicated = 64,  // "True": a value equal to the row before is not drawn
    AfterFormat = 65,           // kept, with no effect
};

// One object of a section. Geometry in twips from the section's corner (in a
// multi-column section, from the column's corner); a line runs from
// (Left, Top) to (Right, Bottom).
class ReportObject
{
public:
    ReportObject(const QString& name, ObjectKind kind) : mName(name), mKind(kind) {}

    QString Name() const { return mName; }
    int Kind() const { return mKind; }

    bool Suppress() const { return mSuppress; }
    void setSuppress(bool suppress) { mSuppress = suppress; }

    // On a design that prints several pages on one sheet: 0 prints the
    // object on every page, 1, 2, ... only on that page of each sheet (1 the
    // leftmost), so that a page band can carry a left and a right version.
    int pageOnSheet() const { return mPageOnSheet; }
    void setPageOnSheet(int page) { mPageOnSheet = std::max(0, page); }

    // Left and Width keep fractions of a twip as they are given; the whole
    // twips are what a page is drawn with.
    int Left() const { return int(std::lround(mLeft)); }
    double LeftExact() const { return mLeft; }
    void setLeft(double twips) { mLeft = twips; }
    int Top() const { return mTop; }
    void setTop(int twips) { mTop = twips; }
    int Width() const { return int(std::lround(mWidth)); }
    double WidthExact() const { return mWidth; }
    void setWidth(double twips) { mWidth = twips; }
    int Height() const { return mHeight; }
    void setHeight(int twips) { mHeight = twips; }
    // The right edge: moving it changes the width.
    int Right() const { return int(std::lround(mLeft + mWidth)); }
    void setRight(int twips) { mWidth = twips - mLeft; }
    int Bottom() const { return mTop + mHeight; }

    // 0 default (left), 1 left, 2 centred, 3 right.
    int HorAlignment() const { return mAlignment; }
    void setHorAlignment(int alignment) { mAlignment = alignment; }

    // A text kept whole (a page number) is never cut to its box: a box too
    // narrow for it widens away from its alignment (a right-aligned one to
    // the left), and the other texts of its section that would run into it
    // end a space short of it.
    bool keepsWhole() const { return mKeepsWhole; }
    void setKeepsWhole(bool whole) { mKeepsWhole = whole; }

    // A text that must never be cut unseen (a phone number, which cut would
    // read as another number): a line too wide for its box is drawn in a
    // smaller size, and one still too wide at the smallest is cut with "…"
    // at its end.
    bool shrinksToFit() const { return mShrinksToFit; }
    void setShrinksToFit(bool shrinks) { mShrinksToFit = shrinks; }

    // A field that prints every word of its value (notes): a line wider than
    // its box, or than what is left of its column, wraps within it; in a
    // closing-up section it takes the height its lines need, and what stands
    // below it moves down.
    bool canGrow() const { return mCanGrow; }
    void setCanGrow(bool grows) { mCanGrow = grows; }

    ReportFont& Font() { return mFont; }
    const ReportFont& Font() const { return mFont; }
    QColor TextColor() const { return mColor; }
    void setTextColor(const QColor& color) { mColor = color; }
    // A line's or box's pen width, twips.
    int LineThickness() const { return mThickness; }
    void setLineThickness(int twips) { mThickness = twips; }

    // The stored condition formula of a kind; "" when none.
    QString ConditionFormula(int kind) const { return mConditions.value(kind); }
    void setConditionFormula(int kind, const QString& text) { mConditions[kind] = text; }
    // Whether a value repeated from the row before is left out.
    bool suppressesDuplicates() const;

    // A text object's text.
    QString Text() const { return mText; }
    void setText(const QString& text) { mText = text; }
    // A field object's value; it may hold several lines.
    void setValue(ValueFunction value) { mValue = std::move(value); }
    // What the object shows in that context: a field's value, a text's text.
    QString valueIn(const RenderContext& context) const;

    // A subreport object's design.
    ReportDesign* subreport() const { return mSubreport.get(); }
    void setSubreport(std::shared_ptr<ReportDesign> design) { mSubreport = std::move(design); }

private:
    QString mName;
    ObjectKind mKind;
    bool mSuppress = false;
    int mPageOnSheet = 0;
    double mLeft = 0;
    int mTop = 0;
    double mWidth = 0;
    int mHeight = 0;
    int mAlignment = 0;
    bool mKeepsWhole = false;
    bool mShrinksToFit = false;
    bool mCanGrow = false;
    ReportFont mFont;
    QColor mColor{Qt::black};
    int mThickness = 15;
    QMap<int, QString> mConditions;
    QString mText;
    ValueFunction mValue;
    std::shared_ptr<ReportDesign> mSubreport;
};

// A collection numbered from 1, as the design's collections are: an index
// outside 1 to Count raises 9 (Subscript out of range).
template <class T>
class Collection
{
public:
    int Count() const { return int(mItems.size()); }
    T& Item(int index) const;
    T* find(const QString& name) const;
    T& add(std::unique_ptr<T> item)
    {
        mItems.push_back(std::move(item));
        return *mItems.back();
    }

    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    std::vector<std::unique_ptr<T>> mItems;
};

using ReportObjects = Collection<ReportObject>;

// The area kinds of a section.
enum AreaKind : int {
    ReportHeader = 1,
    PageHeader = 2,
    GroupHeader = 3,
    Details = 4,
    GroupFooter = 5,
    PageFooter = 7,
    ReportFooter = 8,
};

// One band of a design: drawn once (report header and footer), on every page
// (page header and footer) or once per row (details). Height and Width in
// twips; a details section may run in 1 to 3 columns across the printable
// width, filled top to bottom, then left to right.
class Section
{
public:
    Section(const QString& name, AreaKind kind) : mName(name), mKind(kind) {}

    QString Name() const { return mName; }
    int Kind() const { return mKind; }
    int Height() const { return mHeight; }
    void setHeight(int twips) { mHeight = twips; }
    int Width() const { return mWidth; }
    void setWidth(int twips) { mWidth = twips; }
    bool Suppress() const { return mSuppress; }
    void setSuppress(bool suppress) { mSuppress = suppress; }
    int columns() const { return mColumns; }
    void setColumns(int columns) { mColumns = qBound(1, columns, 3); }
    // A details section that closes up: its objects are taken as rows by
    // their Top, and each row takes the height of what it shows for the
    // record (hidden and empty objects none), so the section shrinks or
    // grows with its content.
    bool canShrink() const { return mCanShrink; }
    void setCanShrink(bool shrink) { mCanShrink = shrink; }

    report::ReportObjects& ReportObjects() { return mObjects; }
    const report::ReportObjects& ReportObjects() const { return mObjects; }
    // Adds an object; its name must be new to the design.
    ReportObject& add(const QString& name, ObjectKind kind);

private:
    friend class ReportDesign;
    QString mName;
    AreaKind mKind;
    int mHeight = 0;
    int mWidth = 0;
    bool mSuppress = false;
    int mColumns = 1;
    bool mCanShrink = false;
    report::ReportObjects mObjects;
    ReportDesign* mDesign = nullptr;
};

using Sections = Collection<Section>;

template <class T>
T& Collection<T>::Item(int index) const
{
    if (index < 1 || index > Count())
        raiseError(9);
    return *mItems[std::size_t(index - 1)];
}

template <class T>
T* Collection<T>::find(const QString& name) const
{
    for (const auto& item : mItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

} // namespace pendrel::report
