/*
 * Lets the user edit the ten custom field headings and writes them back to the options. The
 * constructor fills `boxes` in the order that customHeadingOptions() and headingsToStore() also
 * use, so one index means the same heading in all three. Loading copies the options into the
 * boxes; OK replaces blank headings, stores all ten and unloads. The menu command runs the dialog
 * and then has a loaded address book refresh its page.
 */
#include "addressbook/office/frmcustomfields.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officedisplay.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/options/options.h"
#include "platform/forms/dialogkeys.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmCustomFields";


} // namespace

frmCustomFields::frmCustomFields() : Form(u"frmCustomFields"_s)
{
    setWindowTitle(u"Custom Field Headings"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* main = new QLabel(u"Main:"_s, central);
    setGeometryTwips(main, 1200, 120, 2175, 285);
    auto* individual = new QLabel(u"Individual:"_s, central);
    setGeometryTwips(individual, 3720, 120, 2175, 285);
    // The column is the outer loop so that boxes 0 to 4 are the household's and 5 to 9 the
    // individuals'. Loading and OK pair box i with option i: the third individual box has index 5
    // + 2 = 7 and so belongs to option 512. Swapping the loops would store headings under the
    // wrong options.
    for (int column = 0; column < 2; ++column) {
        for (int i = 0; i < 5; ++i) {
            const int top = 480 + i * 360;
            if (column == 0) {
                auto* caption = new QLabel(u"Custom%1:"_s.arg(i + 1), central);
                setGeometryTwips(caption, 120, top + 40, 1000, 285);
            }
            auto* box = new QLineEdit(central);
            box->setObjectName((column == 0 ? u"txtMain%1"_s : u"txtInd%1"_s).arg(i + 1));
            // QLineEdit applies this limit to setText too, so a longer stored heading is shown cut
            // to 20 characters.
            box->setMaxLength(20);
            setGeometryTwips(box, column == 0 ? 1200 : 3720, top, 2175, 360);
            boxes.append(box);
        }
    }
    auto button = [&](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, 2520, 1080, 375);
        return b;
    };
    QPushButton* ok = button(u"cmdOK"_s, u"&OK"_s, 2400);
    ok->setToolTip(u"Accept Changes"_s);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmCustomFields::cmdOK_Click);
    connect(button(u"cmdCancel"_s, u"Cancel"_s, 3600), &QPushButton::clicked, this,
            &frmCustomFields::cmdCancel_Click);
    connect(button(u"cmdHelp"_s, u"Help"_s, 4800), &QPushButton::clicked, this,
            &frmCustomFields::cmdHelp_Click);
    // Leaves room for the right column, which ends at 3720 + 2175 = 5895 twips, and for the
    // buttons, which end at 2520 + 375 = 2895.
    setFixedSize(twipsToPixels(6240), twipsToPixels(3135));
}

// Enter presses OK, storing what was typed; Esc presses Cancel, storing
// nothing.
void frmCustomFields::keyPressEvent(QKeyEvent* event)
{
    // The buttons are looked up by object name, so these names must match the ones the constructor
    // gives them.
    if (!pressDialogKey(event, findChild<QPushButton*>(u"cmdOK"_s),
                        findChild<QPushButton*>(u"cmdCancel"_s)))
        Form::keyPressEvent(event);
}

void frmCustomFields::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(5, [&] {
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        });
        step(10, [&] {
            const QList<int> options = customHeadingOptions();
            for (int i = 0; i < boxes.size(); ++i)
                boxes[i]->setText(GetSOption(options.at(i)));
        });
    });
}

void frmCustomFields::cmdOK_Click()
{
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        QStringList headings;
        step(10, [&] {
            for (QLineEdit* box : std::as_const(boxes))
                headings.append(box->text());
            // Blank headings are filled in before anything is written, and the boxes take the same
            // text, so a dialog that stays open shows exactly what OK tried to store.
            headings = headingsToStore(headings);
            for (int i = 0; i < boxes.size(); ++i)
                boxes[i]->setText(headings.at(i));
        });
        const QList<int> options = customHeadingOptions();
        for (int i = 0; i < headings.size(); ++i)
            step(20, [&] { SetSOption(int16_t(options.at(i)), headings.at(i)); });
        // Headings that found no room stay typed in the open dialog, for an
        // OK once there is room.
        if (fullDiskToldInThisCommand())
            return;
        step(30, [&] { Forms::unload(this); });
    });
}

// Drops what is typed in the boxes, but headings that an earlier OK stored before leaving the
// dialog open are not taken back.
void frmCustomFields::cmdCancel_Click()
{
    Forms::unload(this);
}

void frmCustomFields::cmdHelp_Click()
{
    ShowHelp(u"2315"_s);
}

void mnuEditCustom_Click()
{
    auto* dialog = Forms::create<frmCustomFields>();
    dialog->showModal();
    // Runs after Cancel as well, since the dialog's outcome is not asked for.
    if (auto* book = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s)))
        book->InitializePage();
}

} // namespace pendrel
