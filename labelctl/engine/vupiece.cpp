/*
 * Draws a rectangle and the controls placed on it into a recording surface, on the printer, onto a
 * picture box or into a window, and keeps, announces and persists the settings involved. MFRender
 * is the shared screen path: RenderSelf and MFPaint each create a surface, let MFRender fill it,
 * play it back and delete it, while PrintSelf goes straight to the printer. Both walks take their
 * order from drawingOrder and call handDown just before a child draws, so settings reach the
 * children at drawing time, not when they are set. Flags keep MFPaint and Resize from re-entering
 * themselves.
 */
#include "labelctl/engine/vupiece.h"

#include "labelctl/control/propertyvalues.h"
#include "labelctl/engine/itemtextlayout.h"
#include "labelctl/engine/piecechild.h"
#include "labelctl/engine/referencedevice.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/include/vupropertybag.h"
#include "labelctl/records/stdobjects.h"
#include "labelctl/support/directprint.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"

#include <QScopeGuard>

#include <algorithm>
#include <numeric>

namespace vulbl {

namespace {

// A new piece's substitution list: one character, too short to hand down.
const QString NoSubstitution = QStringLiteral("\"");
constexpr OleColor DesignBackColor = 0x8000;
constexpr OleColor ButtonTextColor = 0x80000012;
// Any depth from 2 up draws the children, since MFRender tests only for a value below 2.
constexpr int16_t DrawAllDepth = 999;

// What a control without the drawing members fails with.
[[noreturn]] void notSupported()
{
    pendrel::raiseError(438, QStringLiteral("Object doesn't support this property or method"));
}

// A child's place on the surface or the page: the piece's place plus the
// child's own, rounded to whole twips.
int32_t childPosition(int32_t piece, int32_t child)
{
    // The sum is formed in double, so two large 32-bit values cannot overflow before CLng converts
    // the result. A piece at 1440 and a child at 360 give 1800.
    return pendrel::CLng(double(piece) + double(child));
}

// Colours are stored as 32-bit integers, system colours negative.
OleColor readColor(const PropertyBag& bag, const QString& key, OleColor defaultValue)
{
    // The default passes through int32_t so that both choices have one type: 0x80000012 is held as
    // -2147483630, and the cast through uint32_t restores its bits.
    return OleColor(uint32_t(asInt32(bag.ReadProperty(key)).value_or(int32_t(defaultValue))));
}

} // namespace

// Exactly one of the two pointers is set, by addChild or addControl. This accessor and the three
// below test child and otherwise follow other without a check.
QString vuPiece::Contained::name() const
{
    return child ? child->Name() : other->Name();
}

bool vuPiece::Contained::visible() const
{
    return child ? child->Visible() : other->Visible();
}

int32_t vuPiece::Contained::left() const
{
    return child ? child->Left() : other->Left();
}

int32_t vuPiece::Contained::top() const
{
    return child ? child->Top() : other->Top();
}

// mFont is declared before mAmbientFont, so it is ready when mAmbientFont copies it; swapping the
// declarations would copy a font not yet set. Both refer to the same font until setFont or
// ReadProperties replaces mFont.
vuPiece::vuPiece(FontRef ambientFont)
    : mFont(ambientFont ? ambientFont : newStdFont()), mAmbientFont(mFont),
      mTextSubstitute(NoSubstitution)
{
}

vuPiece::~vuPiece() = default;

// Only the address is kept and no method removes an entry, so the child must live as long as the
// piece is drawn, printed or resized.
void vuPiece::addChild(PieceChild& child)
{
    mControls.push_back(Contained{&child, nullptr});
}

void vuPiece::addControl(ContainedControl& control)
{
    mControls.push_back(Contained{nullptr, &control});
}

// The width is stored before Resize, so children refreshed by it already find the new value. A
// size change sends no property notice.
void vuPiece::setWidth(double twips)
{
    mWidth = twips;
    Resize();
}

void vuPiece::setHeight(double twips)
{
    mHeight = twips;
    Resize();
}

void vuPiece::setForeColor(OleColor color)
{
    mForeColor = color;
    changed(u"ForeColor");
}

void vuPiece::setEnabled(bool enabled)
{
    mEnabled = enabled;
    changed(u"Enabled");
}

void vuPiece::setFont(const FontRef& font)
{
    mFont = font;
    changed(u"Font");
}

// CInt narrows the value before the field is touched, so a failure there leaves the field as it
// was and sends no notice. setBorderStyle and setDepth follow the same order.
void vuPiece::setBackStyle(int32_t style)
{
    mBackStyle = pendrel::CInt(style);
    changed(u"BackStyle");
}

void vuPiece::setScaleHeight(float value)
{
    mScaleHeight = value;
    changed(u"ScaleHeight");
}

void vuPiece::setScaleWidth(float value)
{
    mScaleWidth = value;
    changed(u"ScaleWidth");
}

void vuPiece::setBorderStyle(int32_t style)
{
    mBorderStyle = pendrel::CInt(style);
    changed(u"BorderStyle");
}

void vuPiece::setDepth(int32_t depth)
{
    mDepth = pendrel::CInt(depth);
    changed(u"Depth");
}

// The listener is told first, then the window is repainted. When MFPaint declines, the new list
// waits for the next drawing.
void vuPiece::setTextSubstitute(const QString& list)
{
    mTextSubstitute = list;
    changed(u"TextSubstitute");
    MFPaint(100);
}

void vuPiece::setBackColor(OleColor color)
{
    mBackColor = color;
    changed(u"BackColor");
}

void vuPiece::setDontPaint(bool dontPaint)
{
    mDontPaint = dontPaint;
    changed(u"DontPaint");
}

void vuPiece::setPrintWhiteBacks(bool printWhiteBacks)
{
    mPrintWhiteBacks = printWhiteBacks;
    changed(u"PrintWhiteBacks");
}

// Setting a window paints nothing by itself. The pointer is not owned, so the window has to
// outlive its use here.
void vuPiece::setWindow(ReferenceDevice* window)
{
    mWindow = window;
}

void vuPiece::setPropertyChanged(std::function<void(QStringView)> notice)
{
    mPropertyChanged = std::move(notice);
}

void vuPiece::setPaintHandler(std::function<void()> paint)
{
    mPaint = std::move(paint);
}

// Setters call this after storing, so a listener that reads the property back gets the new value.
// Calling an empty std::function would throw, hence the test.
void vuPiece::changed(QStringView name)
{
    if (mPropertyChanged)
        mPropertyChanged(name);
}

int32_t vuPiece::wholeWidth() const
{
    return pendrel::CLng(mWidth);
}

int32_t vuPiece::wholeHeight() const
{
    return pendrel::CLng(mHeight);
}

// Items draw with the piece's DontPaint and, when it holds one, its
// substitution list; the bar code takes neither.
void vuPiece::handDown(PieceChild& child) const
{
    if (!child.takesPieceText())
        return;
    child.setDontPaint(mDontPaint);
    // A list of 1 or 2 characters, such as the one-character default, is not passed on, and the
    // child keeps the list it has.
    if (mTextSubstitute.size() > 2)
        child.setTextSubstitute(mTextSubstitute);
}

// The children in the order they are drawn: those that draw a picture
// first, then the others, each in the order they were placed. A picture
// never covers another child's text, where a layout lets their boxes
// overlap.
std::vector<size_t> vuPiece::drawingOrder() const
{
    // Indexes are partitioned instead of mControls, which stays in placing order. With text,
    // picture, text, picture at 0 to 3 the result is 1, 3, 0, 2. A ContainedControl has no child
    // pointer and so falls in the second group.
    std::vector<size_t> order(mControls.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_partition(order.begin(), order.end(), [this](size_t index) {
        const PieceChild* child = mControls[index].child;
        return child && child->drawsPicture();
    });
    return order;
}

void vuPiece::MFRender(vuMetaCls& surface, int32_t& left, int32_t& top)
{
    // Named so that it lives to the end of the call; an unnamed temporary would be gone before the
    // drawing starts.
    const LayoutJob job;
    // The rectangle is drawn on the caller's surface; should that fail, the
    // children are still drawn.
    try {
        // The size is converted inside the try, so a size that fails to convert costs the
        // rectangle but not the children.
        const int32_t width = wholeWidth();
        const int32_t height = wholeHeight();
        surface.BorderColor(mForeColor);
        surface.BorderStyle(moSolid);
        surface.BorderWidth(1);
        surface.FillColor(mBackColor);
        surface.DrawRect(left, top, width, height, true);
        if (mBorderStyle == 1) {
            surface.BorderColor(0);
            surface.DrawRect(left, top, width, height, false);
        }
    } catch (const pendrel::ProgramEnd&) {
        // The end of the program is not a drawing failure, so it must get past the catch-all here
        // and the one around the children.
        throw;
    } catch (...) {
    }
    if (mDepth < 2)
        return;

    bool reported = false;
    for (const size_t index : drawingOrder()) {
        const Contained& control = mControls[index];
        try {
            if (!control.visible())
                continue;
            // The error lands in the handler below, so a visible control that cannot draw itself
            // counts as a failed child.
            if (!control.child)
                notSupported();
            handDown(*control.child);
            // Each child gets fresh variables, because MFRender takes the position by reference
            // and a change made by one child must not shift the next.
            int32_t x = childPosition(left, control.left());
            int32_t y = childPosition(top, control.top());
            control.child->MFRender(surface, x, y);
        } catch (const pendrel::ProgramEnd&) {
            throw;
        } catch (...) {
            // One child is reported per drawing; a second failure is the
            // caller's to handle.
            if (reported)
                throw;
            reported = true;
            QString name;
            // Asking for the name can itself fail; the message then goes out with an empty name
            // and the walk continues.
            try {
                name = control.name();
            } catch (...) {
            }
            pendrel::MsgBox(QStringLiteral("vuPieceMFRender: Control not drawn = ") + name
                                + QChar(13)
                                + QStringLiteral("   ...currently controls in container MUST "
                                                 "have a .PrintSelf method"),
                            pendrel::vbOKOnly);
        }
    }
}

void vuPiece::PrintSelf(int32_t& left, int32_t& top)
{
    const LayoutJob job;
    runTrapped(u"PrintSelf", [&](TrappedSteps& step) {
        // The work is cut into small steps so that a failure in one leaves the later ones to run.
        // The rounded size and the child positions are worked out inside their steps for the same
        // reason.
        step([&] {
            auto& device = pendrel::printer();
            device.setDrawMode(13);
            device.setDrawStyle(0);
            device.setDrawWidth(1);
        });
        if (!mPrintWhiteBacks) {
            step([&] { pendrel::printer().setForeColor(oleToColor(mBackColor)); });
            step([&] { PrintRect(left, top, wholeWidth(), wholeHeight(), true); });
        }
        // A printed piece gets no frame: only the pen turns black.
        if (mBorderStyle == 1)
            step([&] { pendrel::printer().setForeColor(Qt::black); });
        for (const size_t index : drawingOrder()) {
            step([&] {
                const Contained& control = mControls[index];
                // Returning leaves only this step; the loop goes on with the next child.
                if (!control.visible())
                    return;
                if (!control.child)
                    notSupported();
                handDown(*control.child);
                int32_t x = childPosition(left, control.left());
                int32_t y = childPosition(top, control.top());
                control.child->PrintSelf(x, y);
            });
        }
    });
}

// The surface lives for this one call: it is filled, played back onto the target and deleted
// before the target refreshes. MFRender takes left first, so the two positions change places on
// the way.
void vuPiece::RenderSelf(ReferenceDevice& target, int32_t& top, int32_t& left, int16_t zoom)
{
    vuMetaCls surface;
    surface.CreateMetaObject(&target);
    MFRender(surface, left, top);
    surface.PrintMetaObject(&target, zoom);
    surface.DeleteMetaObject();
    target.refresh();
}

void vuPiece::MFPaint(int16_t scale)
{
    if (mDontPaint || mPainting || !mWindow)
        return;
    // Still set while the paint handler runs, so a handler or child that calls Refresh starts no
    // nested paint. The guard clears it on every way out, exceptions included.
    mPainting = true;
    const auto done = qScopeGuard([this] { mPainting = false; });
    vuMetaCls surface;
    surface.CreateMetaObject(mWindow);
    int32_t left = 0;
    int32_t top = 0;
    MFRender(surface, left, top);
    surface.PrintMetaObject(mWindow, scale);
    surface.DeleteMetaObject();
    if (mPaint)
        mPaint();
}

void vuPiece::Refresh()
{
    MFPaint(100);
}

// A child that sets the piece's size while being refreshed has the size stored but starts no
// second round, which could otherwise recurse without end. Controls that are not a PieceChild are
// passed by.
void vuPiece::Resize()
{
    if (mResizing)
        return;
    mResizing = true;
    const auto done = qScopeGuard([this] { mResizing = false; });
    for (const Contained& control : mControls) {
        if (control.child)
            control.child->Refresh();
    }
}

// Fields are set directly, so no property notice goes out. Each key and default must match
// WriteProperties, because a value left out there comes back only through the default given here.
void vuPiece::ReadProperties(const PropertyBag& bag)
{
    mForeColor = readColor(bag, QStringLiteral("ForeColor"), ButtonTextColor);
    // A value that does not fit its field reads as the field's default.
    mEnabled = asBool(bag.ReadProperty(QStringLiteral("Enabled"))).value_or(true);
    // A missing font and a stored null both end at the ambient font, so mFont is not left null by
    // a bag without one.
    mFont = asFont(bag.ReadProperty(QStringLiteral("Font"))).value_or(nullptr);
    if (!mFont)
        mFont = mAmbientFont;
    mBackStyle = asInt16(bag.ReadProperty(QStringLiteral("BackStyle"))).value_or(1);
    mBorderStyle = asInt16(bag.ReadProperty(QStringLiteral("BorderStyle"))).value_or(0);
    mDepth = asInt16(bag.ReadProperty(QStringLiteral("Depth"))).value_or(DrawAllDepth);
    Resize();
    mScaleHeight = asFloat(bag.ReadProperty(QStringLiteral("ScaleHeight"))).value_or(0);
    mScaleWidth = asFloat(bag.ReadProperty(QStringLiteral("ScaleWidth"))).value_or(0);
    mTextSubstitute =
        asText(bag.ReadProperty(QStringLiteral("TextSubstitute"))).value_or(NoSubstitution);
    mBackColor = readColor(bag, QStringLiteral("BackColor"), DesignBackColor);
    mDontPaint = asBool(bag.ReadProperty(QStringLiteral("DontPaint"))).value_or(false);
    mPrintWhiteBacks = asBool(bag.ReadProperty(QStringLiteral("PrintWhiteBacks"))).value_or(true);
}

// Colours are written as signed 32-bit integers, the form readColor takes back. Width, height,
// window and children are not saved, so whoever restores a piece has to supply them again.
void vuPiece::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("ForeColor"), int32_t(mForeColor), int32_t(ButtonTextColor));
    bag.WriteProperty(QStringLiteral("Enabled"), mEnabled, true);
    // The default is the font the piece was made with, so an unchanged font is not stored and a
    // restored piece takes its own ambient font.
    bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(mFont),
                      QVariant::fromValue(mAmbientFont));
    bag.WriteProperty(QStringLiteral("BackStyle"), mBackStyle, int16_t(1));
    bag.WriteProperty(QStringLiteral("BorderStyle"), mBorderStyle, int16_t(0));
    bag.WriteProperty(QStringLiteral("Depth"), mDepth, DrawAllDepth);
    bag.WriteProperty(QStringLiteral("ScaleHeight"), mScaleHeight, 0.0f);
    bag.WriteProperty(QStringLiteral("ScaleWidth"), mScaleWidth, 0.0f);
    bag.WriteProperty(QStringLiteral("TextSubstitute"), mTextSubstitute, NoSubstitution);
    bag.WriteProperty(QStringLiteral("BackColor"), int32_t(mBackColor), int32_t(DesignBackColor));
    bag.WriteProperty(QStringLiteral("DontPaint"), mDontPaint, false);
    bag.WriteProperty(QStringLiteral("PrintWhiteBacks"), mPrintWhiteBacks, true);
}

} // namespace vulbl
