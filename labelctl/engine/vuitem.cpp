/*
 * Keeps an item's text, font, alignment and substitution list, and paints the item by recording it
 * and playing the recording back. The picture, back colour and border live in mItemPic, which is
 * also the device MFPaint records against and plays onto. Setters store a value and announce it
 * through changed; some then resize the box or repaint, while others wait for the next paint.
 * LayoutChildren builds the caption from the text and the list just before MFPaint records.
 */
#include "labelctl/engine/vuitem.h"

#include "labelctl/control/propertyvalues.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/include/vupropertybag.h"
#include "labelctl/records/stdobjects.h"
#include "labelctl/support/strlib.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

namespace vulbl {

namespace {

// Lies above the signed 32-bit range, which is why the back colour travels through the property
// bag as a double.
constexpr OleColor WindowBackground = 0x80000005;

// Raises Overflow (6) instead of letting the cast wrap: 40000 would otherwise turn into -25536.
// Callers convert before they store, so a refused value leaves the field as it was.
int16_t sixteenBits(int32_t value)
{
    if (value < INT16_MIN || value > INT16_MAX)
        pendrel::raiseError(6);
    return int16_t(value);
}

// Runs a body with a flag raised; a body already running leaves at once.
template <class Body>
void guarded(bool& flag, Body&& body)
{
    if (flag)
        return;
    flag = true;
    // The destructor lowers the flag even when the body throws. Without it, one failed paint would
    // block all later ones.
    struct Lower
    {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{flag};
    body();
}

FontRef arial10()
{
    FontRef font = newStdFont();
    font->setName(QStringLiteral("Arial"));
    font->setSize(10);
    return font;
}

} // namespace

vuItem::vuItem()
    : mSurfaceFont(arial10()),
      mFont(arial10()),
      mPrinterMeasurer(std::make_shared<PrinterMeasurer>()),
      mScreenMeasurer(std::make_shared<ScreenMeasurer>())
{
    // Gives the box its size and a cleared surface before anything is painted.
    mItemPic.move(0, 0, mWidth, mHeight);
    mItemPic.clear();
}

void vuItem::setMeasurers(std::shared_ptr<ItemMeasurer> printer,
                          std::shared_ptr<ItemMeasurer> screen)
{
    // A null argument keeps the present measurer, so a caller can replace just one, and the
    // defaults made in the constructor are not lost.
    if (printer)
        mPrinterMeasurer = std::move(printer);
    if (screen)
        mScreenMeasurer = std::move(screen);
}

int32_t vuItem::Left() const
{
    return pendrel::CLng(mLeft);
}

int32_t vuItem::Top() const
{
    return pendrel::CLng(mTop);
}

void vuItem::setWidth(float twips)
{
    mWidth = twips;
    // Only the picture box is moved to the new size; the contents are drawn again at the next
    // paint.
    Resize();
}

void vuItem::setHeight(float twips)
{
    mHeight = twips;
    Resize();
}

void vuItem::changed(const char* property)
{
    if (mEvents.propertyChanged)
        mEvents.propertyChanged(QString::fromLatin1(property));
}

void vuItem::selfPaintUnlessHeld()
{
    if (!mDontPaint)
        MFPaint(100);
}

void vuItem::setEnabled(bool enabled)
{
    mEnabled = enabled;
    changed("Enabled");
}

void vuItem::setBackStyle(int32_t style)
{
    mBackStyle = sixteenBits(style);
    changed("BackStyle");
    MFPaint(100);
}

void vuItem::setFontColor(int32_t color)
{
    mFontColor = color;
    changed("FontColor");
}

void vuItem::setFont(FontRef font)
{
    // Null is accepted: layoutFont then falls back to Arial 10. There is no repaint, so the new
    // font shows when the item is next drawn.
    mFont = std::move(font);
    changed("Font");
}

void vuItem::setAlignVertical(int32_t align)
{
    mAlignVertical = sixteenBits(align);
    changed("AlignVertical");
    Resize();
}

void vuItem::setLineSpacing(int32_t spacing)
{
    mLineSpacing = sixteenBits(spacing);
    changed("LineSpacing");
}

void vuItem::setWrap(bool wrap)
{
    mWrap = wrap;
    changed("Wrap");
}

void vuItem::setTextControl(const QString& text)
{
    mTextControl = text;
    changed("TextControl");
    // Resize does not rebuild the caption; the new text reaches it when LayoutChildren next runs.
    Resize();
}

void vuItem::setTextSubstitute(const QString& list)
{
    mTextSubstitute = list;
    changed("TextSubstitute");
    selfPaintUnlessHeld();
}

void vuItem::setForeColor(OleColor color)
{
    mForeColor = color;
    changed("ForeColor");
    selfPaintUnlessHeld();
}

void vuItem::setDontPaint(bool dontPaint)
{
    mDontPaint = dontPaint;
    changed("DontPaint");
}

void vuItem::setBackColor(OleColor color)
{
    // The colour has no field in the item itself; WriteProperties reads it back from the box.
    mItemPic.setOleBackColor(color);
    changed("BackColor");
    selfPaintUnlessHeld();
}

void vuItem::setPicture(PictureRef picture)
{
    mItemPic.setPicture(std::move(picture));
    changed("Picture");
}

void vuItem::setBorderStyle(int32_t style)
{
    mItemPic.setBorderStyle(style);
    // Kept beside the box's own setting because WriteProperties saves this field.
    mBorderStyleField = style;
    changed("BorderStyle");
}

void vuItem::setAlignHorizontal(int32_t align)
{
    const int16_t value = sixteenBits(align);
    // Two different errors are possible: 40000 already fails above with 6, while 3 fits 16 bits
    // and fails here with 380. Either way the old alignment stays.
    if (value < 0 || value > 2)
        pendrel::raiseError(380);
    mAlignHorizontal = value;
    changed("AlignHorizontal");
}

QString vuItem::substitutedText() const
{
    return SubstituteFields(mTextControl, mTextSubstitute, QStringLiteral("^"),
                            QStringLiteral("|"));
}

QFont vuItem::layoutFont() const
{
    return mFont ? itemQFont(*mFont) : QFont(QStringLiteral("Arial"), 10);
}

void vuItem::LayoutChildren()
{
    // Puts the box back at 0, since Resize leaves it at 100 from the left.
    mItemPic.move(0, 0, mWidth, mHeight);
    mCaption = substitutedText();
}

void vuItem::Resize()
{
    guarded(mResizing, [&] { mItemPic.move(100, 0, mWidth, mHeight); });
}

void vuItem::MFPaint(int16_t scale)
{
    if (mDontPaint)
        return;
    guarded(mPainting, [&] {
        // Clearing and layout come before the recording, so the surface is created against a box
        // of the current size and the caption is up to date.
        mItemPic.clear();
        LayoutChildren();
        vuMetaCls surface;
        surface.CreateMetaObject(&mItemPic);
        int32_t left = 0;
        int32_t top = 0;
        MFRender(surface, left, top);
        surface.PrintMetaObject(&mItemPic, scale);
        surface.DeleteMetaObject();
        // Called while the painting flag is still up, so a handler that asks this item to paint
        // again returns at once instead of recursing.
        if (mEvents.paint)
            mEvents.paint();
    });
}

// Takes top before left, the reverse of MFRender. Both are int32_t references, so swapped
// arguments would compile without a warning. DontPaint is not consulted here.
void vuItem::RenderSelf(ReferenceDevice& target, int32_t& top, int32_t& left, int16_t zoom)
{
    vuMetaCls surface;
    surface.CreateMetaObject(&target);
    MFRender(surface, left, top);
    surface.PrintMetaObject(&target, zoom);
    surface.DeleteMetaObject();
}

void vuItem::MFCreate(std::unique_ptr<vuMetaCls>& surface, ReferenceDevice& target)
{
    // MFCreate, MFPrint and MFClose are the steps of RenderSelf taken apart, letting the caller
    // draw in between. A surface already held by the pointer is replaced.
    surface = std::make_unique<vuMetaCls>();
    surface->CreateMetaObject(&target);
}

void vuItem::MFPrint(vuMetaCls& surface, ReferenceDevice& target)
{
    surface.PrintMetaObject(&target, 100);
}

void vuItem::MFClose(std::unique_ptr<vuMetaCls>& surface)
{
    if (surface)
        surface->DeleteMetaObject();
    // Leaves the pointer null, so closing twice does nothing the second time.
    surface.reset();
}

void vuItem::Refresh()
{
    // Only passes the request on to the listener; the item does not repaint itself.
    if (mEvents.refresh)
        mEvents.refresh();
}

// Sets the fields directly, with no notices and no repaint.
void vuItem::InitProperties()
{
    mSurfaceFont = arial10();
    mSurfaceForeColor = 0;
    mBorder = 0;
    mAlignVertical = 1;
    mLineSpacing = 0;
    mWrap = false;
    mTextControl = QStringLiteral("0");
    mTextSubstitute = QStringLiteral("0");
    mDontPaint = false;
    mBorderStyleField = 1;
    mPrintWhiteBacks = true;
}

void vuItem::ReadProperties(const PropertyBag& bag, const FontRef& ambientFont)
{
    // Defaults work at two levels: the one passed here covers a missing key, and value_or at each
    // call covers a stored value of the wrong kind.
    auto read = [&](const char* key, const QVariant& defaultValue) {
        return bag.ReadProperty(QString::fromLatin1(key), defaultValue);
    };
    mEnabled = asBool(read("Enabled", true)).value_or(true);
    mBackStyle = asInt16(read("BackStyle", 1)).value_or(1);
    mItemPic.setPicture(asPicture(read("Picture", QVariant())).value_or(nullptr));
    mFont = asFont(read("Font", QVariant::fromValue(ambientFont))).value_or(ambientFont);
    mBorder = asInt16(read("Border", 0)).value_or(0);
    mAlignVertical = asInt16(read("AlignVertical", 1)).value_or(1);
    mLineSpacing = asInt16(read("LineSpacing", 0)).value_or(0);
    mWrap = asBool(read("Wrap", false)).value_or(false);
    mTextControl = asText(read("TextControl", QStringLiteral("0"))).value_or(QStringLiteral("0"));
    mTextSubstitute =
        asText(read("TextSubstitute", QStringLiteral("0"))).value_or(QStringLiteral("0"));
    mDontPaint = asBool(read("DontPaint", false)).value_or(false);
    const std::optional<double> back = asNumber(read("BackColor", double(WindowBackground)));
    // Going through int64_t keeps system colours whole: 2147483653 and its signed form -2147483643
    // both end as 0x80000005.
    mItemPic.setOleBackColor(back ? OleColor(int64_t(*back)) : WindowBackground);

    // Holds the raw text for now. The paint that follows replaces it with the substituted text,
    // unless DontPaint was read as True.
    mCaption = mTextControl;
    // Painted before the alignment and border are read back.
    selfPaintUnlessHeld();

    const int16_t align = asInt16(read("AlignHorizontal", 0)).value_or(0);
    // The same range rule as in setAlignHorizontal. When it raises, the values read above are
    // already in place, while the border style and PrintWhiteBacks keep their former ones.
    if (align < 0 || align > 2)
        pendrel::raiseError(380);
    mAlignHorizontal = align;
    const int16_t border = asInt16(read("BorderStyle", 1)).value_or(1);
    mBorderStyleField = border;
    mItemPic.setBorderStyle(border);
    mPrintWhiteBacks = asBool(read("PrintWhiteBacks", true)).value_or(true);
}

void vuItem::WriteProperties(PropertyBag& bag, const FontRef& ambientFont) const
{
    auto write = [&](const char* key, const QVariant& value, const QVariant& defaultValue) {
        bag.WriteProperty(QString::fromLatin1(key), value, defaultValue);
    };
    write("Enabled", mEnabled, true);
    write("BackStyle", int(mBackStyle), 1);
    // Stored only when there is one; a missing key reads back as no picture.
    if (mItemPic.picture())
        bag.WriteProperty(QStringLiteral("Picture"), QVariant::fromValue(mItemPic.picture()));
    // An item whose font equals the ambient one relies on ReadProperties being given that ambient
    // font again.
    write("Font", QVariant::fromValue(mFont), QVariant::fromValue(ambientFont));
    write("Border", int(mBorder), 0);
    write("AlignVertical", int(mAlignVertical), 1);
    write("LineSpacing", int(mLineSpacing), 0);
    write("Wrap", mWrap, false);
    write("TextControl", mTextControl, QStringLiteral("0"));
    write("TextSubstitute", mTextSubstitute, QStringLiteral("0"));
    write("DontPaint", mDontPaint, false);
    write("BackColor", double(mItemPic.oleBackColor()), double(WindowBackground));
    write("AlignHorizontal", int(mAlignHorizontal), 0);
    write("BorderStyle", int(mBorderStyleField), 1);
    write("AlignHorizontal", int(mAlignHorizontal), 0);
    write("PrintWhiteBacks", mPrintWhiteBacks, true);
}

} // namespace vulbl
