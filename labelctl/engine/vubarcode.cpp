/*
 * Holds a bar code's settings and its encoded symbols, and draws them as a box with bars on a
 * recording surface, on the printer, or in a window of its own. Setting the text encodes it once;
 * drawBars and printBars then walk the same symbols from the start that postnet::place gives them.
 * Many setters store the value, announce it through changed and repaint with MFPaint, which
 * records MFRender's output and plays it into the window. Two flags keep a resize or a repaint
 * from starting inside itself.
 */
#include "labelctl/engine/vubarcode.h"

#include "labelctl/control/propertyvalues.h"
#include "labelctl/engine/postnet.h"
#include "labelctl/engine/referencedevice.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/include/vupropertybag.h"
#include "labelctl/support/directprint.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/printer/printer.h"
#include "platform/runtime/numbers.h"

#include <QScopeGuard>

namespace vulbl {

namespace {

// What the caption label shows before it is given the code.
const QString DesignCaption = QStringLiteral("orwBracode");
// Serves both as the text of a new control and as the default in the property bag, so a control
// still holding it stores no BarCode.
const QString SampleCode = QStringLiteral("45678");
const QString UnusedCaption = QStringLiteral("not used");

// Colours a new control and a bag without the key differ in: the picture
// box's design grey, and the colour a missing key reads as.
constexpr OleColor DesignBackColor = 0xC0C0C0;
// WriteProperties compares with this colour, not with the design grey. A control left grey
// therefore does store its colour and comes back grey.
constexpr OleColor StoredBackColor = 0xFF80FF;
// The outline of the background, in the control's own (button text) colour.
constexpr OleColor OwnForeColor = 0x80000012;

// A position in 32-bit twips; Overflow (6) beyond.
int32_t twips(int64_t value)
{
    return pendrel::CLng(double(value));
}

// Colours are stored as 32-bit integers, system colours negative.
OleColor readColor(const PropertyBag& bag, const QString& key, OleColor defaultValue)
{
    // The cast through uint32_t keeps the bit pattern: 0x80000012 is stored as -2147483630 and
    // reads back as 0x80000012.
    return OleColor(uint32_t(asInt32(bag.ReadProperty(key)).value_or(int32_t(defaultValue))));
}

} // namespace

// The symbols are encoded here as well, because drawing looks at mSymbols alone and not at
// mBarCode.
vuBarcode::vuBarcode()
    : mBarCode(SampleCode), mSymbols(EncodePostnet(SampleCode)), mCaption(UnusedCaption),
      mBackColor(DesignBackColor), mLabelText(DesignCaption)
{
}

vuBarcode::~vuBarcode() = default;

void vuBarcode::setWidth(double twipsWide)
{
    mWidth = pendrel::CLng(twipsWide);
    Resize();
}

void vuBarcode::setHeight(double twipsHigh)
{
    mHeight = pendrel::CLng(twipsHigh);
    Resize();
}

void vuBarcode::Move(int32_t left, int32_t top, double width, double height)
{
    // The position is stored without a repaint of its own; the single Resize at the end repaints
    // once, with both new dimensions in place.
    mLeft = left;
    mTop = top;
    mWidth = pendrel::CLng(width);
    mHeight = pendrel::CLng(height);
    Resize();
}

QString vuBarcode::BarCode() const
{
    // The getter also resets the label text, which is why that field is mutable.
    mLabelText = mBarCode;
    return mBarCode;
}

void vuBarcode::setBarCode(const QString& text)
{
    mBarCode = text;
    // Must follow every change of mBarCode, or the old bars would still be drawn. A text without
    // digits leaves no symbols, and the box is then drawn without bars.
    mSymbols = EncodePostnet(text);
    mLabelText = text;
    // The notice goes out before the repaint: a listener reads the new value while the window
    // still shows the old picture.
    changed(u"BarCode");
    MFPaint(100);
}

void vuBarcode::setCaption(const QString& caption)
{
    mCaption = caption;
    changed(u"Caption");
}

void vuBarcode::setAutoSize(bool autoSize)
{
    mAutoSize = autoSize;
    changed(u"AutoSize");
}

void vuBarcode::setBarHeight(int32_t height)
{
    mBarHeight = height;
    changed(u"BarHeight");
}

void vuBarcode::setPicture(const PictureRef& picture)
{
    mPicture = picture;
    changed(u"Picture");
}

void vuBarcode::setAlignment(int32_t alignment)
{
    mAlignment = pendrel::CInt(alignment);
    changed(u"Alignment");
    MFPaint(100);
}

void vuBarcode::setAlignHorizontal(int32_t value)
{
    // Converted before anything is stored, so a value such as 40000 raises its error with the old
    // alignment kept, no notice sent and no repaint.
    mAlignHorizontal = pendrel::CInt(value);
    changed(u"AlignHorizontal");
    MFPaint(100);
}

void vuBarcode::setAlignVertical(int32_t value)
{
    mAlignVertical = pendrel::CInt(value);
    changed(u"AlignVertical");
    MFPaint(100);
}

void vuBarcode::setForeColor(OleColor color)
{
    mForeColor = color;
    changed(u"ForeColor");
    MFPaint(100);
}

bool vuBarcode::CaptionVisible() const
{
    mLabelVisible = mCaptionVisible;
    return mCaptionVisible;
}

void vuBarcode::setCaptionVisible(bool visible)
{
    mCaptionVisible = visible;
    mLabelVisible = visible;
    changed(u"CaptionVisible");
    MFPaint(100);
}

void vuBarcode::setBackColor(OleColor color)
{
    mBackColor = color;
    // The window clears to its own back colour at the start of a repaint, so it has to learn the
    // new colour before MFPaint runs.
    if (mWindow)
        mWindow->setBackColor(oleToColor(color));
    changed(u"BackColor");
    MFPaint(100);
}

void vuBarcode::setDontPaint(bool dontPaint)
{
    // Nothing is repainted here. After a change back to False the window keeps its old picture
    // until something else calls for a paint.
    mDontPaint = dontPaint;
    changed(u"DontPaint");
}

void vuBarcode::setWindow(ReferenceDevice* window)
{
    // The pointer is borrowed, and null detaches the window. Attaching one only hands over the
    // back colour; the bars appear with the next MFPaint.
    mWindow = window;
    if (mWindow)
        mWindow->setBackColor(oleToColor(mBackColor));
}

void vuBarcode::setPropertyChanged(std::function<void(QStringView)> notice)
{
    mPropertyChanged = std::move(notice);
}

void vuBarcode::changed(QStringView name)
{
    if (mPropertyChanged)
        mPropertyChanged(name);
}

void vuBarcode::Refresh()
{
    Resize();
}

void vuBarcode::Resize()
{
    if (mResizing)
        return;
    mResizing = true;
    // Lowers the flag even if painting throws; left raised, it would make later resizes return at
    // once.
    const auto done = qScopeGuard([this] { mResizing = false; });
    // Raised before painting so that a full bar fits in the box: a height of 100 becomes 190,
    // while 375 stays.
    if (mHeight < postnet::FullHeight)
        mHeight = postnet::FullHeight;
    MFPaint(100);
}

void vuBarcode::MFPaint(int16_t scale)
{
    if (mDontPaint || mPainting || !mWindow)
        return;
    mPainting = true;
    const auto done = qScopeGuard([this] { mPainting = false; });
    // The order matters: clear the window, open the recording against it, draw, play the recording
    // back at the wanted scale, then release it.
    mWindow->clear();
    vuMetaCls surface;
    surface.CreateMetaObject(mWindow);
    // MFRender takes its position by reference, so the window's origin needs variables of its own.
    int32_t left = 0;
    int32_t top = 0;
    MFRender(surface, left, top);
    surface.PrintMetaObject(mWindow, scale);
    surface.DeleteMetaObject();
}

void vuBarcode::MFRender(vuMetaCls& surface, int32_t& left, int32_t& top)
{
    runTrapped(u"MFRender", [&](TrappedSteps& step) {
        step([&] {
            // Outline and fill are set first because the rectangle is drawn with them. They form a
            // separate step from the drawing, so an error passed over here still leaves the box
            // and bars to be tried.
            surface.BorderColor(OwnForeColor);
            surface.BorderStyle(moSolid);
            surface.BorderWidth(1);
            surface.FillColor(mBackColor);
        });
        step([&] { surface.DrawRect(left, top, mWidth, mHeight, true); });
        step([&] { drawBars(surface, left, top, mWidth, mHeight); });
    });
}

// The bars as lines of one pen, set once for the whole code.
void vuBarcode::drawBars(vuMetaCls& surface, int32_t left, int32_t top, int32_t width,
                         int32_t height)
{
    // The bars are black whatever mForeColor says; that colour belongs to the caption label.
    surface.BorderColor(0);
    surface.BorderStyle(moSolid);
    surface.BorderWidth(2);
    surface.FillColor(0);
    const postnet::Placement at = postnet::place(left, top, width, height, mAlignHorizontal,
                                                 mAlignVertical, int(mSymbols.size()));
    const int32_t baseline = twips(at.baseline);
    // With y growing downwards, the tops are the baseline minus a height. A box at top 0 aligned
    // to the top has its baseline at 190, full bars reaching up to 12 and half bars to 130.
    const int32_t fullTop = twips(at.baseline - postnet::ScreenFullHeight);
    const int32_t halfTop = twips(at.baseline - postnet::ScreenHalfHeight);
    int64_t slot = at.firstSlot;
    for (const QChar symbol : mSymbols) {
        // Tests where the slot begins, not where its bar ends. A left-aligned box 200 twips wide
        // at 0 draws the slots at 0, 66, 132 and 198 and drops the rest.
        if (slot > at.lastSlot)
            break;
        const int32_t x = twips(slot + postnet::ScreenOffset);
        surface.DrawLine(x, baseline, x, symbol == postnet::FullBar ? fullTop : halfTop);
        slot += postnet::Pitch;
    }
}

void vuBarcode::PrintSelf(int32_t& left, int32_t& top)
{
    runTrapped(u"PrintSelf", [&](TrappedSteps& step) {
        step([&] {
            auto& device = pendrel::printer();
            device.setDrawMode(13);
            device.setDrawStyle(0);
            device.setDrawWidth(1);
        });
        // With white backs the paper itself serves as the background and no box is filled.
        if (!mPrintWhiteBacks) {
            // Set ahead of PrintRect, which takes no colour argument. printBars switches to black
            // afterwards, so the background has to be printed before the bars.
            step([&] { pendrel::printer().setForeColor(oleToColor(mBackColor)); });
            step([&] { PrintRect(left, top, mWidth, mHeight, true); });
        }
        step([&] { printBars(left, top, mWidth, mHeight); });
    });
}

// Each bar is a filled box rising from the baseline. The page's margins and
// an envelope's shift are taken once for the code rather than per bar; a
// printer error on one bar leaves the others to print.
void vuBarcode::printBars(int32_t left, int32_t top, int32_t width, int32_t height)
{
    runTrapped(u"PrintBar", [&](TrappedSteps& step) {
        step([&] {
            auto& device = pendrel::printer();
            device.setForeColor(Qt::black);
            device.setDrawWidth(1);
        });
        // Remains (0, 0) if the next step fails; the bars are then placed by slot and baseline
        // alone.
        QPointF origin;
        step([&] {
            const QPoint shift = EnvelopeShift();
            origin = QPointF(shift.x() - LeftMargin(), shift.y() - TopMargin());
        });
        const postnet::Placement at = postnet::place(left, top, width, height, mAlignHorizontal,
                                                     mAlignVertical, int(mSymbols.size()));
        // The negative heights make each box grow upwards from the baseline.
        const QPointF full(postnet::PrintedWidth, -postnet::FullHeight);
        const QPointF half(postnet::PrintedWidth, -postnet::HalfHeight);
        int64_t slot = at.firstSlot;
        for (const QChar symbol : mSymbols) {
            if (slot > at.lastSlot)
                break;
            step([&] {
                const QPointF corner = origin + QPointF(double(slot), double(at.baseline));
                pendrel::printer().Line(corner,
                                        corner + (symbol == postnet::FullBar ? full : half),
                                        pendrel::LineShape::FilledBox);
            });
            // Advanced outside the step, so a bar that fails still uses up its slot and the bars
            // after it keep their places.
            slot += postnet::Pitch;
        }
    });
}

// Assigns the fields directly instead of through the setters, so no property notices go out and
// the window is not repainted for every value.
void vuBarcode::ReadProperties(const PropertyBag& bag)
{
    MFPaint(100);
    // A value that does not fit its field reads as the field's default.
    mAutoSize = asBool(bag.ReadProperty(QStringLiteral("AutoSize"))).value_or(false);
    mAlignHorizontal = asInt16(bag.ReadProperty(QStringLiteral("AlignHorizontal"))).value_or(0);
    mAlignVertical = asInt16(bag.ReadProperty(QStringLiteral("AlignVertical"))).value_or(0);
    mPicture = asPicture(bag.ReadProperty(QStringLiteral("Picture"))).value_or(nullptr);
    mBarHeight = asInt32(bag.ReadProperty(QStringLiteral("BarHeight"))).value_or(100);
    mBarCode = asText(bag.ReadProperty(QStringLiteral("BarCode"))).value_or(SampleCode);
    // Bypassing setBarCode means the symbols have to be brought in line by hand.
    mSymbols = EncodePostnet(mBarCode);
    mCaption = asText(bag.ReadProperty(QStringLiteral("Caption"))).value_or(UnusedCaption);
    mForeColor = readColor(bag, QStringLiteral("ForeColor"), 0);
    mCaptionVisible = asBool(bag.ReadProperty(QStringLiteral("CaptionVisible"))).value_or(true);
    mLabelVisible = mCaptionVisible;
    mLabelText = mBarCode;
    mBackColor = readColor(bag, QStringLiteral("BackColor"), StoredBackColor);
    if (mWindow)
        mWindow->setBackColor(oleToColor(mBackColor));
    // Runs under the DontPaint value held before this read. A stored True is taken up just below
    // and so holds back later paints, not this one.
    MFPaint(100);
    mDontPaint = asBool(bag.ReadProperty(QStringLiteral("DontPaint"))).value_or(false);
    mPrintWhiteBacks = asBool(bag.ReadProperty(QStringLiteral("PrintWhiteBacks"))).value_or(true);
}

void vuBarcode::WriteProperties(PropertyBag& bag) const
{
    // Each default here has to equal the fallback in ReadProperties: a value equal to its default
    // is left out of the bag and comes back as that fallback.
    bag.WriteProperty(QStringLiteral("AutoSize"), mAutoSize, false);
    bag.WriteProperty(QStringLiteral("AlignHorizontal"), mAlignHorizontal, int16_t(0));
    bag.WriteProperty(QStringLiteral("AlignVertical"), mAlignVertical, int16_t(0));
    bag.WriteProperty(QStringLiteral("Picture"), QVariant::fromValue(mPicture),
                      QVariant::fromValue(PictureRef()));
    bag.WriteProperty(QStringLiteral("BarHeight"), mBarHeight, 100);
    bag.WriteProperty(QStringLiteral("BarCode"), mBarCode, SampleCode);
    bag.WriteProperty(QStringLiteral("Caption"), mCaption, UnusedCaption);
    // Written as signed 32-bit numbers, the form readColor expects.
    bag.WriteProperty(QStringLiteral("ForeColor"), int32_t(mForeColor), int32_t(0));
    bag.WriteProperty(QStringLiteral("CaptionVisible"), mCaptionVisible, true);
    bag.WriteProperty(QStringLiteral("BackColor"), int32_t(mBackColor),
                      int32_t(StoredBackColor));
    bag.WriteProperty(QStringLiteral("DontPaint"), mDontPaint, false);
    bag.WriteProperty(QStringLiteral("PrintWhiteBacks"), mPrintWhiteBacks, true);
}

} // namespace vulbl
