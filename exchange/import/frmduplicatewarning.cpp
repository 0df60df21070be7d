/*
 * Asks what to do with one duplicate listing and leaves the answer as a word in Tag. The four
 * answer buttons go through answer(), which writes Tag and then hides the window; Help leaves both
 * alone. Whoever shows the window sets the warning text beforehand and reads Tag afterwards. The
 * tick outlives the hiding, and frmImport unloads the window after an import, so a later run
 * starts with a new, unticked one.
 */
#include "exchange/import/frmduplicatewarning.h"

#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "platform/forms/formfont.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The buttons share one row, so only left and width vary. The lefts leave gaps of 75 twips:
// Replace ends at 120 + 1155 = 1275 and Add New starts at 1350. A wider button means moving those
// to its right.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& tip, int left, int width)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    setGeometryTwips(button, left, 2160, width, 375);
    return button;
}

} // namespace

frmDuplicateWarning::frmDuplicateWarning() : Form(u"frmDuplicateWarning"_s)
{
    setWindowTitle(u"Duplicate Warning"_s);
    // No close box: the dialog ends only through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(6810), twipsToPixels(3105));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    // Created empty; the text has to be set before the window is shown.
    LabelWarningText = new QLabel(body);
    LabelWarningText->setObjectName(u"LabelWarningText"_s);
    LabelWarningText->setWordWrap(true);
    LabelWarningText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = formFont(9.75);
    LabelWarningText->setFont(font);
    setGeometryTwips(LabelWarningText, 240, 240, 6375, 1695);

    CommandReplace = makeButton(body, u"CommandReplace"_s, u"&Replace"_s, QString(), 120, 1155);
    CommandAdd = makeButton(body, u"CommandAdd"_s, u"&Add New"_s,
                            u"Add the data even though it's a duplicate"_s, 1350, 1215);
    Commandskip = makeButton(body, u"Commandskip"_s, u"&Skip"_s, u"Skip this record"_s, 2640, 1035);
    CommandStopImporting = makeButton(body, u"CommandStopImporting"_s, u"Stop &Importing"_s,
                                      u"Stop the import process"_s, 3750, 1395);
    CommandHelp = makeButton(body, u"CommandHelp"_s, u"&Help"_s, u"Display help"_s, 5220, 1035);

    CheckDoAlways = new QCheckBox(u"&Do this for every duplicate"_s, body);
    CheckDoAlways->setObjectName(u"CheckDoAlways"_s);
    CheckDoAlways->setToolTip(u"Choose this if you want to add or skip all remaining records"_s);
    setGeometryTwips(CheckDoAlways, 240, 2640, 3015, 255);

    connect(CommandAdd, &QPushButton::clicked, this, [this] { CommandAdd_Click(); });
    connect(CommandReplace, &QPushButton::clicked, this, [this] { CommandReplace_Click(); });
    connect(Commandskip, &QPushButton::clicked, this, [this] { Commandskip_Click(); });
    connect(CommandStopImporting, &QPushButton::clicked, this,
            [this] { CommandStopImporting_Click(); });
    connect(CommandHelp, &QPushButton::clicked, this, [this] { CommandHelp_Click(); });
}

// The tick counts only when always is true. With the tick set, "add" becomes "addall", while
// "cancelimport", passed with false, stays as it is.
void frmDuplicateWarning::answer(const QString& tag, bool always)
{
    runProcedure(u"answer", u"frmDuplicateWarning", [&](Steps& step) {
        // Tag is written before hide(), since hiding ends the showing and the caller may then read
        // the answer.
        step(10, [&] { Tag = always && CheckDoAlways->isChecked() ? tag + u"all"_s : tag; });
        step(20, [&] { hide(); });
    });
}

void frmDuplicateWarning::CommandAdd_Click()
{
    answer(u"add"_s, true);
}

void frmDuplicateWarning::CommandReplace_Click()
{
    answer(u"replace"_s, true);
}

void frmDuplicateWarning::Commandskip_Click()
{
    answer(u"skip"_s, true);
}

void frmDuplicateWarning::CommandStopImporting_Click()
{
    // Stopping ends the run, so there are no later duplicates for the tick to apply to.
    answer(u"cancelimport"_s, false);
}

void frmDuplicateWarning::CommandHelp_Click()
{
    runProcedure(u"CommandHelp_Click", u"frmDuplicateWarning",
                 [](Steps& step) { step(10, [] { ShowHelp(u"2560"_s); }); });
}

void frmDuplicateWarning::keyPressEvent(QKeyEvent* event)
{
    // With no close box, Esc is the keyboard's way out. It returns here so that the base class
    // does not handle the key as well.
    if (event->key() == Qt::Key_Escape) {
        CommandStopImporting_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace pendrel
