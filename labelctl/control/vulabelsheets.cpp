// The label control's labels and sheets, its live records, and its paper
// members.

#include "labelctl/control/sheetarithmetic.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/engine/itemtextlayout.h"
#include "labelctl/support/papersize.h"
#include "labelctl/support/strlib.h"
#include "labelctl/support/vuabout.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

#include <QComboBox>

#include <cmath>

namespace vulbl {

void vuLabel::setSubstituteText(const QString& list)
{
    mSubstituteText = trimSpaces(list);
    markChanged("SubstituteText");
}

void vuLabel::AddPiece()
{
    Timer1.stop();
    mDataFile.AddPiece(mSubstituteText, mLive.barCode->Value());
    mCurrentPiece = mDataFile.PieceCount();
    RedrawViews();
}

namespace {

// The item's text box as it prints: its size in whole twips, inside a
// border, its font and its texts of those substitution lists.
struct TextBox
{
    int32_t width = 0, height = 0;
    QFont font;
    QStringList texts;
};

TextBox textBoxOf(const _vuItemCls& item, const QStringList& substitutions)
{
    const int inset = item.BorderStyle() == FixedSingle ? 12 : 0;
    TextBox box;
    box.width = int32_t(pendrel::roundHalfEven(item.Width() * 1440.0f)) - inset;
    box.height = int32_t(pendrel::roundHalfEven(item.Height() * 1440.0f)) - inset;
    box.font = item.Font() ? itemQFont(*item.Font()) : QFont(QStringLiteral("Arial"), 10);
    box.texts.reserve(substitutions.size());
    for (const QString& list : substitutions)
        box.texts.append(SubstituteFields(item.TextControl(), trimSpaces(list), QStringLiteral("^"),
                                          QStringLiteral("|")));
    return box;
}

// The substitution lists (by their index) with which that item would not
// show its text whole, laid out as it prints in its box.
QList<int> textsNotWholeIn(const _vuItemCls& item, const QStringList& substitutions)
{
    const TextBox box = textBoxOf(item, substitutions);
    PrinterMeasurer printer;
    ScreenMeasurer screen;
    return textsNotShownWhole(printer, screen, box.font, box.width, box.height,
                              item.AlignVertical(), box.texts);
}

// The lines that item shows of each substitution list.
QList<QStringList> textsShownIn(const _vuItemCls& item, const QStringList& substitutions)
{
    const TextBox box = textBoxOf(item, substitutions);
    PrinterMeasurer printer;
    ScreenMeasurer screen;
    return textsShown(printer, screen, box.font, box.width, box.height, item.AlignVertical(),
                      box.texts);
}

// How far the address may stand from where the picture's room put it: the
// layout editor keeps places to hundredths of an inch.
constexpr float kEditorRounding = 0.02f;

} // namespace

QList<int> vuLabel::ItemTextsNotWhole(int n, const QStringList& substitutions)
{
    return textsNotWholeIn(*ItemProperties(n), substitutions);
}

QList<QStringList> vuLabel::ItemTextsShown(int n, const QStringList& substitutions)
{
    return textsShownIn(*ItemProperties(n), substitutions);
}

void vuLabel::setPictureGivesWay(float besideLeft, float besideWidth, float freeLeft,
                                 float freeWidth)
{
    mPictureRoom = {besideLeft, besideWidth, freeLeft, freeWidth};
    mWithoutPicture = {};
    RedrawViews();
}

// A piece whose address the picture would cut goes without it, the address
// in its place before it made room: the picture gives way, never the
// address. An address cut there as well keeps the picture where it shows
// the same lines beside it.
const std::array<ItemRef, 7>& vuLabel::pieceItems(const QString& substitution)
{
    const ItemRef& address = mLive.items[0];
    const ItemRef& picture = mLive.items[2];
    if (mPictureRoom.freeWidth <= 0 || !address->Visible() || !picture->Visible()
        || std::fabs(address->Left1() - mPictureRoom.besideLeft) >= kEditorRounding
        || std::fabs(address->Width() - mPictureRoom.besideWidth) >= kEditorRounding
        || textsNotWholeIn(*address, {substitution}).isEmpty())
        return mLive.items;
    const ItemRef free = address->Copy();
    free->setLeft1(mPictureRoom.freeLeft);
    free->setWidth(mPictureRoom.freeWidth);
    if (textsShownIn(*address, {substitution}) == textsShownIn(*free, {substitution}))
        return mLive.items;
    mWithoutPicture = mLive.items;
    mWithoutPicture[0] = free;
    mWithoutPicture[2] = picture->Copy();
    mWithoutPicture[2]->setVisible(false);
    return mWithoutPicture;
}

void vuLabel::setBarCodeProperties(BarCodeRef barCode)
{
    mLive.barCode = std::move(barCode);
    RedrawViews();
    markChanged("BarCodeProperties");
}

void vuLabel::DeleteAllData()
{
    Timer1.stop();
    mDataFile.DeleteAllData();
    mCurrentPiece = 0;
    mCurrentSheet = 0;
    mSheetCount = 0;
    RedrawViews();
}

void vuLabel::LocatePiece()
{
    const SheetPlace place = vulbl::LocatePiece(*SheetProperties(), mDataFile.PieceCount(), mCurrentPiece);
    mCurrentSheet = place.CurrentSheet;
    mSheetCount = place.SheetCount;
    mSheetFirstPiece = place.SheetFirstPiece;
}

int32_t vuLabel::NumberOfSheets()
{
    return mDataFile.PieceCount() == 0 ? 0 : mSheetCount;
}

// The sheet queries leave the current label as it was, place it once more
// and forget the print range last seen, so that the next read of the sheet
// record redraws for a range that is set.
int32_t vuLabel::FirstPieceOnSheet(const QVariant& sheetNumber)
{
    const int32_t first = vulbl::FirstPieceOnSheet(*SheetProperties(), mDataFile.PieceCount(), sheetNumber);
    LocatePiece();
    mHeldPrintFrom = 0;
    mHeldPrintTo = 0;
    return first;
}

int32_t vuLabel::LastPieceOnSheet(const QVariant& sheetNumber)
{
    const int32_t last = vulbl::LastPieceOnSheet(*SheetProperties(), mDataFile.PieceCount(), sheetNumber);
    LocatePiece();
    mHeldPrintFrom = 0;
    mHeldPrintTo = 0;
    return last;
}

int32_t vuLabel::SheetContainingPiece(const QVariant& pieceNumber)
{
    const int32_t sheet =
        vulbl::SheetContainingPiece(*SheetProperties(), mDataFile.PieceCount(), pieceNumber);
    LocatePiece();
    mHeldPrintFrom = 0;
    mHeldPrintTo = 0;
    return sheet;
}

SheetRef vuLabel::SheetProperties()
{
    const SheetRef sheet = mLive.sheet;
    if (sheet->PrintFrom() != mHeldPrintFrom) {
        mHeldPrintFrom = sheet->PrintFrom();
        RedrawViews();
    }
    if (sheet->PrintTo() != mHeldPrintTo) {
        mHeldPrintTo = sheet->PrintTo();
        RedrawViews();
    }
    return sheet;
}

void vuLabel::setSheetProperties(SheetRef sheet)
{
    mLive.sheet = std::move(sheet);
    mHeldPrintFrom = SheetProperties()->PrintFrom();
    mHeldPrintTo = SheetProperties()->PrintTo();
    RedrawViews();
    markChanged("SheetProperties");
}

ItemRef vuLabel::ItemProperties(int n)
{
    if (n < 1 || n > 7)
        pendrel::raiseError(9);
    return mLive.items[size_t(n - 1)];
}

void vuLabel::setItemProperties(int n, ItemRef item)
{
    if (n < 1 || n > 7)
        pendrel::raiseError(9);
    mLive.items[size_t(n - 1)] = std::move(item);
    RedrawViews();
    emit PropertyChanged(QStringLiteral("Item%1Properties").arg(n));
}

void vuLabel::setAppearance(vuAppearance mode)
{
    mAppearance = mode;
    const int entry = int(int16_t(mode));
    // A value that is no entry of the box stays stored and fails the call.
    if (entry < 0 || entry >= McAppearance->count())
        pendrel::raiseError(380);
    if (McAppearance->currentIndex() != entry) {
        McAppearance->setCurrentIndex(entry);
        McAppearance_Click();
    }
    markChanged("Appearance");
}

void vuLabel::ShowAboutBox()
{
    Timer1.stop();
    vuAbout box(this);
    box.exec();
}

// --- paper and printing ---------------------------------------------------------------

bool vuLabel::SetPrinterDirectly(float pageWidthIn, float pageHeightIn)
{
    return vulbl::SetPrinterDirectly(pageWidthIn, pageHeightIn);
}

int32_t vuLabel::GetPrinterHandle()
{
    return vulbl::GetPrinterHandle();
}

int32_t vuLabel::SetPaper(int32_t width, int32_t height)
{
    return vulbl::SetPaper(width, height);
}

QVariant vuLabel::GetHiLoWord(int32_t lparam, int32_t& loWord, int32_t& hiWord)
{
    return vulbl::GetHiLoWord(lparam, loWord, hiWord);
}

} // namespace vulbl
