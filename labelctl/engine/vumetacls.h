#pragma once

#include "labelctl/engine/metafile.h"
#include "labelctl/engine/olecolor.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace vulbl {

class DrawnObject;
class ReferenceDevice;
struct TextObject;

// Pen styles of lines, shapes and rectangles.
enum BorderStyles : int32_t {
    moSolid = 0,
    moDash = 1,
    moDot = 2,
    moDashDot = 3,
    moDashDotDot = 4,
    moNone = 5,
    moInsideSolid = 6,
};

enum Shapes : int32_t { moCircle = 1, moSquare = 2 };

enum Justification : int32_t { moleft = 0, moJustify = 1, moright = 2, mocenter = 6 };

// Background of text: transparent, or each character cell filled.
enum BackStyles : int32_t { moTransparent = 1, moOpaque = 2 };

// The library's drawing surface. Callers draw in twips from the top left
// corner of a reference device; the surface records each operation in that
// device's pixels (rounded, halves to even) and plays the recording back onto
// any device at a percentage of its recorded size. Pen, brush and font are
// plain settings turned into drawing objects for one call at a time.
//
// Life of a surface: CreateMetaObject on the device, settings and drawing
// calls, PrintMetaObject any number of times (the first closes the
// recording), DeleteMetaObject. The reference device must outlive its use by
// the surface.
class vuMetaCls
{
public:
    vuMetaCls();
    ~vuMetaCls();
    vuMetaCls(const vuMetaCls&) = delete;
    vuMetaCls& operator=(const vuMetaCls&) = delete;

    // Starts a recording against the device, its frame the device's client
    // area. False while a recording is already open (it goes on unchanged)
    // and when the device cannot be recorded against.
    bool CreateMetaObject(ReferenceDevice* pDevice);

    // Draws a control by its type name at its own place or at the overrides
    // (twips); each override given is handed back in reference pixels. 999
    // for a type the surface does not draw, else 0.
    int32_t DrawGivenObject(DrawnObject& pObject, QVariant* pLeft = nullptr,
                            QVariant* pTop = nullptr, QVariant* pWidth = nullptr,
                            QVariant* pHeight = nullptr);

    // The pen style for a line or shape control's border style.
    int32_t GetBorderStyleAPI(int16_t vbStyle) const;

    // Plays the recording onto the device at pSize percent and refreshes it;
    // the first play closes the recording. Failures are passed over; the
    // result is always false.
    bool PrintMetaObject(ReferenceDevice* pDevice, int16_t pSize);

    // Closes the recording passed and hands its picture to the caller.
    std::shared_ptr<const MetaFile> CloseMetaObject(const std::shared_ptr<MetaFile>& phdcMeta);

    // Forgets the retained picture; false.
    bool DeleteMetaObject();

    void BorderStyle(BorderStyles value) { mBorderStyle = value; }
    void BorderWidth(int16_t value) { mBorderWidth = value; }
    void BorderColor(OleColor value) { mBorderColor = value; }
    void FillColor(OleColor value) { mFillColor = value; }
    void Multiline(bool value) { mMultiline = value; }
    void ForeColor(float value);
    void FontName(const QString& value) { mFontName = value; }
    void FontSize(int16_t value) { mFontSize = value; }
    void Weight(int16_t value) { mWeight = value; }
    void Italic(bool value) { mItalic = value; }
    void Underline(bool value) { mUnderline = value; }
    void Strikethrough(bool value) { mStrikethrough = value; }
    void Escapement(int16_t value) { mEscapement = value; }
    void Alignment(Justification value) { mAlignment = value; }
    void BackColor(OleColor value) { mBackColor = value; }
    void BackStyle(BackStyles value) { mBackStyle = value; }

    // Draws a rectangle between the corners (pLeft, pTop) and (pLeft +
    // pWidth, pTop + pHeight), outlined with the pen and filled with
    // FillColor, whatever the shape asked for. −1.
    int32_t DrawShape(Shapes pShape, int32_t pLeft, int32_t pTop, int32_t pWidth, int32_t pHeight);
    // A line in the pen; 0.
    int32_t DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    // Writes the text with its top left at the point, in the surface's font,
    // behind it BackColor when BackStyle is opaque; width and height play no
    // part. 0.
    int32_t DrawText(const QString& pText, int32_t pLeft, int32_t pTop, int32_t pWidth,
                     int32_t pHeight, OleColor FontColor);
    // Where the last text went, in twips on whole pixels.
    int32_t CurrentX() const { return mCurrentX; }
    int32_t CurrentY() const { return mCurrentY; }
    // Four lines in the pen; filled, a body in FillColor (1 twip wider and 8
    // taller) and its outline in the same colour, the pen settings kept.
    void DrawRect(int32_t Left1, int32_t Top, int32_t Width, int32_t Height, bool fil = false);

    // The open recording; null when none is open.
    const std::shared_ptr<MetaFile>& RecordingDC() const { return mRecording; }
    // The closed picture kept for playing; null when none.
    const std::shared_ptr<const MetaFile>& MetaFileHandle() const { return mRetained; }
    // The recording's frame (hundredths of a millimetre); after a play, the
    // rectangle played into (device pixels).
    const RectL& FrameRect() const { return mFrameRect; }
    int32_t TwipsPerPixelX() const { return mTwipsPerPixelX; }
    int32_t TwipsPerPixelY() const { return mTwipsPerPixelY; }

private:
    struct TextFont;

    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    MetaPen pen() const;
    TextFont surfaceFont();
    TextFont objectFont(const TextObject& object);
    TextFont fontOf(const QFont& deviceFont, int escapement) const;
    void writeText(const TextFont& font, const QString& text, int x, int y, OleColor color,
                   OleColor backColor);
    void record(MetaRecord op);

    std::shared_ptr<MetaFile> mRecording;
    std::shared_ptr<const MetaFile> mRetained;
    ReferenceDevice* mReference = nullptr;
    int32_t mDeviceWidthMM = 0;
    int32_t mDeviceHeightMM = 0;
    int32_t mDeviceWidthPx = 0;
    int32_t mDeviceHeightPx = 0;
    int32_t mTwipsPerPixelX = 0;
    int32_t mTwipsPerPixelY = 0;
    RectL mFrameRect;

    BorderStyles mBorderStyle = moSolid;
    int16_t mBorderWidth = 0;
    OleColor mBorderColor = 0;
    OleColor mFillColor = 0;
    bool mMultiline = false;
    int32_t mForeColor = 0;
    QString mFontName;
    float mFontSize = 0;
    int16_t mWeight = 0;
    bool mItalic = false;
    bool mUnderline = false;
    bool mStrikethrough = false;
    int16_t mEscapement = 0;
    Justification mAlignment = moleft;
    OleColor mBackColor = 0;
    int32_t mBackStyle = 0;
    int32_t mCurrentX = 0;
    int32_t mCurrentY = 0;
};

} // namespace vulbl
