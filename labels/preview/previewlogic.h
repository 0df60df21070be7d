#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vulbl {
class vuLabelControl;
class StdFont;
} // namespace vulbl

namespace pendrel {

class FontRecord;

// What the label preview does with its control, free of the window: the stock
// it starts on, the set-up of the items, the pieces, the label image, the page
// display and the printing of a range of sheets.

// Sets the stock the preview starts on for the mode (string option 11 for
// "Envelopes", option 1 otherwise, with their fallbacks) on the control, and
// returns the caption of the stock button.
QString chooseStockAtLoad(vulbl::vuLabelControl& label, const QString& labelMode);

// The substitution list of one label text: its text fills the placeholder
// "thedata". Double quotes become apostrophes (the piece file quotes the
// list) and bars become broken bars (a bar would end the entry).
QString substitutionText(const QString& labelText);

// Puts a stored font onto an item's font object.
void applyFont(const FontRecord& font, vulbl::StdFont& target);

// The item colours of the delivery and the return address (options 519, 521).
void applyItemColours(vulbl::vuLabelControl& label);

// Sets the items up for the stock: texts, fonts, alignment, borders and
// which items show; stores the stock as CurrentStock and as the last label
// (labelMode "Labels") or envelope stock. Returns whether the stock carries a
// return address (the Return Address button shows). Runs no window events
// and does not switch the control's redrawing.
bool setUpItems(vulbl::vuLabelControl& label, const QString& labelMode);

// Adds one piece per label text (texts 1 to the last; entry 0 is not a label).
void addPieces(vulbl::vuLabelControl& label, const QStringList& labelTexts);

// The label image chosen in the preferences (option 800): its number, or 0
// when none is chosen or the image is no longer in the image library.
int32_t chosenLabelImage();

// Loads that image into item 3 through a temporary file of this user's, and
// shows the item. Raises 481 when the stored picture cannot be read.
void loadLabelImage(vulbl::vuLabelControl& label, int32_t imageNumber);

// Takes the picture out of item 3: a run without a label image prints none,
// whatever an earlier run of the preview showed.
void clearLabelImage(vulbl::vuLabelControl& label);

// Between the label image and the delivery address beside it, inches.
constexpr float kImageGap = 0.125f;

// Moves the image item beside the delivery address (its right edge the gap
// before the address's left, its top on the address's top) when, in whole
// inches, it lies inside the delivery address and that place is on the
// piece; otherwise, and for an image item without width, leaves it.
void placeImageBesideAddress(vulbl::vuLabelControl& label);

// The page display: "Page n of m", and whether the buttons back ("|<", "<")
// and forward (">", ">|") are enabled; none is for a run without pieces.
struct PageDisplay
{
    QString caption;
    bool backEnabled = false;
    bool forwardEnabled = false;
};
PageDisplay pageDisplay(vulbl::vuLabelControl& label);

// The entries of the print offset list: text and signed step of 0.05 inch
// (up positive), from "Up .50 Inches" through "Adjust Print 0" to
// "Down .50 Inches".
struct PrintOffset
{
    QString text;
    int steps = 0;
};
QList<PrintOffset> printOffsetEntries();

// Hands the envelope feed (options 400 to 402) and the current printer's
// paper bin to the control.
void applyEnvelopeSettings(vulbl::vuLabelControl& label);

// Prints sheets first to last, copies times: each copy is one print job.
// On a printer that writes files each copy goes to a file the user chooses,
// proposed under the run's mode ("Labels", "Envelopes"). A copy the printer
// does not take ends the run: the control has told the user once.
void printSheets(vulbl::vuLabelControl& label, int32_t firstSheet, int32_t lastSheet,
                 int32_t copies);

// The print range dialog's reading of a box: the number its text begins with
// (0 when none), rounded half to even; raises 6 (Overflow) beyond 32 bits.
int32_t boxNumber(const QString& text);

// The print range dialog's check of OK. Which box is at fault, and its message
// (empty when all is well).
struct RangeCheck
{
    enum class Box { None, From, To, Copies };
    Box box = Box::None;
    QString message;
};
RangeCheck checkPrintRange(bool pages, const QString& from, const QString& to,
                           const QString& sheetCount, const QString& copies);

} // namespace pendrel
