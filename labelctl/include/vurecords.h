/*
 * Declares the abstract records through which the host, the label control and the envelope control
 * exchange stock, items, bar code and address. The plugin's factory methods make the concrete
 * objects, and callers hold them by shared pointer, so a record lives as long as its last holder.
 * Sheet, item and bar code can be changed in place or copied, edited and installed again through
 * the control's setters. The address record is the source from which an envelope's substitution
 * text and bar code value are taken.
 */
#pragma once

#include "labelctl/include/vuenums.h"
#include "labelctl/include/vuobjects.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace vulbl {

// The public records of the label library. Each stores what it is given and
// checks nothing; lengths are inches. The control hands out its live records
// themselves (shared), so a caller that changes one changes the control's.
// Copy gives an independent record, but for the picture, which stays shared.

// One label or envelope stock and the current print job on it.
class _vuSheetCls
{
public:
    // Lets a record be destroyed through the interface, whatever class implements it.
    virtual ~_vuSheetCls() = default;

    // The print limits are 32 bits wide, like the arguments of vuLabelControl::PrintRange, while
    // StartingPiece and the counts down and across are 16 bits and hold at most 32767.
    virtual int32_t PrintTo() const = 0;
    virtual void setPrintTo(int32_t value) = 0;
    virtual int32_t PrintFrom() const = 0;
    virtual void setPrintFrom(int32_t value) = 0;
    virtual QString PieceName() const = 0;
    // Stores the name and nothing more. Laying out a stock goes through
    // vuLabelControl::setPieceName.
    virtual void setPieceName(const QString& value) = 0;
    virtual int16_t StartingPiece() const = 0;
    virtual void setStartingPiece(int16_t value) = 0;
    virtual float PiecePitchDown() const = 0;
    virtual void setPiecePitchDown(float value) = 0;
    virtual float PiecePitchAcross() const = 0;
    virtual void setPiecePitchAcross(float value) = 0;
    virtual float PieceWidth() const = 0;
    virtual void setPieceWidth(float value) = 0;
    virtual float PieceHeight() const = 0;
    virtual void setPieceHeight(float value) = 0;
    virtual float Width() const = 0;
    virtual void setWidth(float value) = 0;
    virtual float Height() const = 0;
    virtual void setHeight(float value) = 0;
    virtual float PrinterTop() const = 0;
    virtual void setPrinterTop(float value) = 0;
    virtual float PrinterLeft() const = 0;
    virtual void setPrinterLeft(float value) = 0;
    virtual int16_t Orientation() const = 0;
    virtual void setOrientation(int16_t value) = 0;
    virtual int16_t NumDown() const = 0;
    virtual void setNumDown(int16_t value) = 0;
    virtual int16_t NumAcross() const = 0;
    virtual void setNumAcross(int16_t value) = 0;
    virtual int16_t PaperBinNum() const = 0;
    virtual void setPaperBinNum(int16_t value) = 0;
    virtual int16_t PaperSizeNum() const = 0;
    virtual void setPaperSizeNum(int16_t value) = 0;
    virtual float MarginTop() const = 0;
    virtual void setMarginTop(float value) = 0;
    virtual float Marginleft() const = 0;
    // Spelled with a small l, unlike MarginTop. An override must match it exactly, or the
    // implementing class stays abstract.
    virtual void setMarginleft(float value) = 0;

    // The sheet has no picture, so its copy shares nothing with the original. Edits to the copy
    // reach the control only after setSheetProperties installs it.
    virtual std::shared_ptr<_vuSheetCls> Copy() const = 0;
};

// One item (a line block) of a piece: its text with placeholders, font,
// colours, picture, alignment and place on the piece.
class _vuItemCls
{
public:
    virtual ~_vuItemCls() = default;

    virtual vuBorderStyle BorderStyle() const = 0;
    virtual void setBorderStyle(vuBorderStyle value) = 0;
    virtual uint32_t BackColor() const = 0;
    virtual void setBackColor(uint32_t value) = 0;
    virtual QString TextSubstitute() const = 0;
    virtual void setTextSubstitute(const QString& value) = 0;
    // Colours of 0 or below (system colours) read as black (0).
    virtual int32_t FontColor() const = 0;
    // Signed, unlike BackColor. A value of 0 or below doesn't survive a round trip: set -5 and
    // FontColor() gives 0, so copying colours through the getter turns a system colour into black.
    virtual void setFontColor(int32_t value) = 0;
    virtual int32_t Line1FontColor() const = 0;
    virtual void setLine1FontColor(int32_t value) = 0;
    virtual QString TextControl() const = 0;
    virtual void setTextControl(const QString& value) = 0;
    // A copied item points to the same picture object, so setImage on it changes the original too.
    // To change one item alone, give it a new picture with setPicture.
    virtual PictureRef Picture() const = 0;
    virtual void setPicture(PictureRef value) = 0;
    // Unlike the picture, the font isn't shared between copies, so changing the font of a copied
    // item leaves the original as it was.
    virtual FontRef Font() const = 0;
    virtual void setFont(FontRef value) = 0;
    // None (null) until set.
    virtual FontRef Line1Font() const = 0;
    // Until this is called Line1Font() returns null, so test the result before reading its name or
    // size.
    virtual void setLine1Font(FontRef value) = 0;
    virtual vuAlignmentVertical AlignVertical() const = 0;
    virtual void setAlignVertical(vuAlignmentVertical value) = 0;
    // The two alignments number their middle value differently: vbMiddle is 1, but vbCenter is 2
    // and 1 means right. Never convert one into the other by number.
    virtual vuAlignmentHorizontal AlignHorizontal() const = 0;
    virtual void setAlignHorizontal(vuAlignmentHorizontal value) = 0;
    virtual bool Wrap() const = 0;
    virtual void setWrap(bool value) = 0;
    virtual float Width() const = 0;
    virtual void setWidth(float value) = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool value) = 0;
    virtual float Top() const = 0;
    virtual void setTop(float value) = 0;
    virtual float LineSpacing() const = 0;
    virtual void setLineSpacing(float value) = 0;
    // For item 1, Left1 and Width also decide whether vuLabelControl::setPictureGivesWay applies,
    // since that rule holds only while the item stands at the given left and width.
    virtual float Left1() const = 0;
    virtual void setLeft1(float value) = 0;
    // Lines that don't fit above the box's bottom edge are left out, so lowering this can drop
    // text. ItemTextsNotWhole tells which substitution lists are affected.
    virtual float Height() const = 0;
    virtual void setHeight(float value) = 0;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool value) = 0;

    virtual std::shared_ptr<_vuItemCls> Copy() const = 0;
};

// The postal bar code of a piece: its place, value (the ZIP digits) and look.
class _vuBarCodeCls
{
public:
    virtual ~_vuBarCodeCls() = default;

    // A plain 16-bit number, where the item uses vuBorderStyle. Passing this value to an item
    // needs a cast.
    virtual int16_t BorderStyle() const = 0;
    virtual void setBorderStyle(int16_t value) = 0;
    virtual uint32_t BackColor() const = 0;
    virtual void setBackColor(uint32_t value) = 0;
    // Text rather than a number, so leading zeros survive: "02134" stays five digits. On an
    // envelope, vuMail::AddPiece sets it from the delivery address's ZIP.
    virtual QString Value() const = 0;
    virtual void setValue(const QString& value) = 0;
    virtual bool AutoSize() const = 0;
    virtual void setAutoSize(bool value) = 0;
    virtual PictureRef Picture() const = 0;
    virtual void setPicture(PictureRef value) = 0;
    virtual vuAlignmentVertical AlignVertical() const = 0;
    virtual void setAlignVertical(vuAlignmentVertical value) = 0;
    virtual vuAlignmentHorizontal AlignHorizontal() const = 0;
    virtual void setAlignHorizontal(vuAlignmentHorizontal value) = 0;
    virtual float Width() const = 0;
    virtual void setWidth(float value) = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool value) = 0;
    // On an envelope, vuMail places the bar code anew when its PieceName or BarCode_Position is
    // written, so a position set here earlier can be replaced.
    virtual float Top() const = 0;
    virtual void setTop(float value) = 0;
    virtual float Left1() const = 0;
    virtual void setLeft1(float value) = 0;
    virtual float Height() const = 0;
    virtual void setHeight(float value) = 0;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool value) = 0;

    // The copy still refers to the same picture object as the original.
    virtual std::shared_ptr<_vuBarCodeCls> Copy() const = 0;
};

// A postal address in parts and the envelope block composed from them.
class _vuAddressCls
{
public:
    virtual ~_vuAddressCls() = default;

    virtual QString Footer2() const = 0;
    virtual void setFooter2(const QString& value) = 0;
    virtual QString Footer1() const = 0;
    virtual void setFooter1(const QString& value) = 0;
    virtual QString Header2() const = 0;
    virtual void setHeader2(const QString& value) = 0;
    virtual QString Header1() const = 0;
    virtual void setHeader1(const QString& value) = 0;
    // Has no setter because it is composed from the parts; change a part to change it.
    virtual QString CurrentText() const = 0;
    virtual QString Zip() const = 0;
    virtual void setZip(const QString& value) = 0;
    virtual QString State() const = 0;
    virtual void setState(const QString& value) = 0;
    virtual QString City() const = 0;
    virtual void setCity(const QString& value) = 0;
    virtual QString AddressLine2() const = 0;
    virtual void setAddressLine2(const QString& value) = 0;
    virtual QString Address() const = 0;
    virtual void setAddress(const QString& value) = 0;
    virtual QString Last() const = 0;
    virtual void setLast(const QString& value) = 0;
    virtual QString Middle() const = 0;
    virtual void setMiddle(const QString& value) = 0;
    virtual QString First() const = 0;
    virtual void setFirst(const QString& value) = 0;
    // Acts on the shared object, so each holder of this address sees the change. There is no Copy
    // here: to keep the old values, carry the fields over to another address first.
    virtual void Clear() = 0;
};

using SheetRef = std::shared_ptr<_vuSheetCls>;
using ItemRef = std::shared_ptr<_vuItemCls>;
using BarCodeRef = std::shared_ptr<_vuBarCodeCls>;

} // namespace vulbl
