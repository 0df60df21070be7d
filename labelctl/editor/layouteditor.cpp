/*
 * Carries a piece's layout from its records into a modal editor window and, after OK, back again.
 * ShowLayoutEditor works out a scale from the piece and the screen, loads the boxes, runs the
 * window and writes back only when it was accepted. Records hold unscaled inches and boxes hold
 * scaled twips, so both directions rely on the form's EditorScale, which has to be set before
 * loading. Boxes count from 1 while the item array starts at 0; box 8 is the bar code and has no
 * slot in that array.
 */
#include "labelctl/editor/layouteditor.h"

#include "labelctl/editor/layouteditform.h"
#include "labelctl/editor/layoutmath.h"
#include "labelctl/support/strlib.h"
#include "platform/runtime/twips.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <functional>

namespace vulbl {

using namespace editor;

namespace {

// Outlives the form, so EditorScale() still answers once the window is gone. A call that returns
// early for a missing record leaves it as it was.
float gEditorScale = 1;

// In window twips, whatever the scale: 288 is 0.2 inch at scale 1 but 0.4 inch at scale 0.5.
constexpr double kMinimumBoxHeight = 288;
const QString kBarCodePattern = QStringLiteral("||l|||lll||ll|||lll|ll|||");

// One write-back; a field that fails is skipped and the next one runs.
void attempt(const std::function<void()>& assign)
{
    // Swallows an exception of any type without reporting it, so a record may end up partly
    // updated and the caller is not told.
    try {
        assign();
    } catch (...) {
    }
}

// The parameters run top, left, height, width, while BoxGeometry is filled left, top, width,
// height; keep both orders in mind when changing a call.
BoxGeometry boxFromInches(float top, float left, float height, float width, float scale)
{
    BoxGeometry g{InchesToTwips(left, scale), InchesToTwips(top, scale),
                  InchesToTwips(width, scale), InchesToTwips(height, scale)};
    if (g.height < kMinimumBoxHeight)
        g.height = kMinimumBoxHeight;
    return g;
}

// Goes through the text form so that the result is the number a position box would show: 1777
// twips at scale 1 is 1.234 inches, becomes "1.23" and is read back as 1.23.
float hundredths(double twips, float scale)
{
    return static_cast<float>(ReadInches(TwipsToInchesText(twips, scale)));
}

// A place or size the opening pass changed by less than this only rounded
// it to hundredths of an inch (or down to the room the piece leaves).
constexpr float kRoundingOnly = 0.0101f;
// What single-precision inches of a piece may be off by.
constexpr double kSinglePrecisionInches = 1e-4;

// Unscaled inches. The field order matters, because callers fill this from brace lists.
struct StoredPlace
{
    float left, top, width, height;
};

// The place and size OK writes into a record: the box's, to hundredths of
// an inch; but a value the user left as the opening pass showed it, which
// that pass only rounded, stays the record's own to the last decimal, so
// that OK with nothing touched prints as before it. A side where the
// record's own values would not keep the box on the piece takes the box's.
StoredPlace storedPlace(const PieceLayoutEditForm& form, int index, const StoredPlace& record)
{
    const float scale = form.EditorScale;
    const BoxGeometry now = form.item[index]->geometryTwips();
    const BoxGeometry opened = form.OpenedGeometry[size_t(index)];
    // Chooses between the record's own value and the box's. An own value of 1.234 with an unmoved
    // box reads 1.23, differs by 0.004 and stays 1.234. A height of 0.1 raised to 288 twips at
    // scale 1 reads 0.2, which is more than rounding, so 0.2 is written. Exact equality works
    // because an untouched coordinate is still the same double; without an opening pass the box's
    // value is used throughout.
    auto value = [&](double twips, double openedTwips, float own) {
        const float rounded = hundredths(twips, scale);
        const bool untouched = form.Opened && twips == openedTwips
                               && std::fabs(rounded - own) < kRoundingOnly;
        return untouched ? own : rounded;
    };
    StoredPlace place{value(now.left, opened.left, record.left),
                      value(now.top, opened.top, record.top),
                      value(now.width, opened.width, record.width),
                      value(now.height, opened.height, record.height)};
    auto onPiece = [](float at, float size, double piece) {
        return at >= 0 && size >= 0 && double(at) + double(size) <= piece + kSinglePrecisionInches;
    };
    // Position and size are replaced together, since mixing sources can overshoot. On a 4 inch
    // piece, an own left of 1.004 kept beside an edited width of 3 ends at 4.004, so both come
    // from the box: 1 and 3.
    if (!onPiece(place.left, place.width, TwipsToInches(form.pieceWidthTwips, scale))) {
        place.left = hundredths(now.left, scale);
        place.width = hundredths(now.width, scale);
    }
    if (!onPiece(place.top, place.height, TwipsToInches(form.pieceHeightTwips, scale))) {
        place.top = hundredths(now.top, scale);
        place.height = hundredths(now.height, scale);
    }
    return place;
}

QFont scaledFont(const QString& name, double size, float scale)
{
    QFont font(name);
    // Qt accepts only point sizes above zero, and a small scale could shrink the text to almost
    // nothing: 8 points at 0.05 would be 0.4 and is drawn at 1.
    font.setPointSizeF(std::max(1.0, size * scale));
    return font;
}

} // namespace

float EditorScale()
{
    return gEditorScale;
}

void screenTwips(const QScreen* screen, double& width, double& height)
{
    // Without any screen at all, an area of 800 by 600 pixels stands in, so the scale can still be
    // computed.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    width = area.width() * double(pendrel::TwipsPerPixel);
    height = area.height() * double(pendrel::TwipsPerPixel);
}

// Every item and the bar code must be set, as they are dereferenced unchecked; ShowLayoutEditor
// makes sure of that first.
void LoadEditorFromRecords(PieceLayoutEditForm& form, float pieceWidth, float pieceHeight,
                           const std::array<ItemRef, 7>& items, const BarCodeRef& barCode)
{
    const float scale = form.EditorScale;
    form.data_was_accepted_chk = false;
    form.pieceHeightTwips = InchesToTwips(pieceHeight, scale);
    form.pieceWidthTwips = InchesToTwips(pieceWidth, scale);
    for (int i = 1; i <= 7; ++i) {
        const _vuItemCls& record = *items[i - 1];
        ItemBox* box = form.item[i];
        box->setGeometryTwips(boxFromInches(record.Top(), record.Left1(), record.Height(),
                                            record.Width(), scale));
        box->setBorder(record.BorderStyle());
        box->setShown(record.Visible());
        box->setCaption(record.TextControl());
        box->setAlignment(NormalizeAlignment(record.AlignHorizontal()));
        box->setForeColor(record.FontColor());
        // An item without a font leaves the box's font and Tag as they were.
        if (const FontRef font = record.Font()) {
            QFont shown = scaledFont(font->Name(), font->Size(), scale);
            shown.setBold(font->Bold());
            shown.setItalic(font->Italic());
            shown.setStrikeOut(font->Strikethrough());
            shown.setUnderline(font->Underline());
            box->setBoxFont(shown);
            // The box font holds the scaled size, so the real one travels in Tag: 12 points at
            // scale 0.5 is drawn at 6, and saving reads 12 back.
            box->Tag = QString::number(font->Size());
        }
        form.VerticalAlign[i] = record.AlignVertical();
    }
    // The picture item shows a named placeholder, never its picture.
    form.item[3]->setCaption(QStringLiteral("Image"));

    ItemBox* bar = form.item[8];
    bar->setGeometryTwips(boxFromInches(barCode->Top(), barCode->Left1(), barCode->Height(),
                                        barCode->Width(), scale));
    bar->setBorder(barCode->BorderStyle());
    bar->setShown(barCode->Visible());
    bar->setAlignment(NormalizeAlignment(barCode->AlignHorizontal()));
    bar->setCaption(kBarCodePattern);
    bar->setBoxFont(scaledFont(QStringLiteral("Arial"), 10, scale));
    bar->Tag = QStringLiteral("10");
    form.VerticalAlign[8] = barCode->AlignVertical();

    form.FitWindowToPiece();
    for (int i = 1; i <= 8; ++i)
        if (QAction* entry = form.display_item_mnu[i])
            entry->setChecked(form.item[i]->shown());
}

void SaveEditorToRecords(const PieceLayoutEditForm& form, std::array<ItemRef, 7>& items,
                         BarCodeRef& barCode)
{
    for (int i = 1; i <= 7; ++i) {
        const ItemRef& record = items[i - 1];
        if (!record)
            continue;
        const ItemBox* box = form.item[i];
        // Must run before the setters below, because it compares the box with the values the
        // record still holds.
        const StoredPlace place = storedPlace(
            form, i, {record->Left1(), record->Top(), record->Width(), record->Height()});
        attempt([&] { record->setTop(place.top); });
        attempt([&] { record->setLeft1(place.left); });
        attempt([&] { record->setHeight(place.height); });
        attempt([&] { record->setWidth(place.width); });
        attempt([&] { record->setBorderStyle(static_cast<vuBorderStyle>(box->border())); });
        attempt([&] { record->setVisible(box->shown()); });
        // For item 3 this stores the placeholder caption, which is why its text is emptied after
        // the loop and not before.
        attempt([&] { record->setTextControl(box->caption()); });
        attempt([&] {
            record->setAlignHorizontal(
                static_cast<vuAlignmentHorizontal>(NormalizeAlignment(box->alignment())));
        });
        attempt([&] {
            record->setAlignVertical(static_cast<vuAlignmentVertical>(form.VerticalAlign[i]));
        });
        attempt([&] { record->setFontColor(box->foreColor()); });
        const FontRef font = record->Font();
        // Skips only the font fields, so they have to stay last in the loop.
        if (!font)
            continue;
        const QFont shown = box->boxFont();
        attempt([&] { font->setName(shown.family()); });
        attempt([&] {
            bool ok = false;
            const double size = box->Tag.toDouble(&ok);
            // A Tag that is no number leaves the font's size alone.
            if (ok)
                font->setSize(size);
        });
        attempt([&] { font->setBold(shown.bold()); });
        attempt([&] { font->setItalic(shown.italic()); });
        attempt([&] { font->setStrikethrough(shown.strikeOut()); });
        attempt([&] { font->setUnderline(shown.underline()); });
    }
    // The picture item never keeps a text from the editor.
    if (items[2])
        attempt([&] { items[2]->setTextControl(QString()); });

    if (!barCode)
        return;
    // The bar code's caption and font are not written back: the pattern and the Arial 10 serve the
    // display only.
    const ItemBox* bar = form.item[8];
    const StoredPlace place = storedPlace(
        form, 8, {barCode->Left1(), barCode->Top(), barCode->Width(), barCode->Height()});
    attempt([&] { barCode->setTop(place.top); });
    attempt([&] { barCode->setLeft1(place.left); });
    attempt([&] { barCode->setHeight(place.height); });
    attempt([&] { barCode->setWidth(place.width); });
    attempt([&] { barCode->setBorderStyle(static_cast<int16_t>(bar->border())); });
    attempt([&] { barCode->setVisible(bar->shown()); });
    attempt([&] {
        barCode->setAlignHorizontal(
            static_cast<vuAlignmentHorizontal>(NormalizeAlignment(bar->alignment())));
    });
    attempt([&] {
        barCode->setAlignVertical(static_cast<vuAlignmentVertical>(form.VerticalAlign[8]));
    });
}

bool ShowLayoutEditor(int32_t top, int32_t left, float pieceWidth, float pieceHeight,
                      std::array<ItemRef, 7>& items, BarCodeRef& barCode)
{
    // Without every record there is nothing to lay out: the window is not
    // shown and the records stay as they are.
    if (!barCode)
        return false;
    for (const ItemRef& record : items)
        if (!record)
            return false;

    const QPoint place(pendrel::twipsToPixels(left), pendrel::twipsToPixels(top));
    // Null when no screen contains the point; the size then comes from the primary screen and the
    // form is not assigned one.
    QScreen* screen = QGuiApplication::screenAt(place);
    double screenWidth = 0;
    double screenHeight = 0;
    screenTwips(screen, screenWidth, screenHeight);
    // A 12 inch piece is 17280 twips; on a screen 14400 wide the excess of 2880 plus 360 of side
    // room takes off 3240/17280, giving 0.8125, or 0.81 once rounded if the height fits.
    gEditorScale = ComputeEditorScale(pieceWidth, pieceHeight, screenWidth, screenHeight);

    PieceLayoutEditForm form;
    form.EditorScale = gEditorScale;
    if (screen)
        form.setScreen(screen);
    // Needs EditorScale set above, and clears the accepted flag before the window runs.
    LoadEditorFromRecords(form, pieceWidth, pieceHeight, items, barCode);
    form.move(place);
    form.exec();
    const bool accepted = form.data_was_accepted_chk;
    if (accepted)
        SaveEditorToRecords(form, items, barCode);
    return accepted;
}

} // namespace vulbl
