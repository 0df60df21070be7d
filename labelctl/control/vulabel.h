/*
 * Keeps a run of numbered pieces on screen and on paper around one current piece number. The bar's
 * buttons and the host's move calls go through the same click handlers, which set that number,
 * redraw and then emit Click. LocatePiece turns the number into the current sheet, the sheet count
 * and that sheet's first piece, so it has to run after the piece changes and before those three
 * are read. Printing borrows the same fields: it walks the current piece from sheet to sheet and
 * puts it back at the end. The live sheet, items and bar code feed both paths.
 */
#pragma once

#include "labelctl/control/piecedatafile.h"
#include "labelctl/control/propertysets.h"
#include "labelctl/include/vulabel.h"

#include <QStringList>
#include <QTimer>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace vulbl {

class PieceTemplate;
class vuMetaCls;
class vuPort;

// The label control: a stock's pieces on sheets, a piece view and a sheet
// view, and a bar to move, zoom and print. Pieces live in a data file; the
// control only counts them. Every visible change ends in RedrawViews, which
// draws nothing before the control is first shown or while Refresh is off.
class vuLabel : public vuLabelControl
{
    Q_OBJECT
    // The members by their own names, for hosts that reach them by name.
    Q_PROPERTY(bool Enabled READ labelEnabled WRITE setLabelEnabled)
    Q_PROPERTY(bool Refresh READ refreshOn WRITE setRefreshOn)
    Q_PROPERTY(QString DeviceName READ DeviceName WRITE setDeviceName)
    Q_PROPERTY(QString SubstituteText READ SubstituteText WRITE setSubstituteText)
    Q_PROPERTY(float PrinterTop READ PrinterTop WRITE setPrinterTop)
    Q_PROPERTY(float PrinterLeft READ PrinterLeft WRITE setPrinterLeft)
    Q_PROPERTY(QString PieceName READ PieceName WRITE setPieceName)
    Q_PROPERTY(QString CompanyName READ CompanyName WRITE setCompanyName)
    Q_PROPERTY(int EnvelopePosition READ EnvelopePosition WRITE setEnvelopePosition)
    Q_PROPERTY(bool EnvelopeAuto READ EnvelopeAuto WRITE setEnvelopeAuto)
    Q_PROPERTY(int EnvelopeOffset READ EnvelopeOffset WRITE setEnvelopeOffset)
    Q_PROPERTY(bool FreezeDisplay READ FreezeDisplay WRITE setFreezeDisplay)
    Q_PROPERTY(int CurrentPiece READ CurrentPiece WRITE setCurrentPiece)
    Q_PROPERTY(QString ShowLeftBtns READ ShowLeftBtns WRITE setShowLeftBtns)
    Q_PROPERTY(QString ShowCenter READ ShowCenter WRITE setShowCenter)
    Q_PROPERTY(QString ShowRightBtns READ ShowRightBtns WRITE setShowRightBtns)
    Q_PROPERTY(short Zoom READ zoom WRITE setZoom)

public:
    explicit vuLabel(QWidget* parent = nullptr);
    ~vuLabel() override;

    // --- the public interface -------------------------------------------
    bool labelEnabled() const override { return mEnabled; }
    void setLabelEnabled(bool enabled) override;
    bool refreshOn() const override { return mRefresh; }
    void setRefreshOn(bool refresh) override;
    QString DeviceName() override;
    void setDeviceName(const QString& name) override;

    Q_INVOKABLE void MoveFirstPiece() override;
    Q_INVOKABLE void MovePreviousPiece() override;
    Q_INVOKABLE void MovePreviousSheet() override;
    Q_INVOKABLE void MoveNextSheet() override;
    Q_INVOKABLE void MoveNextPiece() override;
    Q_INVOKABLE void MoveLastPiece() override;

    Q_INVOKABLE int32_t FirstPieceOnSheet(const QVariant& sheetNumber) override;
    Q_INVOKABLE int32_t LastPieceOnSheet(const QVariant& sheetNumber) override;
    Q_INVOKABLE int32_t SheetContainingPiece(const QVariant& pieceNumber) override;
    // Gives the count stored by the last LocatePiece and does not work it out afresh; an empty
    // data file gives 0 whatever is stored.
    Q_INVOKABLE int32_t NumberOfSheets() override;
    Q_INVOKABLE int32_t NumberOfPieces() override { return mDataFile.PieceCount(); }
    Q_INVOKABLE void DeleteAllData() override;
    Q_INVOKABLE void ShowAboutBox() override;

    // Reading is not passive. A print range in the record that differs from the held one is
    // adopted and the views are redrawn. The held value is stored before each redraw, so a nested
    // read, such as the one in LocatePiece, finds no difference and does not redraw again.
    SheetRef SheetProperties() override;
    // The record must not be null, since its print range is read as soon as it is stored.
    void setSheetProperties(SheetRef sheet) override;
    // n runs from 1 to 7 and picks slot n - 1; any other n raises error 9. The result is the live
    // item itself and not a Copy.
    ItemRef ItemProperties(int n) override;
    // Takes the same 1 to 7 as the getter. The change is reported under a name built from n, so n
    // = 3 emits "Item3Properties".
    void setItemProperties(int n, ItemRef item) override;
    BarCodeRef BarCodeProperties() override { return mLive.barCode; }
    void setBarCodeProperties(BarCodeRef barCode) override;

    vuAppearance appearance() const override { return mAppearance; }
    // Selecting another entry runs the same handler as a click in the box, so the host also gets
    // Click(15). If the box already shows the entry, the bar is not laid out again and just the
    // change is reported.
    void setAppearance(vuAppearance mode) override;

    QString SubstituteText() const override { return mSubstituteText; }
    void setSubstituteText(const QString& list) override;
    // The new piece takes the present SubstituteText and the live bar code's value, so both must
    // be set before the call. It then becomes the current piece.
    Q_INVOKABLE void AddPiece() override;
    QList<int> ItemTextsNotWhole(int n, const QStringList& substitutions) override;
    QList<QStringList> ItemTextsShown(int n, const QStringList& substitutions) override;
    // The lengths are in inches. A freeWidth of 0 or less turns the rule off, and pieceItems then
    // hands out the live items as they are.
    void setPictureGivesWay(float besideLeft, float besideWidth, float freeLeft,
                            float freeWidth) override;

    float PrinterTop() const override { return mPrinterTop; }
    void setPrinterTop(float inches) override;
    float PrinterLeft() const override { return mPrinterLeft; }
    void setPrinterLeft(float inches) override;
    void PrintRange(int32_t first, int32_t last) override;
    bool SetPrinterDirectly(float pageWidthIn, float pageHeightIn) override;
    int32_t GetPrinterHandle() override;
    int32_t SetPaper(int32_t width, int32_t height) override;
    QVariant GetHiLoWord(int32_t lparam, int32_t& loWord, int32_t& hiWord) override;
    Q_INVOKABLE void PrintSheet() override;
    int32_t PreparePrinter() override;

    QString PieceName() const override { return mPieceName; }
    void setPieceName(const QString& name) override;
    QString CompanyName() const override { return mCompanyName; }
    void setCompanyName(const QString& name) override;

    int32_t EnvelopePosition() const override;
    // Stored unchecked and without a redraw; PreparePrinter asks for the position when it sets up
    // an envelope with EnvelopeAuto off.
    void setEnvelopePosition(int32_t position) override { mEnvelopePosition = position; }
    bool EnvelopeAuto() const override { return mEnvelopeAuto; }
    void setEnvelopeAuto(bool automatic) override { mEnvelopeAuto = automatic; }
    int32_t EnvelopeOffset() const override;
    void setEnvelopeOffset(int32_t mode) override { mEnvelopeOffset = mode; }

    void PieceLayoutDialogShow(bool& changed) override;
    void PieceSelectDialogShow(bool& changed) override;

    bool FreezeDisplay() const override { return mFreezeDisplay; }
    void setFreezeDisplay(bool freeze) override;
    int32_t CurrentPiece() const override { return mCurrentPiece; }
    void setCurrentPiece(int32_t piece) override;

    QString ShowLeftBtns() const override { return mShowLeftBtns; }
    void setShowLeftBtns(const QString& mask) override;
    QString ShowCenter() const override { return mShowCenter; }
    void setShowCenter(const QString& mask) override;
    QString ShowRightBtns() const override { return mShowRightBtns; }
    // The getter returns the text as it was given, while the bar works from the mask and captions
    // parsed out of it.
    void setShowRightBtns(const QString& captions) override;

    int16_t zoom() const override { return mZoom; }
    void setZoom(int16_t percent) override;

    void InitProperties() override;
    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) override;

    // --- children ---------------------------------------------------------
    vuPort* McSheetWin;
    vuPort* McPieceWin;
    QFrame* Shape1;
    QPushButton* McFirst;
    QPushButton* McPrevS;
    QPushButton* McPrevP;
    QPushButton* McListP;
    QPushButton* McNextP;
    QPushButton* McNextS;
    QPushButton* McLast;
    QLabel* McPLbl;
    QLabel* McSLbl;
    QPushButton* McLayout;
    QPushButton* McSelect;
    QPushButton* McPrSht;
    QPushButton* McPrAll;
    QComboBox* McZoom;
    QComboBox* McAppearance;
    // Row r stands for piece r + 1.
    QListWidget* List1;
    QTimer Timer1;
    // Stopped both when a typed zoom is applied and when the box is rewritten from a view's zoom,
    // so a pending run does not follow either.
    QTimer ZoomValueTimer;

    // --- state the engine and the tests read --------------------------------
    PieceDataFile& pieceData() { return mDataFile; }
    int32_t CurrentSheet() const { return mCurrentSheet; }
    int32_t SheetCount() const { return mSheetCount; }
    int32_t SheetFirstPiece() const { return mSheetFirstPiece; }
    int32_t HeldPrintFrom() const { return mHeldPrintFrom; }
    int32_t HeldPrintTo() const { return mHeldPrintTo; }
    int32_t FitZoom() const { return mFitZoom; }
    bool Shown() const { return mShown; }
    bool PrintWhiteBacks() const { return mPrintWhiteBacks; }
    const LabelRecords& defaultRecords() const { return mDefaults; }
    // True just while PrintSheet is at work, not for the whole of a PrintRange run.
    bool Printing() const { return mPrinting; }
    // How many times a view was drawn.
    int viewDraws() const { return mViewDraws; }
    // The hidden piece that draws every piece; the library's own unless a
    // test puts another in place.
    PieceTemplate* pieceTemplate() const { return mTemplate.get(); }
    // Takes ownership of the piece; the one held before is destroyed when it is replaced.
    void setPieceTemplate(std::unique_ptr<PieceTemplate> piece);

    // The one redisplay driver.
    void RedrawViews();
    // Places the piece and sheet counts for the current piece.
    void LocatePiece();
    void FocusActiveView();
    // Ends in RedrawViews, so callers that change the bar need no redraw of their own.
    void LayoutButtonBar();
    void ShowZoomPercent(int32_t zoom);
    void ApplyZoomEntry();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChildren();
    void ReloadStock();
    void CopyDefaultRecords();
    void InitViewBoxes();
    void ArrangePieceView();
    void ArrangeSheetView();
    void ArrangeBothViews();
    void DrawPieceView();
    void DrawSheetView();
    void UpdateCounters();
    struct PortProperties
    {
        int32_t Top = 0;
        int32_t Left1 = 0;
        int32_t ClipRight = 0;
        int32_t ClipBottom = 0;
        int32_t Height = 0;
        int32_t Width = 0;
    };
    void DrawPieceGrid(int16_t depth, _vuSheetCls& sheet, vuMetaCls* surface);
    void DrawOnePiece(int16_t depth, PortProperties& place, int32_t piece, vuMetaCls* surface);
    void ShadePiece(const PortProperties& place, int32_t piece, bool found);
    // The result refers either to the live items or to mWithoutPicture. A later call may overwrite
    // the latter, so use the result before asking for another piece. Slot 0 is the address and
    // slot 2 the picture; both are copied before being altered, which keeps the live records
    // unchanged.
    const std::array<ItemRef, 7>& pieceItems(const QString& substitution);
    void PrintMain();
    QString modeText() const;
    vuPort* activeView() const;
    // The piece is taken as it is, so callers must bring it into range first. The action is the
    // number the host receives in Click.
    void navigate(int32_t piece, int16_t action, bool freeze = false);
    void markChanged(const char* name);

    void McFirst_Click();
    void McPrevS_Click();
    void McPrevP_Click();
    void McListP_Click();
    void McNextP_Click();
    void McNextS_Click();
    void McLast_Click();
    void McLayout_Click();
    void McSelect_Click();
    void McPrSht_Click();
    void McPrAll_Click();
    void List1_Click(int row);
    void McZoom_Click();
    void McAppearance_Click();
    void Timer1_Timer();
    void placeForResize();

    LabelRecords mDefaults;
    // The records now in use: the sheet, seven items and the bar code. The property setters
    // replace them, and printing reads them.
    LabelRecords mLive;
    PieceDataFile mDataFile;

    bool mEnabled = true;
    bool mRefresh = true;
    vuAppearance mAppearance = vuShowBoth;
    QString mSubstituteText;
    float mPrinterTop = 0;
    float mPrinterLeft = 0;
    QString mPieceName;
    QString mCompanyName;
    int32_t mEnvelopePosition = 0;
    bool mEnvelopeAuto = false;
    int32_t mEnvelopeOffset = 0;
    bool mFreezeDisplay = false;
    // Counts from 1; DeleteAllData sets it to 0. After changing it, run LocatePiece or a redraw
    // before relying on the sheet fields.
    int32_t mCurrentPiece = 0;
    QString mShowLeftBtns;
    QString mShowCenter;
    QString mShowRightBtns;
    int16_t mZoom = 0;
    bool mPrintWhiteBacks = true;

    // This and the next two fields are one result of LocatePiece and belong together; setting one
    // by hand breaks the match with the current piece.
    int32_t mCurrentSheet = 0;
    int32_t mSheetCount = 0;
    int32_t mSheetFirstPiece = 0;
    // The print range last seen in the sheet record, kept so that SheetProperties can notice a new
    // one. Both ends go back to 0 after a print run or a sheet query.
    int32_t mHeldPrintFrom = 0;
    int32_t mHeldPrintTo = 0;
    bool mPrinting = false;
    // The view zoom that the box calls 100%. With 50 here, an entry of 200% asks the view for 100,
    // and a view at 75 shows as 150%. It is used as a divisor, so it must not be 0.
    int32_t mFitZoom = 100;
    bool mShown = false;
    bool mRedrawBusy = false;
    // While this or the next flag is set, ShowZoomPercent returns at once, so a zoom that came
    // from the box does not rewrite the box.
    bool mZoomBoxGuard = false;
    bool mZoomApplyGuard = false;
    // False while the piece list is being filled, so that row changes made by the code are not
    // taken for a choice by the user.
    bool mPieceListReady = true;
    // Entries 0 to 3 are the captions of McLayout, McSelect, McPrSht and McPrAll, in that order.
    QStringList mRightCaptions;
    // Flags 1 to 4 show those same four buttons, flag 5 the zoom box and flag 6 the view-mode box.
    QString mRightMask;
    int mViewDraws = 0;
    // Where the address stands beside the picture and where it stands
    // without it; no free width while the picture gives way to none.
    struct PictureRoom
    {
        float besideLeft = 0, besideWidth = 0, freeLeft = 0, freeWidth = 0;
    };
    PictureRoom mPictureRoom;
    // The records of the last piece drawn without the picture.
    std::array<ItemRef, 7> mWithoutPicture;
    std::unique_ptr<PieceTemplate> mTemplate;
};

} // namespace vulbl
