/*
 * Prepares the label control for the preview and prints from it: the stock is chosen, the items
 * are filled and styled, pieces are added, the image is placed and sheets are sent to the printer.
 * No state is kept here between calls; the functions work on the control passed in, the numbered
 * options, CurrentStock and the current printer. chooseStockAtLoad sets the piece name that
 * setUpItems later reads back and stores. addPieces fills the placeholder that setUpItems puts
 * into item 1, and loadLabelImage is given the number chosenLabelImage has checked.
 */
#include "labels/preview/previewlogic.h"

#include "data/datastate.h"
#include "foundation/fonts/fontrecord.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"
#include "labelctl/include/vulabel.h"
#include "labels/images/imagestore.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/stock/stockcategory.h"
#include "platform/dao/recordset.h"
#include "platform/errors/apperror.h"
#include "platform/image/picture.h"
#include "platform/printer/printer.h"
#include "platform/printer/printfile.h"
#include "platform/runtime/numbers.h"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

int32_t wholeOption(int option)
{
    return CLng(GetNOption(option, -1));
}

// An item's edges rounded to whole inches: top, left, bottom, right.
struct WholeInches
{
    // wholeInches fills these by position, so their order must match its return list.
    double top, left, bottom, right;
};

WholeInches wholeInches(const vulbl::_vuItemCls& item)
{
    // The far edges round the sum, not the parts: a top of 0.4 with a height of 0.4 gives bottom
    // 1, not 0. Halves go to the even number, so 1.5 and 2.5 both become 2.
    return {roundHalfEven(item.Top()), roundHalfEven(item.Left1()),
            roundHalfEven(item.Top() + item.Height()), roundHalfEven(item.Left1() + item.Width())};
}

} // namespace

QString chooseStockAtLoad(vulbl::vuLabelControl& label, const QString& labelMode)
{
    if (labelMode == u"Envelopes") {
        label.setPieceName(GetSOption(11));
        // The name is read back from the control, so the test sees what the control holds. An
        // empty name contains no "envelope" and gets the fallback too.
        if (!label.PieceName().toLower().contains(u"envelope"))
            label.setPieceName(u"Size 10 - Envelope"_s);
        return u"Envelope Type"_s;
    }
    const QString last = GetSOption(1);
    // Compared exactly, case included, before the control is given the name; this stock is swapped
    // for the default.
    if (last == u"5843 - Badge Mtg") {
        label.setPieceName(u"8160 - Address"_s);
        return u"Label Type"_s;
    }
    label.setPieceName(last);
    if (label.PieceName().isEmpty())
        label.setPieceName(u"8160 - Address"_s);
    // An envelope stock remembered under the label option is not used for labels. The fallback
    // names hold no "envelope", so they pass this test.
    if (label.PieceName().toLower().contains(u"envelope"))
        label.setPieceName(u"8160 - Address"_s);
    return u"Label Type"_s;
}

QString substitutionText(const QString& labelText)
{
    QString value = labelText;
    // Only the label's own text is altered; the prefix is joined on afterwards. For example, A
    // "B"|C becomes thedata^A 'B'¦C.
    value.replace(u'"', u'\'');
    value.replace(u'|', QChar(0x00A6));
    return u"thedata^"_s + value;
}

void applyFont(const FontRecord& font, vulbl::StdFont& target)
{
    target.setName(font.name());
    target.setSize(font.size());
    target.setItalic(font.italic());
    target.setUnderline(font.underline());
    target.setStrikethrough(font.strikethrough());
    target.setCharset(int16_t(font.charset()));
    target.setWeight(int16_t(font.weight()));
}

void applyItemColours(vulbl::vuLabelControl& label)
{
    label.ItemProperties(2)->setFontColor(wholeOption(521));
    label.ItemProperties(1)->setFontColor(wholeOption(519));
}

bool setUpItems(vulbl::vuLabelControl& label, const QString& labelMode)
{
    // Font numbers and item numbers run crosswise: font 1 goes to item 2, font 2 to item 1. One
    // record serves both, so each font must be applied before the next is loaded.
    FontRecord font;
    LoadFont(1, font);
    applyFont(font, *label.ItemProperties(2)->Font());
    LoadFont(2, font);
    applyFont(font, *label.ItemProperties(1)->Font());

    const vulbl::ItemRef address = label.ItemProperties(1);
    const vulbl::ItemRef sender = label.ItemProperties(2);
    address->setTextControl(u"<<thedata>>"_s);
    sender->setTextControl(LoadMemo(1));
    for (int n = 3; n <= 7; ++n)
        label.ItemProperties(n)->setTextControl(QString());

    address->setVisible(true);
    label.ItemProperties(4)->setVisible(false);
    label.ItemProperties(5)->setVisible(false);
    label.ItemProperties(5)->setBorderStyle(vulbl::FixedSingle);
    label.ItemProperties(6)->setVisible(false);
    label.ItemProperties(7)->setVisible(false);
    label.BarCodeProperties()->setVisible(false);
    for (const vulbl::ItemRef& item : {address, sender}) {
        item->setAlignHorizontal(vulbl::vbLeftJustify);
        item->setAlignVertical(vulbl::vbTop);
        item->setBorderStyle(vulbl::None);
    }

    const QString stock = label.PieceName();
    CurrentStock = stock;
    // These are the options chooseStockAtLoad reads at the next start, 1 for "Labels" and 11 for
    // "Envelopes".
    SetSOption(labelMode == u"Labels" ? 1 : 11, stock);

    const bool showReturn = ShowReturn(stock);
    if (showReturn) {
        sender->setTextControl(LoadMemo(1));
        // Only a stored value of exactly 1 shows the item; -1 hides it, unlike option 402 in
        // applyEnvelopeSettings, where -1 counts as on.
        sender->setVisible(GetNOption(6, -1) == 1);
        label.ItemProperties(5)->setVisible(GetNOption(7, -1) == 1);
        label.BarCodeProperties()->setVisible(false);
    }
    applyItemColours(label);
    return showReturn;
}

void addPieces(vulbl::vuLabelControl& label, const QStringList& labelTexts)
{
    // A list of four entries adds three pieces; an empty list or one with entry 0 alone adds none.
    // The text is set before each AddPiece so that every piece gets its own.
    for (qsizetype i = 1; i < labelTexts.size(); ++i) {
        label.setSubstituteText(substitutionText(labelTexts[i]));
        label.AddPiece();
    }
}

int32_t chosenLabelImage()
{
    const int32_t number = wholeOption(800);
    // Zero and negative numbers mean no image, and the database is then not opened at all.
    if (number <= 0)
        return 0;
    dao::Database images = openImagesDatabase();
    const dao::Recordset row = images.openRecordset(
        u"select ImageNumber from Image where ImageNumber = ?"_s, dao::RecordsetType::Snapshot,
        {dao::Value(number)});
    return row.eof() ? 0 : number;
}

void loadLabelImage(vulbl::vuLabelControl& label, int32_t imageNumber)
{
    // A name of this run's own in the user's temporary folder: two users of a
    // shared database folder never meet on one file.
    QTemporaryFile file(QDir::tempPath() + u"/pendrel-label-XXXXXX.jpg"_s);
    // Opening creates the file and settles its unique name. It is closed again so that
    // SaveBlobtoFile can write to it by name, while the object lives on to delete it when the
    // function ends.
    if (!file.open())
        raiseError(75);
    const QString path = file.fileName();
    file.close();
    SaveBlobtoFile(imageNumber, path);
    Picture picture;
    // A file that loads but yields no image counts as a failure too. Item 3 is not touched before
    // this point.
    if (!picture.load(path) || picture.image().isNull())
        raiseError(481);
    const vulbl::ItemRef item = label.ItemProperties(3);
    if (vulbl::PictureRef target = item->Picture())
        target->setImage(picture.image());
    item->setVisible(true);
}

void clearLabelImage(vulbl::vuLabelControl& label)
{
    // Only the picture goes; the item's visibility stays as it was.
    if (vulbl::PictureRef picture = label.ItemProperties(3)->Picture())
        picture->setImage(QImage());
}

void placeImageBesideAddress(vulbl::vuLabelControl& label)
{
    const vulbl::ItemRef image = label.ItemProperties(3);
    const vulbl::ItemRef address = label.ItemProperties(1);
    const WholeInches i = wholeInches(*image);
    const WholeInches d = wholeInches(*address);
    // Never off the piece: beside an address near the piece's left edge the
    // image stays where the layout has it. The gap keeps the picture's ink
    // out of the address's first letters.
    const float left = address->Left1() - image->Width() - kImageGap;
    // With the address's left edge at 4 and an image 1 wide, the image goes to 2.875; with that
    // edge at 1 the result is -0.125 and it stays. The place depends on the address and the
    // image's width, not on where the image stood, so a repeated call does not push it further
    // left.
    if (image->Width() > 0 && i.top >= d.top && i.left >= d.left && i.right <= d.right
        && i.bottom <= d.bottom && left >= 0) {
        image->setLeft1(left);
        image->setTop(address->Top());
    }
}

PageDisplay pageDisplay(vulbl::vuLabelControl& label)
{
    const int32_t sheet = label.SheetContainingPiece(label.CurrentPiece());
    const int32_t sheets = label.NumberOfSheets();
    // A run without pieces has no page to go to in either direction.
    const bool pages = sheets > 0;
    // With a single sheet both directions are off, since sheet 1 is the first and the last.
    return {u"Page %1 of %2"_s.arg(sheet).arg(sheets), pages && sheet != 1,
            pages && sheet != sheets};
}

QList<PrintOffset> printOffsetEntries()
{
    const QLocale locale;
    auto inches = [&](int n) {
        // Two decimals with the user's separator, less the leading zero: step 1 gives ".05" and
        // step 10 gives ".50" where the separator is a point.
        QString text = locale.toString(double(float(n * 0.05f)), 'f', 2);
        if (text.startsWith(u'0'))
            text.remove(0, 1);
        return text;
    };
    // The order gives 21 entries in which index i carries 10 - i steps: index 0 is 10 up, index 10
    // is no offset, index 20 is 10 down.
    QList<PrintOffset> entries;
    for (int n = 10; n >= 1; --n)
        entries.append({u"Up "_s + inches(n) + u" Inches"_s, n});
    entries.append({u"Adjust Print 0"_s, 0});
    for (int n = 1; n <= 10; ++n)
        entries.append({u"Down "_s + inches(n) + u" Inches"_s, -n});
    return entries;
}

void applyEnvelopeSettings(vulbl::vuLabelControl& label)
{
    label.setEnvelopePosition(CLng(GetNOption(400, -1)));
    label.SheetProperties()->setPaperBinNum(int16_t(printer().PaperBin()));
    const double automatic = GetNOption(402, -1);
    // Both 1 and -1 turn automatic feed on; other values turn it off.
    label.setEnvelopeAuto(automatic == 1 || automatic == -1);
    label.setEnvelopeOffset(CLng(GetNOption(401, -1)));
}

void printSheets(vulbl::vuLabelControl& label, int32_t firstSheet, int32_t lastSheet,
                 int32_t copies)
{
    for (int32_t copy = 1; copy <= copies; ++copy) {
        // A copy printed to a file is asked for before the control starts
        // printing it, and a cancel stops the copies still to come.
        const PrintFileScope file(labelRun().LabelMode);
        if (!file.chosen())
            return;
        // PrintRange counts in pieces, so the sheet numbers are turned into the first piece of the
        // first sheet and the last piece of the last. The file scope above stays alive until this
        // copy is done.
        const int32_t first = label.FirstPieceOnSheet(firstSheet);
        const int32_t last = label.LastPieceOnSheet(lastSheet);
        label.PrintRange(first, last);
        // The control told the user of a job the printer did not take; the
        // copies still to come would meet the same.
        if (printer().documentRefused())
            return;
    }
}

int32_t boxNumber(const QString& text)
{
    // "12abc" gives 12, "2.5" gives 2 and "3.5" gives 4.
    return CLng(Val(text));
}

RangeCheck checkPrintRange(bool pages, const QString& from, const QString& to,
                           const QString& sheetCount, const QString& copies)
{
    using Box = RangeCheck::Box;
    // Without a page range the From and To texts are not even read, so an overflowing number there
    // raises nothing. The first fault found is the one reported: 3 to 2 of 5 passes both bounds
    // and then fails on the order, blamed on To.
    if (pages) {
        const int32_t first = boxNumber(from);
        const int32_t last = boxNumber(to);
        const int32_t count = boxNumber(sheetCount);
        if (first < 1 || first > count)
            return {Box::From, u"Starting Page must be between 1 and %1"_s.arg(count)};
        if (last < 1 || last > count)
            return {Box::To, u"Ending Page must be between 1 and %1"_s.arg(count)};
        if (last < first)
            return {Box::To, u"Ending Page must be equal to or larger than Starting Page"_s};
    }
    // Checked with or without a page range. An empty box reads as 0 and is refused, and so is
    // "0.5", which rounds to 0.
    if (boxNumber(copies) < 1)
        return {Box::Copies, u"Number of Copies must be 1 or greater"_s};
    return {};
}

} // namespace pendrel
