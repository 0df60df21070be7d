/*
 * Turns drawing calls given in twips into pixel operations in a MetaFile and plays that recording
 * back onto a device at a percentage. CreateMetaObject has to come first for anything to be
 * recorded: it opens the recording, derives the twips-per-pixel ratios that the conversions divide
 * by, and keeps the device whose font the text starts from. The drawing calls convert and round
 * their coordinates and pass the result to record, with pen and font built anew for the call. The
 * first PrintMetaObject moves the recording from mRecording to mRetained, so drawing after it is
 * dropped while further plays reuse the same picture.
 */
#include "labelctl/engine/vumetacls.h"

#include "labelctl/engine/drawnobject.h"
#include "labelctl/engine/referencedevice.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

#include <QFontMetrics>

#include <limits>

using pendrel::raiseError;
using pendrel::roundHalfEven;

namespace vulbl {

namespace {

constexpr int ObjectNotSet = 91;
constexpr int Overflow = 6;
constexpr int DivisionByZero = 11;

// A 32-bit sum or product; beyond the range, the runtime's overflow.
int32_t checked(int64_t value)
{
    // Callers do the sum or product in 64 bits, so it cannot wrap before this test sees it;
    // 2147483647 + 1 raises error 6 instead of turning negative.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        raiseError(Overflow);
    return int32_t(value);
}

int whole(double value)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(roundHalfEven(value));
}

// A font weight of the graphics interface (0 meaning normal) as Qt takes it.
QFont::Weight qtWeight(int weight)
{
    if (weight <= 0)
        return QFont::Normal;
    // Qt takes weights up to 1000, so larger values are cut to that.
    return QFont::Weight(std::min(weight, 1000));
}

// Frame edge in hundredths of a millimetre for a pixel edge of the device.
int32_t frameEdge(int pixels, int millimetres, int devicePixels)
{
    // Both products must fit 32 bits, or error 6 is raised. 800 pixels on a device 320 mm and 1280
    // pixels wide give 800 * 320 * 100 = 25600000, and divided by 1280 that is 20000, or 200 mm.
    // CreateMetaObject has ruled out a pixel count of zero before it calls this.
    const int32_t product = checked(checked(int64_t(pixels) * millimetres) * int64_t(100));
    return whole(double(product) / devicePixels);
}

} // namespace

// A font made for one text call: the font itself, sized in reference pixels,
// and its measures.
struct vuMetaCls::TextFont
{
    QFont font;
    int cellHeight = 0;
    int ascent = 0;
    int escapement = 0;
};

vuMetaCls::vuMetaCls() = default;
vuMetaCls::~vuMetaCls() = default;

bool vuMetaCls::CreateMetaObject(ReferenceDevice* pDevice)
{
    if (!pDevice)
        raiseError(ObjectNotSet);
    mReference = pDevice;
    // A picture kept from an earlier play has to go, because PrintMetaObject closes a recording
    // only while mRetained is null and would otherwise replay the old one.
    if (mRetained)
        DeleteMetaObject();
    if (mRecording)
        return false;

    const QSize dpi = pDevice->logicalDpi();
    const QSize millimetres = pDevice->sizeMillimetres();
    const QSize pixels = pDevice->sizePixels();
    mDeviceWidthMM = millimetres.width();
    mDeviceHeightMM = millimetres.height();
    mDeviceWidthPx = pixels.width();
    mDeviceHeightPx = pixels.height();
    // These values are divisors below and in frameEdge, so a device that reports none of them as
    // positive, or just one as zero, gets no recording.
    if (dpi.width() <= 0 || dpi.height() <= 0 || mDeviceWidthPx <= 0 || mDeviceHeightPx <= 0)
        return false;
    // The ratio is kept as a whole number: 96 dpi gives 15, while 600 dpi gives 2.4, kept as 2.
    // From 2880 dpi upwards it rounds to 0, which toPixelsX and toPixelsY answer with error 11.
    mTwipsPerPixelX = whole(1440.0 / dpi.width());
    mTwipsPerPixelY = whole(1440.0 / dpi.height());

    const QRect client = pDevice->clientRect();
    mFrameRect.left = frameEdge(client.left(), mDeviceWidthMM, mDeviceWidthPx);
    mFrameRect.top = frameEdge(client.top(), mDeviceHeightMM, mDeviceHeightPx);
    // The far edges are left plus width and top plus height, since QRect::right() and bottom() lie
    // one pixel short of that.
    mFrameRect.right = frameEdge(client.left() + client.width(), mDeviceWidthMM, mDeviceWidthPx);
    mFrameRect.bottom = frameEdge(client.top() + client.height(), mDeviceHeightMM, mDeviceHeightPx);
    mRecording = std::make_shared<MetaFile>(mFrameRect, millimetres, pixels);
    return true;
}

int32_t vuMetaCls::GetBorderStyleAPI(int16_t vbStyle) const
{
    // The two numberings differ: a control counts 0 as none and 1 as solid, the pen counts 0 as
    // solid and 5 as none. Only 6 is the same in both, and an unknown style draws solid.
    switch (vbStyle) {
    case 0: return moNone;
    case 1: return moSolid;
    case 2: return moDash;
    case 3: return moDot;
    case 4: return moDashDot;
    case 5: return moDashDotDot;
    case 6: return moInsideSolid;
    default: return moSolid;
    }
}

bool vuMetaCls::PrintMetaObject(ReferenceDevice* pDevice, int16_t pSize)
{
    // Each step goes on when the one before it failed.
    auto attempt = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    attempt([&] {
        // Closing empties mRecording, so this runs just once per recording; a later play finds
        // mRetained set and goes straight to it.
        if (!mRetained)
            mRetained = CloseMetaObject(mRecording);
    });
    attempt([&] {
        if (!pDevice)
            raiseError(ObjectNotSet);
        const QSize millimetres = pDevice->sizeMillimetres();
        const QSize pixels = pDevice->sizePixels();
        mDeviceWidthMM = millimetres.width();
        mDeviceHeightMM = millimetres.height();
        mDeviceWidthPx = pixels.width();
        mDeviceHeightPx = pixels.height();
        if (!mRetained || mDeviceWidthMM <= 0 || mDeviceHeightMM <= 0)
            return;
        const RectL& frame = mRetained->frame();
        const double scale = pSize / 100.0;
        // Reverses frameEdge for the playing device, then applies the scale. A frame edge of 20000
        // on a device 1280 pixels and 320 mm wide gives 1280 * 20000 / 32000 = 800 pixels, and 400
        // at 50 percent.
        auto edgeX = [&](int edge) {
            return whole(mDeviceWidthPx * double(edge) / (mDeviceWidthMM * 100.0) * scale);
        };
        auto edgeY = [&](int edge) {
            return whole(mDeviceHeightPx * double(edge) / (mDeviceHeightMM * 100.0) * scale);
        };
        mFrameRect = {edgeX(frame.left), edgeY(frame.top), edgeX(frame.right), edgeY(frame.bottom)};
    });
    attempt([&] {
        if (pDevice && mRetained)
            pDevice->play(mRetained,
                          QRectF(QPointF(mFrameRect.left, mFrameRect.top),
                                 QPointF(mFrameRect.right, mFrameRect.bottom)));
    });
    attempt([&] {
        if (pDevice)
            pDevice->refresh();
    });
    return false;
}

std::shared_ptr<const MetaFile> vuMetaCls::CloseMetaObject(const std::shared_ptr<MetaFile>& phdcMeta)
{
    // Only the recording that is open now can be closed; null or another one gives null and leaves
    // the open one alone.
    if (!phdcMeta || phdcMeta != mRecording)
        return nullptr;
    // The copy is taken before the reset because phdcMeta may refer to mRecording itself, as it
    // does when PrintMetaObject calls, and is then null afterwards.
    std::shared_ptr<const MetaFile> closed = mRecording;
    mRecording.reset();
    return closed;
}

bool vuMetaCls::DeleteMetaObject()
{
    // Lets go of the closed picture only; an open recording stays open.
    mRetained.reset();
    return false;
}

void vuMetaCls::ForeColor(float value)
{
    mForeColor = checked(int64_t(roundHalfEven(value)));
}

int vuMetaCls::toPixelsX(double twips) const
{
    if (mTwipsPerPixelX == 0)
        raiseError(DivisionByZero);
    return whole(twips / mTwipsPerPixelX);
}

int vuMetaCls::toPixelsY(double twips) const
{
    if (mTwipsPerPixelY == 0)
        raiseError(DivisionByZero);
    return whole(twips / mTwipsPerPixelY);
}

MetaPen vuMetaCls::pen() const
{
    // The settings are copied and the colour converted now, so changing them later does not alter
    // operations already recorded.
    return MetaPen{mBorderStyle, mBorderWidth, oleToColor(mBorderColor)};
}

void vuMetaCls::record(MetaRecord op)
{
    // Without an open recording the drawing goes nowhere, quietly.
    if (mRecording)
        mRecording->add(std::move(op));
}

vuMetaCls::TextFont vuMetaCls::fontOf(const QFont& deviceFont, int escapement) const
{
    // The font is sized by its em in whole device pixels, as the device
    // itself resolves a point size, and matched by the cell height that gives.
    const int dpi = mReference->logicalDpi().height();
    const double points = deviceFont.pointSizeF();
    // 10 points at 96 dpi give 13.33, so an em of 13 pixels. A font sized in pixels reports a
    // point size of -1 in Qt and keeps its pixel size.
    const int em = points > 0 ? whole(points * dpi / 72.0) : deviceFont.pixelSize();
    TextFont made;
    made.font = deviceFont;
    made.font.setPixelSize(std::max(em, 1));
    const QFontMetrics metrics(made.font);
    made.cellHeight = metrics.height();
    made.ascent = metrics.ascent();
    made.escapement = escapement;
    return made;
}

vuMetaCls::TextFont vuMetaCls::surfaceFont()
{
    if (!mReference)
        raiseError(ObjectNotSet);
    // Starts from the device's current font, so an empty name or a size of 0 leaves the device's
    // own in place. Weight, italic, underline and strikeout are overwritten even when they were
    // never set.
    QFont device = mReference->font();
    // Family names of any length are kept whole.
    if (!mFontName.isEmpty())
        device.setFamily(mFontName);
    if (mFontSize > 0)
        device.setPointSizeF(mFontSize);
    device.setWeight(qtWeight(mWeight));
    device.setItalic(mItalic);
    device.setUnderline(mUnderline);
    device.setStrikeOut(mStrikethrough);
    mReference->setFont(device);
    return fontOf(device, mEscapement);
}

vuMetaCls::TextFont vuMetaCls::objectFont(const TextObject& object)
{
    if (!mReference)
        raiseError(ObjectNotSet);
    QFont device = mReference->font();
    if (!object.FontName.isEmpty())
        device.setFamily(object.FontName);
    if (object.FontSize > 0)
        device.setPointSizeF(object.FontSize);
    device.setWeight(qtWeight(object.Weight));
    device.setItalic(object.Italic);
    device.setUnderline(object.Underline);
    device.setStrikeOut(object.Strikethrough);
    mReference->setFont(device);
    // Unlike surfaceFont, this also hands the text colour to the device. The escapement below is
    // 0, so a control's text stays level whatever the surface's Escapement is.
    mReference->setForeColor(oleToColor(object.ForeColor));
    return fontOf(device, 0);
}

void vuMetaCls::writeText(const TextFont& font, const QString& text, int x, int y,
                          OleColor color, OleColor backColor)
{
    MetaText op;
    op.at = QPoint(x, y);
    op.text = text;
    op.font = font.font;
    op.cellHeight = font.cellHeight;
    op.ascent = font.ascent;
    op.advance = QFontMetrics(font.font).horizontalAdvance(text);
    op.escapement = font.escapement;
    op.color = oleToColor(color);
    op.backColor = oleToColor(backColor);
    // The surface's BackStyle decides this for controls drawn by DrawGivenObject too. Its initial
    // 0 is neither enum value and counts as not opaque.
    op.opaque = mBackStyle == moOpaque;
    record(std::move(op));
    // The position is rebuilt from the rounded pixel, so it can differ from the one asked for: 100
    // twips at 15 per pixel become pixel 7 and read back as 105. It is updated even when no
    // recording is open.
    mCurrentX = checked(int64_t(x) * mTwipsPerPixelX);
    mCurrentY = checked(int64_t(y) * mTwipsPerPixelY);
}

int32_t vuMetaCls::DrawText(const QString& pText, int32_t pLeft, int32_t pTop, int32_t /*pWidth*/,
                            int32_t /*pHeight*/, OleColor FontColor)
{
    const TextFont font = surfaceFont();
    writeText(font, pText, toPixelsX(pLeft), toPixelsY(pTop), FontColor, mBackColor);
    return 0;
}

int32_t vuMetaCls::DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    // Returning here keeps a surface without a recording from reaching the conversions, which
    // raise error 11 while the ratios are 0.
    if (!mRecording)
        return 0;
    record(MetaLine{QPoint(toPixelsX(X1), toPixelsY(Y1)), QPoint(toPixelsX(X2), toPixelsY(Y2)),
                    pen()});
    return 0;
}

int32_t vuMetaCls::DrawShape(Shapes /*pShape*/, int32_t pLeft, int32_t pTop, int32_t pWidth,
                             int32_t pHeight)
{
    // The corner sums are checked before the test for a recording, so an overflow raises error 6
    // even when nothing would be drawn.
    const int32_t right = checked(int64_t(pLeft) + pWidth);
    const int32_t bottom = checked(int64_t(pTop) + pHeight);
    if (mRecording)
        record(MetaRectangle{
            RectL{toPixelsX(pLeft), toPixelsY(pTop), toPixelsX(right), toPixelsY(bottom)}, pen(),
            oleToColor(mFillColor)});
    return -1;
}

void vuMetaCls::DrawRect(int32_t Left1, int32_t Top, int32_t Width, int32_t Height, bool fil)
{
    const int32_t right = checked(int64_t(Left1) + Width);
    const int32_t bottom = checked(int64_t(Top) + Height);
    auto outline = [&] {
        DrawLine(Left1, Top, right, Top);
        DrawLine(right, Top, right, bottom);
        DrawLine(Left1, bottom, right, bottom);
        DrawLine(Left1, Top, Left1, bottom);
    };
    if (!fil) {
        outline();
        return;
    }
    struct Restore
    {
        vuMetaCls& surface;
        BorderStyles style;
        int16_t width;
        OleColor color;
        // Puts the pen back on every way out, including an error raised by DrawShape or by the
        // checked sums.
        ~Restore()
        {
            surface.mBorderStyle = style;
            surface.mBorderWidth = width;
            surface.mBorderColor = color;
        }
    } restore{*this, mBorderStyle, mBorderWidth, mBorderColor};
    mBorderColor = mFillColor;
    mBorderStyle = moSolid;
    mBorderWidth = 1;
    // At 15 twips per pixel, a height of 150 from top 0 puts the body's bottom at 158 / 15, pixel
    // 11, while the outline's bottom line lies at pixel 10.
    DrawShape(moSquare, Left1, Top, checked(int64_t(Width) + 1), checked(int64_t(Height) + 8));
    outline();
}

int32_t vuMetaCls::DrawGivenObject(DrawnObject& pObject, QVariant* pLeft, QVariant* pTop,
                                   QVariant* pWidth, QVariant* pHeight)
{
    const QString type = pObject.typeName();
    const bool isLine = type == u"Line";
    const bool isShape = type == u"Shape";
    const bool isPicture = type == u"PictureBox";
    const bool isText = type == u"TextBox" || type == u"Label";
    if (!isLine && !isShape && !isPicture && !isText)
        return 999;

    // The object's own place, or the overrides given.
    double own[4] = {};
    if (isLine) {
        const auto& line = static_cast<const LineObject&>(pObject);
        // For a line the third and fourth values are its end point, so pWidth and pHeight override
        // X2 and Y2 here.
        own[0] = line.X1, own[1] = line.Y1, own[2] = line.X2, own[3] = line.Y2;
    } else if (isShape) {
        const auto& shape = static_cast<const ShapeObject&>(pObject);
        own[0] = shape.Left, own[1] = shape.Top, own[2] = shape.Width, own[3] = shape.Height;
    } else if (isPicture) {
        const auto& picture = static_cast<const PictureBoxObject&>(pObject);
        own[0] = picture.Left, own[1] = picture.Top, own[2] = picture.Width, own[3] = picture.Height;
    } else {
        const auto& text = static_cast<const TextObject&>(pObject);
        own[0] = text.Left, own[1] = text.Top, own[2] = text.Width, own[3] = text.Height;
    }
    QVariant* overrides[4] = {pLeft, pTop, pWidth, pHeight};
    for (int i = 0; i < 4; ++i)
        if (overrides[i])
            own[i] = overrides[i]->toDouble();

    // This changes the caller's object, and the border style stays 0 after the call.
    if (isPicture)
        static_cast<PictureBoxObject&>(pObject).BorderStyle = 0;
    if (mTwipsPerPixelX == 0 || mTwipsPerPixelY == 0) {
        // Never recorded against a device: nothing to draw into.
        if (isText)
            raiseError(ObjectNotSet);
        return 0;
    }

    // Pixel values: end points of a line, edges of a shape, place and size of
    // the others.
    double value[4] = {own[0] / mTwipsPerPixelX, own[1] / mTwipsPerPixelY,
                       own[2] / mTwipsPerPixelX, own[3] / mTwipsPerPixelY};
    // Far edges are summed before rounding, so they round once: 7.4 + 7.4 gives 15, not 7 + 7. The
    // sums are also what goes back through pWidth and pHeight for a shape, so left 300 and width
    // 600 at 15 twips per pixel return 20 and 60.
    if (isShape) {
        value[2] += value[0];
        value[3] += value[1];
    }
    // The values go back unrounded, and also when no recording is open, since only record tests
    // for that.
    for (int i = 0; i < 4; ++i)
        if (overrides[i])
            *overrides[i] = value[i];
    const int v[4] = {whole(value[0]), whole(value[1]), whole(value[2]), whole(value[3])};

    if (isLine) {
        const auto& line = static_cast<const LineObject&>(pObject);
        // The pen comes from the control; the surface's own border settings play no part.
        record(MetaLine{QPoint(v[0], v[1]), QPoint(v[2], v[3]),
                        MetaPen{GetBorderStyleAPI(int16_t(line.BorderStyle)), line.BorderWidth,
                                oleToColor(line.BorderColor)}});
    } else if (isShape) {
        const auto& shape = static_cast<const ShapeObject&>(pObject);
        record(MetaRectangle{RectL{v[0], v[1], v[2], v[3]},
                             MetaPen{GetBorderStyleAPI(int16_t(shape.BorderStyle)),
                                     shape.BorderWidth, oleToColor(shape.BorderColor)},
                             oleToColor(shape.FillColor)});
    } else if (isPicture) {
        const auto& picture = static_cast<const PictureBoxObject&>(pObject);
        // The client area of its persistent image; a picture with none is
        // left out.
        const QRect client = QRect(0, 0, whole(picture.ScaleWidth / mTwipsPerPixelX),
                                   whole(picture.ScaleHeight / mTwipsPerPixelY))
                                 .intersected(QRect(0, 0, v[2], v[3]))
                                 .intersected(picture.Image.rect());
        if (!client.isEmpty())
            record(MetaImage{RectL{v[0], v[1], v[0] + v[2], v[1] + v[3]},
                             picture.Image.copy(client)});
    } else {
        const auto& text = static_cast<const TextObject&>(pObject);
        const TextFont font = objectFont(text);
        writeText(font, text.shownText(), v[0], v[1], text.ForeColor, text.BackColor);
    }
    return 0;
}

} // namespace vulbl
