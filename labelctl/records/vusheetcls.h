/*
 * Declares the sheet record, which joins the measurements of a stock with the settings of one
 * print job. cfg__GetPieceLayout looks the stock up by the piece name and fills in sizes, margins,
 * pitches and counts. The print range, starting piece, printer offsets, orientation and paper
 * settings are not touched by that lookup and must come from elsewhere.
 */
#pragma once

#include "labelctl/include/vurecords.h"

namespace vulbl {

// The sheet record: a stock's geometry and the print job on it. A new record
// holds zeros and an empty name.
class vuSheetCls : public _vuSheetCls
{
public:
    int32_t PrintTo() const override { return mPrintTo; }
    void setPrintTo(int32_t value) override { mPrintTo = value; }
    int32_t PrintFrom() const override { return mPrintFrom; }
    void setPrintFrom(int32_t value) override { mPrintFrom = value; }
    // The key for the catalogue lookup, so it must be set before cfg__GetPieceLayout is called.
    // Changing it does not refresh the measurements already held.
    QString PieceName() const override { return mPieceName; }
    void setPieceName(const QString& value) override { mPieceName = value; }
    int16_t StartingPiece() const override { return mStartingPiece; }
    void setStartingPiece(int16_t value) override { mStartingPiece = value; }
    // Filled from the second number of its catalogue pair, while the pitch across takes the first.
    float PiecePitchDown() const override { return mPiecePitchDown; }
    void setPiecePitchDown(float value) override { mPiecePitchDown = value; }
    float PiecePitchAcross() const override { return mPiecePitchAcross; }
    void setPiecePitchAcross(float value) override { mPiecePitchAcross = value; }
    float PieceWidth() const override { return mPieceWidth; }
    void setPieceWidth(float value) override { mPieceWidth = value; }
    float PieceHeight() const override { return mPieceHeight; }
    void setPieceHeight(float value) override { mPieceHeight = value; }
    // The size of the whole sheet, kept apart from the piece size above. For a custom envelope
    // with a stored size the lookup sets both to the same values.
    float Width() const override { return mWidth; }
    void setWidth(float value) override { mWidth = value; }
    float Height() const override { return mHeight; }
    void setHeight(float value) override { mHeight = value; }

    // The printer and grid members are trapped: a failure leaves them as the
    // class error from their location.
    float PrinterTop() const override;
    void setPrinterTop(float value) override;
    float PrinterLeft() const override;
    void setPrinterLeft(float value) override;
    int16_t Orientation() const override;
    void setOrientation(int16_t value) override;
    int16_t NumDown() const override;
    // Down and across are set separately; the lookup reads them from one pair, across first.
    void setNumDown(int16_t value) override;
    int16_t NumAcross() const override;
    void setNumAcross(int16_t value) override;
    int16_t PaperBinNum() const override;
    void setPaperBinNum(int16_t value) override;
    int16_t PaperSizeNum() const override;
    void setPaperSizeNum(int16_t value) override;
    float MarginTop() const override;
    void setMarginTop(float value) override;
    float Marginleft() const override;
    void setMarginleft(float value) override;

    // Returns an independent record, print job included.
    SheetRef Copy() const override;

private:
    // Zero here is just the starting value; nothing in the class treats it as a special case or
    // checks that the range runs upwards.
    int32_t mPrintTo = 0;
    int32_t mPrintFrom = 0;
    QString mPieceName;
    int16_t mStartingPiece = 0;
    float mPiecePitchDown = 0;
    float mPiecePitchAcross = 0;
    float mPieceWidth = 0;
    float mPieceHeight = 0;
    float mWidth = 0;
    float mHeight = 0;
    float mPrinterTop = 0;
    float mPrinterLeft = 0;
    int16_t mOrientation = 0;
    int16_t mNumDown = 0;
    int16_t mNumAcross = 0;
    int16_t mPaperBinNum = 0;
    int16_t mPaperSizeNum = 0;
    float mMarginTop = 0;
    float mMarginleft = 0;
};

} // namespace vulbl
