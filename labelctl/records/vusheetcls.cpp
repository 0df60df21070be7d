/*
 * Implements the trapped printer, grid and margin properties of the sheet record, and the copying
 * of the whole record. Each trapped get and set passes its member to getField or letField with a
 * location for errors. The remaining properties are inline in the class, and Copy uses both kinds
 * through their public names.
 */
#include "labelctl/records/vusheetcls.h"

#include "labelctl/records/recordfields.h"

namespace vulbl {

// The locations in this class put Sheet in front of the property name, so an error here reads
// SheetPrinterTop and not PrinterTop.
float vuSheetCls::PrinterTop() const
{
    return getField(mPrinterTop, "vuSheetCls:SheetPrinterTop Property Get");
}

void vuSheetCls::setPrinterTop(float value)
{
    // The value is passed on without a range check of its own, so a negative or zero setting is
    // not refused in this setter; the same holds for the other setters here.
    letField(mPrinterTop, value, "vuSheetCls:SheetPrinterTop Property Let");
}

float vuSheetCls::PrinterLeft() const
{
    return getField(mPrinterLeft, "vuSheetCls:SheetPrinterLeft Property Get");
}

void vuSheetCls::setPrinterLeft(float value)
{
    letField(mPrinterLeft, value, "vuSheetCls:SheetPrinterLeft Property Let");
}

int16_t vuSheetCls::Orientation() const
{
    return getField(mOrientation, "vuSheetCls:SheetOrientation Property Get");
}

void vuSheetCls::setOrientation(int16_t value)
{
    letField(mOrientation, value, "vuSheetCls:SheetOrientation Property Let");
}

int16_t vuSheetCls::NumDown() const
{
    return getField(mNumDown, "vuSheetCls:SheetNumDown Property Get");
}

void vuSheetCls::setNumDown(int16_t value)
{
    letField(mNumDown, value, "vuSheetCls:SheetNumDown Property Let");
}

int16_t vuSheetCls::NumAcross() const
{
    return getField(mNumAcross, "vuSheetCls:SheetNumAcross Property Get");
}

void vuSheetCls::setNumAcross(int16_t value)
{
    letField(mNumAcross, value, "vuSheetCls:SheetNumAcross Property Let");
}

int16_t vuSheetCls::PaperBinNum() const
{
    return getField(mPaperBinNum, "vuSheetCls:SheetPaperBinNum Property Get");
}

void vuSheetCls::setPaperBinNum(int16_t value)
{
    letField(mPaperBinNum, value, "vuSheetCls:SheetPaperBinNum Property Let");
}

int16_t vuSheetCls::PaperSizeNum() const
{
    return getField(mPaperSizeNum, "vuSheetCls:SheetPaperSizeNum Property Get");
}

void vuSheetCls::setPaperSizeNum(int16_t value)
{
    letField(mPaperSizeNum, value, "vuSheetCls:SheetPaperSizeNum Property Let");
}

float vuSheetCls::MarginTop() const
{
    return getField(mMarginTop, "vuSheetCls:SheetMarginTop Property Get");
}

void vuSheetCls::setMarginTop(float value)
{
    letField(mMarginTop, value, "vuSheetCls:SheetMarginTop Property Let");
}

// The property is spelled Marginleft but its location says SheetMarginLeft, so a search for one
// with matching case does not find the other.
float vuSheetCls::Marginleft() const
{
    return getField(mMarginleft, "vuSheetCls:SheetMarginLeft Property Get");
}

void vuSheetCls::setMarginleft(float value)
{
    letField(mMarginleft, value, "vuSheetCls:SheetMarginLeft Property Let");
}

// Copies all nineteen members. They are numbers and one string, so the two records share nothing
// that can be changed through either. A new member must be added here, or copies will hold its
// default.
SheetRef vuSheetCls::Copy() const
{
    auto copy = std::make_shared<vuSheetCls>();
    // The order of these calls does not matter, as no setter looks at another member. The print
    // range is carried over as it stands, along with the stock's geometry.
    copy->setPrintTo(PrintTo());
    copy->setPrintFrom(PrintFrom());
    copy->setPieceName(PieceName());
    copy->setStartingPiece(StartingPiece());
    copy->setPiecePitchDown(PiecePitchDown());
    copy->setPiecePitchAcross(PiecePitchAcross());
    copy->setPieceWidth(PieceWidth());
    copy->setPieceHeight(PieceHeight());
    copy->setWidth(Width());
    copy->setHeight(Height());
    copy->setPrinterTop(PrinterTop());
    copy->setPrinterLeft(PrinterLeft());
    copy->setOrientation(Orientation());
    copy->setNumDown(NumDown());
    copy->setNumAcross(NumAcross());
    copy->setPaperBinNum(PaperBinNum());
    copy->setPaperSizeNum(PaperSizeNum());
    copy->setMarginTop(MarginTop());
    copy->setMarginleft(Marginleft());
    return copy;
}

} // namespace vulbl
