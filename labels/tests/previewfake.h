/*
 * Stands in for the label control in tests: it keeps in memory what is set on it, and tests read
 * the outcome from public fields instead of from paper or a screen. Pieces gather in one list
 * whose size drives the counts and the sheet arithmetic, and the current stock name decides how
 * many pieces make a sheet. Items, sheet and bar code are held through shared pointers, so an edit
 * made through a handed-out reference reaches the control itself. A modal dialog is replaced by a
 * callback that works on the control before the call returns. Members a test has no use for answer
 * with a fixed value and drop what is set.
 */
#pragma once

// A label control that records what the preview asks of it: plain records,
// the sheet arithmetic of a stock with a given number of pieces per sheet,
// and the layout and stock dialogs answered by the test.

#include "labelctl/include/vulabel.h"
#include "platform/errors/apperror.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace pendrel::test {

// Bold has no field of its own but is read from the weight, so the two cannot disagree.
class FakeFont : public vulbl::StdFont
{
public:
    QString Name() const override { return name; }
    void setName(const QString& v) override { name = v; }
    double Size() const override { return size; }
    void setSize(double v) override { size = v; }
    // The threshold lies between the two weights that setBold stores: 550 still reads as not bold,
    // 551 as bold.
    bool Bold() const override { return weight > 550; }
    // A finer weight is lost here: after setWeight(600), setBold(true) leaves 700 and
    // setBold(false) leaves 400.
    void setBold(bool v) override { weight = v ? 700 : 400; }
    bool Italic() const override { return italic; }
    void setItalic(bool v) override { italic = v; }
    bool Underline() const override { return underline; }
    void setUnderline(bool v) override { underline = v; }
    bool Strikethrough() const override { return strike; }
    void setStrikethrough(bool v) override { strike = v; }
    int16_t Weight() const override { return weight; }
    void setWeight(int16_t v) override { weight = v; }
    int16_t Charset() const override { return charset; }
    void setCharset(int16_t v) override { charset = v; }

    QString name = QStringLiteral("Arial");
    double size = 10;
    bool italic = false, underline = false, strike = false;
    int16_t weight = 400, charset = 0;
};

class FakePicture : public vulbl::StdPicture
{
public:
    QImage image() const override { return mImage; }
    void setImage(const QImage& image) override { mImage = image; }
    QImage mImage;
};

// Only properties backed by a field below can be checked after a set. The others, such as
// BackColor, Wrap and LineSpacing, read the same whatever was set.
class FakeItem : public vulbl::_vuItemCls
{
public:
    vulbl::vuBorderStyle BorderStyle() const override { return border; }
    void setBorderStyle(vulbl::vuBorderStyle v) override { border = v; }
    uint32_t BackColor() const override { return 0; }
    void setBackColor(uint32_t) override {}
    QString TextSubstitute() const override { return {}; }
    void setTextSubstitute(const QString&) override {}
    // A negative colour is kept in the field but reads as 0 here: after setFontColor(-5), colour
    // is -5 and FontColor() gives 0. A test that needs the raw value reads the field.
    int32_t FontColor() const override { return colour > 0 ? colour : 0; }
    void setFontColor(int32_t v) override { colour = v; }
    int32_t Line1FontColor() const override { return 0; }
    void setLine1FontColor(int32_t) override {}
    QString TextControl() const override { return text; }
    void setTextControl(const QString& v) override { text = v; }
    vulbl::PictureRef Picture() const override { return picture; }
    void setPicture(vulbl::PictureRef v) override { picture = v; }
    vulbl::FontRef Font() const override { return font; }
    void setFont(vulbl::FontRef v) override { font = v; }
    // An empty reference, so a caller must check it before use, unlike Font(), which starts out
    // filled.
    vulbl::FontRef Line1Font() const override { return {}; }
    void setLine1Font(vulbl::FontRef) override {}
    vulbl::vuAlignmentVertical AlignVertical() const override { return alignV; }
    void setAlignVertical(vulbl::vuAlignmentVertical v) override { alignV = v; }
    vulbl::vuAlignmentHorizontal AlignHorizontal() const override { return alignH; }
    void setAlignHorizontal(vulbl::vuAlignmentHorizontal v) override { alignH = v; }
    bool Wrap() const override { return true; }
    void setWrap(bool) override {}
    float Width() const override { return width; }
    void setWidth(float v) override { width = v; }
    bool Visible() const override { return visible; }
    void setVisible(bool v) override { visible = v; }
    float Top() const override { return top; }
    void setTop(float v) override { top = v; }
    float LineSpacing() const override { return 1; }
    void setLineSpacing(float) override {}
    float Left1() const override { return left; }
    void setLeft1(float v) override { left = v; }
    float Height() const override { return height; }
    void setHeight(float v) override { height = v; }
    bool Enabled() const override { return true; }
    void setEnabled(bool) override {}
    // The copy constructor copies the references, not what they point to, so the font is
    // duplicated separately while the picture stays shared by both items. The font must be set and
    // must be a FakeFont, because the cast does not check it.
    std::shared_ptr<vulbl::_vuItemCls> Copy() const override
    {
        auto copy = std::make_shared<FakeItem>(*this);
        // Without this step, a change to the copy's font would change the font of the original
        // too.
        copy->font = std::make_shared<FakeFont>(*std::static_pointer_cast<FakeFont>(font));
        return copy;
    }

    vulbl::vuBorderStyle border = vulbl::FixedSingle;
    int32_t colour = 0;
    QString text;
    // The initialiser runs for each newly built item, so new items do not share a picture or a
    // font; a copied item skips it and takes the references of its source.
    vulbl::PictureRef picture = std::make_shared<FakePicture>();
    vulbl::FontRef font = std::make_shared<FakeFont>();
    vulbl::vuAlignmentVertical alignV = vulbl::vbBottom;
    vulbl::vuAlignmentHorizontal alignH = vulbl::vbCenter;
    float left = 0, top = 0, width = 1, height = 1;
    bool visible = true;
};

// A plain store of values: no property is worked out from another, and none feeds the piece counts
// of FakeLabel.
class FakeSheet : public vulbl::_vuSheetCls
{
public:
// Makes the getter, the setter and the field of one property, with ## joining the name: NumDown
// gives NumDown(), setNumDown() and mNumDown. Name and type must match the base class exactly, or
// override fails to compile.
#define FAKE_PROP(type, name, init)                                                          \
    type name() const override { return m##name; }                                           \
    void set##name(type value) override { m##name = value; }                                 \
    type m##name = init;
    // The starting grid of 10 down and 3 across agrees with the 30 pieces FakeLabel assumes by
    // default, but nothing ties them: setting NumDown to 5 leaves piecesPerSheet() at 30.
    FAKE_PROP(int32_t, PrintTo, 0)
    FAKE_PROP(int32_t, PrintFrom, 0)
    FAKE_PROP(int16_t, StartingPiece, 1)
    FAKE_PROP(float, PiecePitchDown, 1)
    FAKE_PROP(float, PiecePitchAcross, 1)
    FAKE_PROP(float, PieceWidth, 1)
    FAKE_PROP(float, PieceHeight, 1)
    FAKE_PROP(float, Width, 8.5f)
    FAKE_PROP(float, Height, 11)
    FAKE_PROP(float, PrinterTop, 0)
    FAKE_PROP(float, PrinterLeft, 0)
    FAKE_PROP(int16_t, Orientation, 1)
    FAKE_PROP(int16_t, NumDown, 10)
    FAKE_PROP(int16_t, NumAcross, 3)
    FAKE_PROP(int16_t, PaperBinNum, 0)
    FAKE_PROP(int16_t, PaperSizeNum, 1)
    FAKE_PROP(float, MarginTop, 0)
    FAKE_PROP(float, Marginleft, 0)
#undef FAKE_PROP
    QString PieceName() const override { return mPieceName; }
    // Written out because this setter takes its value by const reference, while the macro makes
    // setters that take it by value. The name is separate from the stock name of FakeLabel;
    // setting either leaves the other alone.
    void setPieceName(const QString& v) override { mPieceName = v; }
    QString mPieceName;
    std::shared_ptr<vulbl::_vuSheetCls> Copy() const override
    {
        // Every field is a plain value, so the copy constructor alone gives an independent sheet.
        return std::make_shared<FakeSheet>(*this);
    }
};

// Visibility is the one property remembered; the others answer with constants.
class FakeBarCode : public vulbl::_vuBarCodeCls
{
public:
    int16_t BorderStyle() const override { return 0; }
    void setBorderStyle(int16_t) override {}
    uint32_t BackColor() const override { return 0; }
    void setBackColor(uint32_t) override {}
    QString Value() const override { return {}; }
    void setValue(const QString&) override {}
    bool AutoSize() const override { return false; }
    void setAutoSize(bool) override {}
    vulbl::PictureRef Picture() const override { return {}; }
    void setPicture(vulbl::PictureRef) override {}
    vulbl::vuAlignmentVertical AlignVertical() const override { return vulbl::vbTop; }
    void setAlignVertical(vulbl::vuAlignmentVertical) override {}
    vulbl::vuAlignmentHorizontal AlignHorizontal() const override { return vulbl::vbLeftJustify; }
    void setAlignHorizontal(vulbl::vuAlignmentHorizontal) override {}
    float Width() const override { return 1; }
    void setWidth(float) override {}
    bool Visible() const override { return visible; }
    void setVisible(bool v) override { visible = v; }
    float Top() const override { return 0; }
    void setTop(float) override {}
    float Left1() const override { return 0; }
    void setLeft1(float) override {}
    float Height() const override { return 1; }
    void setHeight(float) override {}
    bool Enabled() const override { return true; }
    void setEnabled(bool) override {}
    std::shared_ptr<vulbl::_vuBarCodeCls> Copy() const override
    {
        return std::make_shared<FakeBarCode>(*this);
    }
    bool visible = true;
};

// The fake control. A stock's pieces per sheet come from `perSheet` (30 when
// the stock is not listed); setting the stock lays the items out anew: item
// n at left 0.25, top 0.25 n, 3.5 by 0.75 inches.
class FakeLabel : public vulbl::vuLabelControl
{
public:
    explicit FakeLabel(QWidget* parent = nullptr) : vulbl::vuLabelControl(parent)
    {
        // The references start out null, and layOut() writes through them, so the items must exist
        // before it is called.
        for (auto& item : mItems)
            item = std::make_shared<FakeItem>();
        layOut();
    }

    // Keys must be in lower case, since the stock name is lowered before the lookup, and counts
    // must be above zero, since the sheet arithmetic divides by them.
    QHash<QString, int> perSheet;
    // Entries stand in call order, and nothing in this class empties the list. Arguments are part
    // of the text, as in "PrintRange 1 30". An added piece shows up in pieces, not here.
    QStringList calls;       // DeleteAllData, AddPiece, PrintRange, Move..., PieceName
    // Entry 0 is piece 1. The size of this list is the number of pieces everywhere in the class.
    QStringList pieces;      // the substitution list of every piece
    std::function<void(FakeLabel&)> layoutDialog;   // what the user does in the editor, then OK
    std::function<void(FakeLabel&)> stockDialog;    // ... in the stock chooser
    // Compared exactly, case included, and looked at by AddPiece alone.
    QString failOn;          // a member that raises error 7 (Out of memory)

    // Items count from 1 to 7 and n is not checked. The cast holds as long as whatever is passed
    // to setItemProperties is a FakeItem too.
    FakeItem& item(int n) { return static_cast<FakeItem&>(*mItems[n - 1]); }
    // Looked up afresh on each call, so a new stock name or a changed perSheet entry takes effect
    // at once.
    int piecesPerSheet() const { return perSheet.value(mPieceName.toLower(), 30); }

    bool labelEnabled() const override { return true; }
    void setLabelEnabled(bool) override {}
    bool refreshOn() const override { return mRefresh; }
    void setRefreshOn(bool refresh) override { mRefresh = refresh; }
    QString DeviceName() override { return mDevice; }
    void setDeviceName(const QString& name) override { mDevice = name; }

    // Goes to 1 even when there are no pieces.
    void MoveFirstPiece() override { mCurrent = 1; calls << QStringLiteral("MoveFirstPiece"); }
    void MovePreviousPiece() override {}
    // Steps by a sheet's worth of pieces, not to the start of the sheet. With 30 per sheet, piece
    // 65 goes to 35, then 5, then stops at 1.
    void MovePreviousSheet() override { mCurrent = std::max(1, mCurrent - piecesPerSheet()); }
    // Stops at the last piece: with 70 pieces at 30 per sheet, piece 65 goes to 70. Without pieces
    // it ends at 0.
    void MoveNextSheet() override { mCurrent = std::min(count(), mCurrent + piecesPerSheet()); }
    void MoveNextPiece() override {}
    void MoveLastPiece() override { mCurrent = count(); }

    // Sheets and pieces both count from 1, so sheet 3 at 30 per sheet starts at 2 * 30 + 1 = 61. A
    // sheet out of range, or a value that is no number, gives 0.
    int32_t FirstPieceOnSheet(const QVariant& sheet) override
    {
        const int s = sheet.toInt();
        return s <= 0 || s > NumberOfSheets() ? 0 : (s - 1) * piecesPerSheet() + 1;
    }
    int32_t LastPieceOnSheet(const QVariant& sheet) override
    {
        const int s = sheet.toInt();
        // The last sheet may be part full: with 70 pieces at 30 per sheet, sheet 3 ends at 70, not
        // 90.
        return s <= 0 || s > NumberOfSheets() ? 0 : std::min(count(), s * piecesPerSheet());
    }
    int32_t SheetContainingPiece(const QVariant& piece) override
    {
        const int p = piece.toInt();
        // Subtracting 1 first keeps the last piece of a sheet on it: piece 30 gives 29 / 30 + 1 =
        // 1, and piece 31 gives 2.
        return p <= 0 || p > count() ? 0 : (p - 1) / piecesPerSheet() + 1;
    }
    int32_t NumberOfSheets() override
    {
        // Rounds up: 70 pieces at 30 per sheet give 99 / 30 = 3, and no pieces give 29 / 30 = 0.
        return (count() + piecesPerSheet() - 1) / piecesPerSheet();
    }
    int32_t NumberOfPieces() override { return count(); }
    void DeleteAllData() override
    {
        pieces.clear();
        // 0 stands for no current piece. The substitution text and the item layout outlive the
        // deletion.
        mCurrent = 0;
        calls << QStringLiteral("DeleteAllData");
    }
    void ShowAboutBox() override {}

    vulbl::SheetRef SheetProperties() override { return mSheet; }
    void setSheetProperties(vulbl::SheetRef sheet) override { mSheet = sheet; }
    vulbl::ItemRef ItemProperties(int n) override { return mItems[n - 1]; }
    void setItemProperties(int n, vulbl::ItemRef item) override { mItems[n - 1] = item; }
    vulbl::BarCodeRef BarCodeProperties() override { return mBar; }
    void setBarCodeProperties(vulbl::BarCodeRef bar) override { mBar = bar; }

    vulbl::vuAppearance appearance() const override { return mAppearance; }
    void setAppearance(vulbl::vuAppearance mode) override { mAppearance = mode; }

    QString SubstituteText() const override { return mSubstitute; }
    // Trimming also takes off a carriage return at the end, so "a\rb\r" is kept as "a\rb";
    // expected values for pieces must be written that way.
    void setSubstituteText(const QString& list) override { mSubstitute = list.trimmed(); }
    void AddPiece() override
    {
        // Checked before anything changes, so a failed add leaves both the list and the current
        // piece as they were.
        if (failOn == u"AddPiece")
            pendrel::raiseError(7);
        // The text is not cleared afterwards, so a second AddPiece without a new text adds the
        // same list again.
        pieces << mSubstitute;
        mCurrent = count();
    }
    // Every text shows whole unless `notWhole` says otherwise.
    QList<int> ItemTextsNotWhole(int n, const QStringList& substitutions) override
    {
        // An unset callback counts as false, which gives the empty list.
        return notWhole ? notWhole(n, substitutions) : QList<int>();
    }
    // Returns zero-based positions in substitutions, not piece numbers; ItemTextsShown looks them
    // up by its own index.
    std::function<QList<int>(int n, const QStringList& substitutions)> notWhole;
    // Each text shows as it stands where it is whole; a text cut shows
    // other lines at every width of the address.
    QList<QStringList> ItemTextsShown(int n, const QStringList& substitutions) override
    {
        // Goes through the method above, so one callback decides both answers and they cannot
        // contradict each other.
        const QList<int> cut = ItemTextsNotWhole(n, substitutions);
        QList<QStringList> shown;
        // Gives one entry per substitution, in the same order. A cut text "abc" at width 3.5
        // becomes "abc cut at 3.5", with the width read from the item at the time of the call.
        // arg() works on the suffix alone, so a %1 inside the text itself is left untouched.
        for (int i = 0; i < substitutions.size(); ++i)
            shown.append({cut.contains(i) ? substitutions[i] + QStringLiteral(" cut at %1")
                                                                  .arg(item(n).width)
                                          : substitutions[i]});
        return shown;
    }
    // Where the address stands beside the picture and without it, as the
    // control was last told; no free width while the picture gives way to
    // none.
    void setPictureGivesWay(float besideLeft, float besideWidth, float freeLeft,
                            float freeWidth) override
    {
        givesWay = {besideLeft, besideWidth, freeLeft, freeWidth};
    }
    // Holds only the latest call; all zeros before the first one.
    struct
    {
        float besideLeft = 0, besideWidth = 0, freeLeft = 0, freeWidth = 0;
    } givesWay;

    float PrinterTop() const override { return mPrinterTop; }
    void setPrinterTop(float inches) override { mPrinterTop = inches; }
    float PrinterLeft() const override { return 0; }
    void setPrinterLeft(float) override {}
    void PrintRange(int32_t first, int32_t last) override
    {
        // The numbers are recorded as given, without a check against the pieces present.
        calls << QStringLiteral("PrintRange %1 %2").arg(first).arg(last);
    }
    bool SetPrinterDirectly(float, float) override { return true; }
    int32_t GetPrinterHandle() override { return 0; }
    int32_t SetPaper(int32_t, int32_t) override { return 0; }
    QVariant GetHiLoWord(int32_t, int32_t&, int32_t&) override { return {}; }
    void PrintSheet() override {}
    int32_t PreparePrinter() override { return 0; }

    QString PieceName() const override { return mPieceName; }
    void setPieceName(const QString& name) override
    {
        // The name must be in place before a test reads any sheet numbers: 70 pieces make 3 sheets
        // at 30 per sheet but 7 at 10. The pieces themselves stay.
        mPieceName = name;
        calls << QStringLiteral("PieceName ") + name;
        // Runs even when the name is unchanged, so positions and sizes set on the items earlier
        // are lost; fonts, texts and colours are kept.
        layOut();
    }
    QString CompanyName() const override { return {}; }
    void setCompanyName(const QString&) override {}

    int32_t EnvelopePosition() const override { return mPosition; }
    void setEnvelopePosition(int32_t v) override { mPosition = v; }
    bool EnvelopeAuto() const override { return mAuto; }
    void setEnvelopeAuto(bool v) override { mAuto = v; }
    int32_t EnvelopeOffset() const override { return mOffset; }
    void setEnvelopeOffset(int32_t v) override { mOffset = v; }

    void PieceLayoutDialogShow(bool& changed) override
    {
        calls << QStringLiteral("PieceLayoutDialogShow");
        // Without edits the user cancels; with them the user accepts.
        changed = bool(layoutDialog);
        // The callback receives the control but not the flag, so it can edit the layout but cannot
        // turn its acceptance into a cancel.
        if (layoutDialog)
            layoutDialog(*this);
    }
    void PieceSelectDialogShow(bool& changed) override
    {
        calls << QStringLiteral("PieceSelectDialogShow");
        // Stays false even when the callback picks a stock, so a choice shows only in the stock
        // name. A setPieceName made in the callback is recorded after this dialog's own entry.
        changed = false;
        if (stockDialog)
            stockDialog(*this);
    }

    bool FreezeDisplay() const override { return mFreeze; }
    void setFreezeDisplay(bool v) override { mFreeze = v; }
    int32_t CurrentPiece() const override { return mCurrent; }
    // Taken as given, without limiting it to the pieces present.
    void setCurrentPiece(int32_t piece) override { mCurrent = piece; }

    QString ShowLeftBtns() const override { return {}; }
    void setShowLeftBtns(const QString&) override {}
    QString ShowCenter() const override { return {}; }
    void setShowCenter(const QString&) override {}
    QString ShowRightBtns() const override { return {}; }
    void setShowRightBtns(const QString&) override {}

    int16_t zoom() const override { return mZoom; }
    // Limits the zoom to 10 to 400: 5 becomes 10 and 500 becomes 400. Before the first set it
    // reads 0, which this setter cannot produce.
    void setZoom(int16_t percent) override { mZoom = std::clamp<int16_t>(percent, 10, 400); }

    void InitProperties() override {}
    void ReadProperties(const vulbl::PropertyBag&) override {}
    void WriteProperties(vulbl::PropertyBag&) override {}

private:
    // The cast to int lets std::min and std::max compare the count with the current piece, as both
    // arguments must have one type.
    int count() const { return int(pieces.size()); }
    // Touches position and size alone. Neighbouring items overlap, as their tops are 0.25 apart
    // and each is 0.75 high: item 3 runs from 0.75 to 1.5.
    void layOut()
    {
        for (int n = 1; n <= 7; ++n) {
            FakeItem& it = item(n);
            it.left = 0.25f;
            it.top = 0.25f * float(n);
            it.width = 3.5f;
            it.height = 0.75f;
        }
    }

    bool mRefresh = true;
    QString mDevice;
    int mCurrent = 0;
    // Must be declared before mSheet, which is initialised from it in declaration order. After
    // setSheetProperties it still holds the first sheet, while SheetProperties() returns the new
    // one.
    std::shared_ptr<FakeSheet> mSheetImpl = std::make_shared<FakeSheet>();
    vulbl::SheetRef mSheet = mSheetImpl;
    vulbl::ItemRef mItems[7];
    vulbl::BarCodeRef mBar = std::make_shared<FakeBarCode>();
    vulbl::vuAppearance mAppearance = vulbl::vuShowBoth;
    QString mSubstitute;
    // Held apart from the sheet's own PrinterTop, which starts at 0.
    float mPrinterTop = 9;
    QString mPieceName;
    int32_t mPosition = 0;
    bool mAuto = false;
    int32_t mOffset = 0;
    bool mFreeze = false;
    int16_t mZoom = 0;
};

} // namespace pendrel::test
