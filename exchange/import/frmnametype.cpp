/*
 * Builds a small fixed dialog that asks whether a listing is an individual or a business. The two
 * type buttons and Cancel Import all end in answer(), which leaves a word in Tag and hides the
 * form; Escape takes the cancel route. Help leaves the question open. The text of lblName and the
 * tick in CheckDoAlways are neither set nor read here.
 */
#include "exchange/import/frmnametype.h"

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

QFont dialogFont()
{
    return formFont(9.75);
}

} // namespace

frmNameType::frmNameType() : Form(u"frmNameType"_s)
{
    setWindowTitle(u"Choose Name Type"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(5685), twipsToPixels(3690));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    lblName = new QLabel(body);
    lblName->setObjectName(u"lblName"_s);
    // QLabel centres its text vertically by default, so without AlignTop a short listing would
    // float in the middle of this tall box.
    lblName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblName->setFont(dialogFont());
    // The listing is shown as written, an ampersand as itself.
    lblName->setTextFormat(Qt::PlainText);
    setGeometryTwips(lblName, 240, 120, 5175, 1695);

    Label1 = new QLabel(u"Import this name as:"_s, body);
    Label1->setObjectName(u"Label1"_s);
    Label1->setFont(dialogFont());
    setGeometryTwips(Label1, 240, 1860, 5175, 255);

    // The ampersands give Alt+I, B, T, C and H. A new control needs a letter of its own, since Qt
    // does not click a button whose shortcut is shared.
    cmdPerson = new QPushButton(u"&Individual"_s, body);
    cmdPerson->setObjectName(u"cmdPerson"_s);
    cmdPerson->setFont(dialogFont());
    setGeometryTwips(cmdPerson, 240, 2160, 2655, 615);

    cmdBusiness = new QPushButton(u"&Business"_s, body);
    cmdBusiness->setObjectName(u"cmdBusiness"_s);
    cmdBusiness->setFont(dialogFont());
    // The right edges line up at 5415 twips: 3000 + 2415 here, 240 + 5175 for the labels, 4560 +
    // 855 for Help.
    setGeometryTwips(cmdBusiness, 3000, 2160, 2415, 615);

    CheckDoAlways = new QCheckBox(u"&Treat Remaining Names the same"_s, body);
    CheckDoAlways->setObjectName(u"CheckDoAlways"_s);
    CheckDoAlways->setToolTip(u"Choose this if you want to add or skip all remaining records"_s);
    setGeometryTwips(CheckDoAlways, 240, 2880, 4000, 255);

    cmdCancel = new QPushButton(u"&Cancel Import"_s, body);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    setGeometryTwips(cmdCancel, 3000, 3240, 1500, 375);

    cmdHelp = new QPushButton(u"&Help"_s, body);
    cmdHelp->setObjectName(u"cmdHelp"_s);
    setGeometryTwips(cmdHelp, 4560, 3240, 855, 375);

    for (QPushButton* button : {cmdPerson, cmdBusiness, cmdCancel, cmdHelp})
        button->setAutoDefault(false);
    connect(cmdPerson, &QPushButton::clicked, this, [this] { cmdPerson_Click(); });
    connect(cmdBusiness, &QPushButton::clicked, this, [this] { cmdBusiness_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
}

// Tag is set before the form is hidden, so whoever goes on once the window is gone finds the
// answer already there.
void frmNameType::answer(const QString& tag)
{
    runProcedure(u"answer", u"frmNameType", [&](Steps& step) {
        step(10, [&] { Tag = tag; });
        step(20, [&] { hide(); });
    });
}

void frmNameType::cmdPerson_Click()
{
    answer(u"person"_s);
}

void frmNameType::cmdBusiness_Click()
{
    answer(u"business"_s);
}

void frmNameType::cmdCancel_Click()
{
    answer(u"cancel"_s);
}

void frmNameType::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", u"frmNameType",
                 [](Steps& step) { step(10, [] { ShowHelp(u"2552"_s); }); });
}

void frmNameType::keyPressEvent(QKeyEvent* event)
{
    // Escape stops here and is not passed on to Form, so it leaves the same "cancel" as the
    // button.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace pendrel
