/*
 * Lets the user pick one entry from a list and leaves the answer for the caller to collect. The
 * caller fills the list with setChoices(), shows the window modally and then reads Tag before the
 * selection. OK and Cancel just hide the window, so the caller has to unload it.
 */
#include "exchange/import/frmcolumnselect.h"

#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "platform/forms/dialogkeys.h"
#include "platform/runtime/twips.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {
constexpr auto kModule = u"frmColumnSelect";
}

frmColumnSelect::frmColumnSelect() : Form(u"frmColumnSelect"_s)
{
    setWindowTitle(u"Column Assignment"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(4365), twipsToPixels(6900));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    ListItems = new QListWidget(body);
    ListItems->setObjectName(u"ListItems"_s);
    setGeometryTwips(ListItems, 120, 120, 4095, 5910);

    const auto button = [body](const QString& name, const QString& caption, const QString& tip,
                               int left) {
        auto* b = new QPushButton(caption, body);
        b->setObjectName(name);
        b->setToolTip(tip);
        // Keeps a focused button from taking over the default role from OK.
        b->setAutoDefault(false);
        // The last button ends at 3000 + 1215 = 4215, level with the list's right edge at 120 +
        // 4095.
        setGeometryTwips(b, left, 6150, 1215, 375);
        return b;
    };
    CommandOk = button(u"CommandOk"_s, u"&OK"_s, u"Accept selection"_s, 120);
    CommandOk->setDefault(true);
    CommandCancel = button(u"CommandCancel"_s, u"&Cancel"_s, u"Cancel selection"_s, 1560);
    CommandHelp = button(u"CommandHelp"_s, u"&Help"_s, u"Display help"_s, 3000);

    connect(CommandOk, &QPushButton::clicked, this, [this] { CommandOk_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });
    connect(CommandHelp, &QPushButton::clicked, this, [this] { CommandHelp_Click(); });
    connect(ListItems, &QListWidget::itemDoubleClicked, this, [this] { ListItems_DblClick(); });
}

void frmColumnSelect::setChoices(const QStringList& choices)
{
    ListItems->clear();
    ListItems->addItems(choices);
    // An empty list keeps current row -1; selectedText() is then empty and firstSelected() false.
    if (ListItems->count() > 0)
        ListItems->setCurrentRow(0);
}

QString frmColumnSelect::selectedText() const
{
    const QListWidgetItem* item = ListItems->currentItem();
    return item ? item->text() : QString();
}

bool frmColumnSelect::firstSelected() const
{
    // Compares the position, not the text, so the entry's wording can change freely.
    return ListItems->currentRow() == 0;
}

void frmColumnSelect::CommandOk_Click()
{
    // Tag is set before hiding, so the answer is in place once the modal wait ends.
    Tag = u"1"_s;
    hide();
}

void frmColumnSelect::ListItems_DblClick()
{
    CommandOk_Click();
}

void frmColumnSelect::CommandCancel_Click()
{
    Tag = u"2"_s;
    hide();
}

void frmColumnSelect::CommandHelp_Click()
{
    runProcedure(u"CommandHelp_Click", kModule,
                 [](Steps& step) { step(10, [] { ShowHelp(u"2555"_s); }); });
}

// Enter presses OK, Esc presses Cancel.
void frmColumnSelect::keyPressEvent(QKeyEvent* event)
{
    // Keys that pressDialogKey() does not take go on to the base class.
    if (!pressDialogKey(event, CommandOk, CommandCancel))
        Form::keyPressEvent(event);
}

} // namespace pendrel
