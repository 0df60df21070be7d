/*
 * Lets the user edit the envelopes' return address together with its font, its colour and whether
 * it is displayed. Loading fills the controls from the stored options; OK writes the text, font
 * and check box back, and then brings a visible label preview and an open preference dialog into
 * line. The colour takes another path: it is stored as soon as it is picked, and the text box is
 * recoloured from the stored option. Line breaks are converted in both directions, because the
 * edit box works with line feeds and the stored text with carriage return and line feed.
 */
#include "labels/preferences/frmretaddr.h"

#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "foundation/help/help.h"
#include "foundation/options/options.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "labels/preferences/frmpreflabelenv.h"
#include "labels/preferences/labelprefstables.h"
#include "platform/errors/programend.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/colors.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmRetAddr";
constexpr int32_t kColorOption = 521;
constexpr int32_t kDisplayOption = 6;
constexpr int32_t kFontSlot = 1;
constexpr int32_t kTextOption = 1;

// Any fraction in the option is cut off before the conversion, so 255.9 is read as 255. An unset
// option comes in as 0, and a number that gives no valid colour falls back to black.
QColor storedColor()
{
    const QColor color = colorFromNumber(int32_t(std::trunc(GetNOption(kColorOption, 0))));
    return color.isValid() ? color : QColor(Qt::black);
}

} // namespace

QString returnAddressForEditing(const QString& stored)
{
    QString text = stored;
    // The pair has to be replaced before the lone carriage return. The other way round, each pair
    // would become two line feeds and a blank line would appear between the address lines.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

// Reduces all breaks to line feeds first, so text that already holds carriage returns does not get
// them doubled. "A", line feed, "B" is three characters here and four when stored.
QString returnAddressForStoring(const QString& edited)
{
    QString text = returnAddressForEditing(edited);
    text.replace(u'\n', u"\r\n"_s);
    return text;
}

frmRetAddr::frmRetAddr() : Form(u"frmRetAddr"_s)
{
    setWindowTitle(u"Set Return Address"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // Arial (its metric twin is installed) keeps the captions within the
    // places they were drawn for.
    QFont dialogFont(u"Arial"_s);
    dialogFont.setPointSize(8);
    central->setFont(dialogFont);

    Text1 = new QPlainTextEdit(central);
    Text1->setObjectName(u"Text1"_s);
    // Without wrapping, a line on screen is a line of the address; long ones scroll sideways.
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setGeometryTwips(Text1, 240, 240, 7095, 2415);
    CheckReturnAddress = new QCheckBox(u"&Display Return Address"_s, central);
    CheckReturnAddress->setObjectName(u"CheckReturnAddress"_s);
    // Wider than drawn: the font here runs wider than the one the dialog was
    // drawn for, and the room left of OK is free.
    setGeometryTwips(CheckReturnAddress, 60, 2880, 2310, 255);
    // The buttons share one row and size, and their lefts are 990 twips apart. The last one ends
    // at 6360 + 975 = 7335, level with the right edge of the text box (240 + 7095). The check box
    // ends at 2370, just short of OK at 2400, so widening it further would make them overlap.
    auto button = [&](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, 2880, 975, 315);
        return b;
    };
    // Not the default button: Enter starts a new line of the address.
    CommandOk = button(u"CommandOk"_s, u"&OK"_s, 2400);
    CommandCancel = button(u"CommandCancel"_s, u"&Cancel"_s, 3390);
    CommandFont = button(u"CommandFont"_s, u"&Font"_s, 4380);
    CommandFontColor = button(u"CommandFontColor"_s, u"Font Co&lor"_s, 5370);
    CommandHelp = button(u"CommandHelp"_s, u"&Help"_s, 6360);
    connect(CommandOk, &QPushButton::clicked, this, [this] { CommandOk_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });
    connect(CommandFont, &QPushButton::clicked, this, [this] { CommandFont_Click(); });
    connect(CommandFontColor, &QPushButton::clicked, this, [this] { CommandFontColor_Click(); });
    connect(CommandHelp, &QPushButton::clicked, this, [this] { CommandHelp_Click(); });
    setFixedSize(twipsToPixels(7545), twipsToPixels(3435));
}

// Escape leaves as Cancel does, which keeps a colour already picked but drops changes to the text,
// font and check box.
void frmRetAddr::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CommandCancel_Click();
        return;
    }
    Form::keyPressEvent(event);
}

QColor frmRetAddr::textColor() const
{
    return Text1->palette().color(QPalette::Text);
}

// Changes only the text role in a copy of the box's palette, so its other colours stay as they
// are.
void frmRetAddr::applyStoredColor()
{
    QPalette palette = Text1->palette();
    palette.setColor(QPalette::Text, storedColor());
    Text1->setPalette(palette);
}

void frmRetAddr::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { applyStoredColor(); });
        step(20, [&] { LoadFont(kFontSlot, Text1); });
        step(30, [&] { Text1->setPlainText(returnAddressForEditing(LoadMemo(kTextOption))); });
        // Only a stored 1 ticks the box; 0 and an unset option, read as -1, leave it clear.
        step(40, [&] { CheckReturnAddress->setChecked(GetNOption(kDisplayOption, -1) == 1); });
    });
}

// Offers the box's current font for editing and puts the answer on the text box alone. The font is
// not saved until OK, so Cancel discards it.
void frmRetAddr::CommandFont_Click()
{
    // Only the font dialog is guarded: its cancel keeps the font as it was.
    const QFont current = Text1->font();
    FontChoice choice;
    choice.name = current.family();
    choice.size = current.pointSizeF();
    choice.bold = current.bold();
    choice.italic = current.italic();
    choice.underline = current.underline();
    choice.strikethrough = current.strikeOut();
    choice.color = textColor();
    // The end of the program must pass through, so it is caught and rethrown ahead of the general
    // handler, which would otherwise swallow it.
    try {
        prompts().chooseFont(choice);
    } catch (const ProgramEnd&) {
        throw;
    } catch (...) {
        return;
    }
    QFont font = current;
    font.setFamily(choice.name);
    // A font sized in pixels reports a point size of -1, and Qt rejects sizes of zero or less, so
    // such a value leaves the size alone.
    if (choice.size > 0)
        font.setPointSizeF(choice.size);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikethrough);
    Text1->setFont(font);
    // The text keeps the colour of the stored option; a colour that comes back in the font choice
    // is not taken over.
    applyStoredColor();
}

void frmRetAddr::CommandFontColor_Click()
{
    // Any failure here, the dialog's cancel among them, leaves quietly.
    try {
        DoEvents();
        QColor color = storedColor();
        if (!prompts().chooseColor(color))
            return;
        // The option must be written before the box is recoloured, since applyStoredColor reads it
        // again. Cancelling the return address dialog later does not bring the former colour back.
        SetNOption(kColorOption, colorNumber(color));
        applyStoredColor();
    } catch (const ProgramEnd&) {
        throw;
    } catch (...) {
    }
}

void frmRetAddr::CommandHelp_Click()
{
    runProcedure(u"CommandHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2527"_s); });
    });
}

void frmRetAddr::CommandCancel_Click()
{
    runProcedure(u"CommandCancel_Click", kModule, [&](Steps& step) {
        step(10, [&] { Forms::unload(this); });
    });
}

// Stores everything first and only then tells the other windows, so a preview that redraws can
// already read the new values.
void frmRetAddr::CommandOk_Click()
{
    runProcedure(u"CommandOk_Click", kModule, [&](Steps& step) {
        // An emptied box is given a single space, so the text stored below is never empty.
        step(10, [&] {
            if (Text1->toPlainText().isEmpty())
                Text1->setPlainText(u" "_s);
        });
        step(20, [&] { SaveFont(kFontSlot, Text1); });
        step(30, [&] { SaveMemo(kTextOption, returnAddressForStoring(Text1->toPlainText())); });
        step(40, [&] { SetNOption(kDisplayOption, CheckReturnAddress->isChecked() ? 1 : 0); });
        // A preview that is loaded but hidden is left alone.
        step(50, [&] {
            LabelPreviewLink* preview = labelPreviewLink();
            if (preview && preview->previewVisible())
                preview->RefreshVULabel();
        });
        // Either edition's preference dialog may be open, so both form names are tried; one that
        // is not found gives a null cast and is passed over.
        step(60, [&] {
            for (bool office : {false, true}) {
                if (auto* dialog = qobject_cast<frmPrefLabelEnv*>(
                        Forms::find(preferenceFormName(office))))
                    dialog->CheckDisplayReturn->setChecked(CheckReturnAddress->isChecked());
            }
        });
        // Unloading stays last, because the steps before it still read this dialog's controls.
        step(70, [&] { Forms::unload(this); });
    });
}

void showReturnAddress()
{
    QPointer<frmRetAddr> dialog = new frmRetAddr;
    Forms::load(dialog);
    // Loading may unload or even destroy the dialog. The guarded pointer turns null in the second
    // case, so both are checked before it is shown.
    if (dialog && dialog->isFormLoaded())
        dialog->showModal();
}

} // namespace pendrel
