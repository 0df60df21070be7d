/*
 * Builds a fixed-size yes/no question in code and offers it as a function returning a bool. The
 * buttons, the keys and a title-bar close all end in answer(), which records the reply in Tag,
 * stores the tick and hides the window. askListByWarning() reuses that window, so it clears Tag
 * before showing it and reads Tag afterwards. Option 51 is written here but not consulted, so each
 * call shows the question.
 */
#include "shell/frmnolistby.h"

#include "foundation/options/options.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"
#include "shell/frmmdi.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace pendrel {

frmNoListby::frmNoListby() : Form(QStringLiteral("frmNoListby"))
{
    setWindowTitle(QStringLiteral("List By Warning"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // At 96 dpi, 15 twips make a pixel, which gives 372 by 159 pixels.
    setFixedSize(twipsToPixels(5580), twipsToPixels(2385));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    Label1 = new QLabel(
        QStringLiteral("You have not entered any information in the List By field.  This field is "
                       "used to sort your list of names.  We recommend that you enter the last name "
                       "of the family or the name of the business in this field.  Do you want to "
                       "save this name without entering the List By field?"),
        body);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont font = formFont(9.75);
    Label1->setFont(font);
    Label1->setGeometry(twipsToPixels(120), twipsToPixels(120), twipsToPixels(5340), twipsToPixels(1455));

    CheckDontAsk = new QCheckBox(QStringLiteral("Don't ask this again"), body);
    CheckDontAsk->setObjectName(QStringLiteral("CheckDontAsk"));
    CheckDontAsk->setGeometry(twipsToPixels(120), twipsToPixels(1800), twipsToPixels(2400), twipsToPixels(315));

    CommandYes = new QPushButton(QStringLiteral("&Yes"), body);
    CommandYes->setObjectName(QStringLiteral("CommandYes"));
    // Keeps QPushButton from taking Enter as a click while Yes has the focus; an Enter the button
    // ignores goes up to keyPressEvent(), which answers No.
    CommandYes->setAutoDefault(false);
    CommandYes->setGeometry(twipsToPixels(3000), twipsToPixels(1740), twipsToPixels(1095), twipsToPixels(375));
    CommandNo = new QPushButton(QStringLiteral("&No"), body);
    CommandNo->setObjectName(QStringLiteral("CommandNo"));
    CommandNo->setDefault(true);
    CommandNo->setGeometry(twipsToPixels(4260), twipsToPixels(1740), twipsToPixels(1095), twipsToPixels(375));

    connect(CommandYes, &QPushButton::clicked, this, [this] { CommandYes_Click(); });
    connect(CommandNo, &QPushButton::clicked, this, [this] { CommandNo_Click(); });
}

void frmNoListby::answer(const QString& tag)
{
    Tag = tag;
    // Written for either answer, so a tick counts with No too, and an unticked box stores 0.
    SetNOption(51, CheckDontAsk->isChecked() ? 1 : 0);
    hide();
}

void frmNoListby::CommandYes_Click()
{
    answer(QStringLiteral("yes"));
}

void frmNoListby::CommandNo_Click()
{
    answer(QStringLiteral("no"));
}

// Modes other than ControlMenu leave cancel and Tag untouched, so the window can go while
// askListByWarning() waits; hence its QPointer.
void frmNoListby::Form_QueryUnload(bool& cancel, UnloadMode mode)
{
    // The question has no close box of its own, but a window manager may
    // offer one: closing answers No and keeps the window for the next time.
    if (mode == UnloadMode::ControlMenu) {
        cancel = true;
        CommandNo_Click();
    }
}

void frmNoListby::keyPressEvent(QKeyEvent* event)
{
    // No is both the default and the cancel button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        CommandNo_Click();
        return;
    }
    Form::keyPressEvent(event);
}

bool askListByWarning()
{
    // Loaded once and kept, hidden, between questions.
    QPointer<frmNoListby> warning =
        Forms::findOrCreate<frmNoListby>(QStringLiteral("frmNoListby"));
    // A "no" left from the previous question would refuse this save if the window were hidden
    // without a new answer.
    warning->Tag.clear();
    // Makes the two centres meet: an owner centre at x 500 and a half-width of 185 put the left
    // edge at 315.
    if (QWidget* owner = frmMDI::instance())
        warning->move(owner->geometry().center() - warning->rect().center());
    warning->showModal();
    // Unloaded while it asked (the program ending): nothing is saved.
    return warning && warning->Tag != QStringLiteral("no");
}

} // namespace pendrel
