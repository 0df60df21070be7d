#pragma once

#include "labelctl/include/vuenums.h"
#include "labelctl/include/vupropertybag.h"
#include "labelctl/include/vurecords.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace vulbl {

// The label control a host window places to show and print labels or
// envelopes: it fills pieces of one stock from substitution lists, lays them
// out on sheets, and answers every user action with Click(action). The
// library makes it (vuLibrary::createLabel); the host knows it only through
// this interface.
//
// Actions of Click: 0 the control's face; 1..7 the navigation buttons and
// methods (first, previous sheet, previous piece, piece list, next piece,
// next sheet, last); 8, 9 the counters; 10 layout, 11 stock, 12 print sheet,
// 13 print all; 14 a zoom chosen; 15 a view mode chosen; 101, 102 a mouse or
// key press in the piece view, 201, 202 in the sheet view.
class vuLabelControl : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Stored and saved only.
    virtual bool labelEnabled() const = 0;
    virtual void setLabelEnabled(bool enabled) = 0;
    // While false nothing is drawn; turning it true draws once.
    virtual bool refreshOn() const = 0;
    virtual void setRefreshOn(bool refresh) = 0;
    // The current printer, chosen by name without regard to case.
    virtual QString DeviceName() = 0;
    virtual void setDeviceName(const QString& name) = 0;

    virtual void MoveFirstPiece() = 0;
    virtual void MovePreviousPiece() = 0;
    virtual void MovePreviousSheet() = 0;
    virtual void MoveNextSheet() = 0;
    virtual void MoveNextPiece() = 0;
    virtual void MoveLastPiece() = 0;

    virtual int32_t FirstPieceOnSheet(const QVariant& sheetNumber) = 0;
    virtual int32_t LastPieceOnSheet(const QVariant& sheetNumber) = 0;
    virtual int32_t SheetContainingPiece(const QVariant& pieceNumber) = 0;
    virtual int32_t NumberOfSheets() = 0;
    virtual int32_t NumberOfPieces() = 0;
    virtual void DeleteAllData() = 0;
    virtual void ShowAboutBox() = 0;

    // The live records: a get hands out the control's own record, a let
    // installs the given one.
    virtual SheetRef SheetProperties() = 0;
    virtual void setSheetProperties(SheetRef sheet) = 0;
    // Items 1 to 7.
    virtual ItemRef ItemProperties(int n) = 0;
    virtual void setItemProperties(int n, ItemRef item) = 0;
    virtual BarCodeRef BarCodeProperties() = 0;
    virtual void setBarCodeProperties(BarCodeRef barCode) = 0;

    virtual vuAppearance appearance() const = 0;
    virtual void setAppearance(vuAppearance mode) = 0;

    // The substitution list of the next piece, and adding that piece.
    virtual QString SubstituteText() const = 0;
    virtual void setSubstituteText(const QString& list) = 0;
    virtual void AddPiece() = 0;
    // The substitution lists (by their index) with which item n would not
    // show its text whole, laid out as it prints in the item's box: a word
    // broken by characters, or a line left out at the box's bottom.
    virtual QList<int> ItemTextsNotWhole(int n, const QStringList& substitutions) = 0;
    // The lines item n shows of each substitution list (by its index), laid
    // out as it prints in the item's box: those the box's bottom edge
    // leaves out are not among them.
    virtual QList<QStringList> ItemTextsShown(int n, const QStringList& substitutions) = 0;
    // The picture of item 3 gives way to the address of item 1: while item 1
    // stands at besideLeft with besideWidth, a piece whose address would not
    // show whole there, nor show the lines it shows at freeLeft with
    // freeWidth (inches), draws and prints without item 3, item 1 there. A
    // freeWidth of 0 or less ends this.
    virtual void setPictureGivesWay(float besideLeft, float besideWidth, float freeLeft,
                                    float freeWidth) = 0;

    // Print offsets, inches.
    virtual float PrinterTop() const = 0;
    virtual void setPrinterTop(float inches) = 0;
    virtual float PrinterLeft() const = 0;
    virtual void setPrinterLeft(float inches) = 0;
    virtual void PrintRange(int32_t first, int32_t last) = 0;
    virtual bool SetPrinterDirectly(float pageWidthIn, float pageHeightIn) = 0;
    virtual int32_t GetPrinterHandle() = 0;
    virtual int32_t SetPaper(int32_t width, int32_t height) = 0;
    virtual QVariant GetHiLoWord(int32_t lparam, int32_t& loWord, int32_t& hiWord) = 0;
    virtual void PrintSheet() = 0;
    virtual int32_t PreparePrinter() = 0;

    // The stock: setting it, even to the same name, lays the stock out anew.
    virtual QString PieceName() const = 0;
    virtual void setPieceName(const QString& name) = 0;
    virtual QString CompanyName() const = 0;
    virtual void setCompanyName(const QString& name) = 0;

    // How envelopes feed: position 1..6, automatic placement, offset mode 0..2.
    virtual int32_t EnvelopePosition() const = 0;
    virtual void setEnvelopePosition(int32_t position) = 0;
    virtual bool EnvelopeAuto() const = 0;
    virtual void setEnvelopeAuto(bool automatic) = 0;
    virtual int32_t EnvelopeOffset() const = 0;
    virtual void setEnvelopeOffset(int32_t mode) = 0;

    // The layout editor and the stock chooser; changed tells whether the
    // user accepted.
    virtual void PieceLayoutDialogShow(bool& changed) = 0;
    virtual void PieceSelectDialogShow(bool& changed) = 0;

    virtual bool FreezeDisplay() const = 0;
    virtual void setFreezeDisplay(bool freeze) = 0;
    virtual int32_t CurrentPiece() const = 0;
    virtual void setCurrentPiece(int32_t piece) = 0;

    // Which bar buttons show, and the right-hand captions.
    virtual QString ShowLeftBtns() const = 0;
    virtual void setShowLeftBtns(const QString& mask) = 0;
    virtual QString ShowCenter() const = 0;
    virtual void setShowCenter(const QString& mask) = 0;
    virtual QString ShowRightBtns() const = 0;
    virtual void setShowRightBtns(const QString& captions) = 0;

    // Zoom of the active view in percent of the fitted page, 10..400.
    virtual int16_t zoom() const = 0;
    virtual void setZoom(int16_t percent) = 0;

    // The host's saved state of the control.
    virtual void InitProperties() = 0;
    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) = 0;

signals:
    void Click(int16_t action);
    // A property the host should save has changed.
    void PropertyChanged(const QString& name);
};

} // namespace vulbl
