/*
 * Builds a small fixed-size dialog in which the text of one label is edited. The caller puts the
 * text in with setLabelText, shows the dialog and, after OK, reads it back with labelText. OK only
 * hides the window, so the text can still be read, while Cancel and Escape set DialogCancelled and
 * unload it. Line breaks are CR LF outside the box and a single LF inside it.
 */
#include "labels/labeltexts/frmeditlabel.h"

#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/shellstate.h"
#include "foundation/windows/centerchild.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

frmEditLabel::frmEditLabel() : Form(u"frmEditLabel"_s)
{
    setWindowTitle(u"Edit Label"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    QFont font = formFont(9.75);

    Label1 = new QLabel(u"NOTE:  Any changes made are temporary and won't change information on "
                        "the Korvex Pendrel database."_s,
                        central);
    Label1->setObjectName(u"Label1"_s);
    Label1->setFont(font);
    Label1->setWordWrap(true);
    setGeometryTwips(Label1, 240, 120, 6495, 735);
    txtLabel = new QPlainTextEdit(central);
    txtLabel->setObjectName(u"txtLabel"_s);
    txtLabel->setFont(font);
    txtLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on to the buttons instead of going into the text.
    txtLabel->setTabChangesFocus(true);
    setGeometryTwips(txtLabel, 240, 720, 6495, 3015);
    auto button = [&](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, 3960, 1080, 375);
        return b;
    };
    cmdOK = button(u"cmdOK"_s, u"&OK"_s, 3240);
    cmdCancel = button(u"cmdCancel"_s, u"&Cancel"_s, 4440);
    cmdHelp = button(u"cmdHelp"_s, u"&Help"_s, 5640);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    setFixedSize(twipsToPixels(7005), twipsToPixels(4575));
}

QString frmEditLabel::labelText() const
{
    QString text = txtLabel->toPlainText();
    text.replace(u'\n', u"\r\n"_s);
    return text;
}

void frmEditLabel::setLabelText(const QString& text)
{
    QString shown = text;
    // The inverse of labelText: "A\r\nB" goes into the box as "A\nB" and comes back as "A\r\nB".
    shown.replace(u"\r\n"_s, u"\n"_s);
    txtLabel->setPlainText(shown);
}

void frmEditLabel::keyPressEvent(QKeyEvent* event)
{
    // Enter inside the text box makes a new line there; anywhere else it
    // presses OK. Escape cancels.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !txtLabel->hasFocus()) {
        cmdOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmEditLabel::cmdOK_Click()
{
    // The window stays loaded: the caller takes that as the sign of OK, reads the text and then
    // unloads the dialog itself.
    hide();
}

void frmEditLabel::cmdCancel_Click()
{
    // The caller tests this flag once the modal dialog has ended, so it is set before the unload.
    DialogCancelled = true;
    Forms::unload(this);
}

void frmEditLabel::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", u"frmEditLabel", [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2530"_s); });
    });
}

} // namespace pendrel
