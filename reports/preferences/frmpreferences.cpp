/*
 * Puts the preferences model on screen and carries the user's input back to it. createWidgets
 * makes one widget per model control and connects the input widgets to setValue or setText; the
 * model applies its rules and calls onChanged, which runs showModel to copy the whole model state
 * onto the widgets again. Form_Load fills the model from the options, and OK has the model save
 * them. The dialog and showReportPreferences share PrefsResult, which stays "Cancel" until a save
 * succeeds.
 */
#include "reports/preferences/frmpreferences.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/shellstate.h"
#include "foundation/windows/centerchild.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/forms/captionfit.h"
#include "platform/forms/elidingcaptions.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/twips.h"
#include "reports/preferences/reportoptionstore.h"
#include "reports/reportperiod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace pendrel {

using Kind = PreferencesModel::Kind;

frmPreferences::frmPreferences(bool office, const QString& code, ReportOptionStore* options)
    : Form(office ? u"frmPreferencesOE"_s : u"frmPreferences"_s),
      mModel(office),
      mCode(code.isEmpty() ? CurrentActivity : code),
      mOptions(options)
{
    // Without a store from the caller the dialog owns one itself; mOptions is the pointer used
    // from here on in both cases.
    if (!mOptions) {
        mOwnOptions = std::make_unique<ProgramOptionStore>();
        mOptions = mOwnOptions.get();
    }
    setWindowTitle(u"Preferences"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    QFont font = formFont(8.25);
    central->setFont(font);
    // Frames shown without their border (the one frame shown, the button
    // row, the tabs' pages).
    central->setStyleSheet(u"QGroupBox[borderless=\"true\"] { border: 0; }"_s);
    createWidgets();
    // Connected after createWidgets, which has already shown the model once at its end, so the
    // callback never meets a half-filled mWidgets.
    mModel.onChanged = [this] { showModel(); };
}

frmPreferences::~frmPreferences()
{
    // The callback captures this, so it is dropped before the members and the base class are torn
    // down.
    mModel.onChanged = nullptr;
}

void frmPreferences::createWidgets()
{
    for (const PreferencesModel::Control& c : mModel.controls()) {
        // A container must come before its contents in the model's list: the lookup here finds
        // only widgets already made, and a missing parent would leave the new widget a window of
        // its own.
        QWidget* parent = c.container.isEmpty() ? centralWidget() : mWidgets.value(c.container);
        QWidget* w = nullptr;
        const QString name = c.name;
        switch (c.kind) {
        case Kind::Frame:
            w = new QGroupBox(c.caption, parent);
            break;
        case Kind::Label:
            w = new QLabel(c.caption, parent);
            break;
        case Kind::CheckBox: {
            auto* box = new ElidingCheckBox(c.caption, parent);
            // clicked is raised by the user's action and not by setChecked, so showModel can set
            // the box without an echo into the model.
            connect(box, &QCheckBox::clicked, this,
                    [this, name](bool ticked) { mModel.setValue(name, ticked ? 1 : 0); });
            w = box;
            break;
        }
        case Kind::OptionButton: {
            auto* button = new QRadioButton(c.caption, parent);
            // The model keeps the family's one choice; a family may have none.
            button->setAutoExclusive(false);
            connect(button, &QRadioButton::clicked, this,
                    [this, name] { mModel.setValue(name, 1); });
            w = button;
            break;
        }
        case Kind::List: {
            auto* list = new QComboBox(parent);
            connect(list, &QComboBox::activated, this,
                    [this, name](int index) { mModel.setValue(name, index); });
            w = list;
            break;
        }
        case Kind::YearBox: {
            auto* year = new QComboBox(parent);
            year->setEditable(true);
            year->setInsertPolicy(QComboBox::NoInsert);
            // Raised for each edit and also for changes made by code, which is why showModel
            // blocks signals while it sets the box.
            connect(year, &QComboBox::editTextChanged, this,
                    [this, name](const QString& text) { mModel.setText(name, text); });
            w = year;
            break;
        }
        case Kind::Tabs: {
            auto* tabs = new QTabBar(parent);
            tabs->setExpanding(false);
            tabs->setDrawBase(false);
            connect(tabs, &QTabBar::currentChanged, this,
                    [this, name](int index) { mModel.setValue(name, index); });
            w = tabs;
            break;
        }
        case Kind::Button: {
            auto* button = new QPushButton(c.caption, parent);
            button->setAutoDefault(false);
            w = button;
            break;
        }
        }
        w->setObjectName(name);
        mWidgets.insert(name, w);
    }
    auto button = [&](const QString& name) { return static_cast<QPushButton*>(mWidgets.value(name)); };
    button(u"CommandOk"_s)->setDefault(true);
    connect(button(u"CommandOk"_s), &QPushButton::clicked, this, [this] { CommandOk_Click(); });
    connect(button(u"CommandCancel"_s), &QPushButton::clicked, this,
            [this] { CommandCancel_Click(); });
    connect(button(u"CommandHelp"_s), &QPushButton::clicked, this,
            [this] { CommandHelp_Click(); });
    showModel();
}

// Shows the model's state on the widgets, without raising their signals.
void frmPreferences::showModel()
{
    // A call that arrives while the widgets are being set is dropped instead of starting the walk
    // again inside itself.
    if (mShowing)
        return;
    mShowing = true;
    for (const PreferencesModel::Control& c : mModel.controls()) {
        QWidget* w = mWidgets.value(c.name);
        const QSignalBlocker quiet(w);
        setGeometryTwips(w, c.place.left(), c.place.top(), c.place.width(), c.place.height());
        w->setEnabled(c.enabled);
        switch (c.kind) {
        case Kind::Frame: {
            auto* frame = static_cast<QGroupBox*>(w);
            frame->setTitle(c.bordered ? c.caption : QString());
            // A style sheet rule that depends on a property is not applied again when the property
            // changes, so the frame is unpolished and polished to pick up the new border.
            if (frame->property("borderless").toBool() != !c.bordered) {
                frame->setProperty("borderless", !c.bordered);
                frame->style()->unpolish(frame);
                frame->style()->polish(frame);
            }
            break;
        }
        case Kind::Label:
            static_cast<QLabel*>(w)->setText(c.caption);
            break;
        case Kind::CheckBox: {
            auto* box = static_cast<QCheckBox*>(w);
            box->setText(c.caption);
            // Only 1 shows as ticked; any other value shows as clear.
            box->setChecked(c.value == 1);
            break;
        }
        case Kind::OptionButton:
            static_cast<QRadioButton*>(w)->setChecked(c.value == 1);
            break;
        case Kind::List:
        case Kind::YearBox: {
            auto* list = static_cast<QComboBox*>(w);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown.append(list->itemText(i));
            // The list is refilled only when its items differ, so a change to some other control
            // leaves its entries and selection alone.
            if (shown != c.items) {
                list->clear();
                list->addItems(c.items);
            }
            if (c.kind == Kind::List) {
                // A value of -1 leaves the list with nothing selected.
                list->setCurrentIndex(c.value);
            } else {
                // The list stands on the year shown, so that it opens there
                // and the next entry is the next year.
                if (const int shownYear = list->findText(c.text); shownYear >= 0)
                    list->setCurrentIndex(shownYear);
                // Setting the text moves the cursor to the end, so it is left alone when it
                // already matches, as it does while the user is typing.
                if (list->currentText() != c.text)
                    list->setEditText(c.text);
            }
            break;
        }
        case Kind::Tabs: {
            auto* tabs = static_cast<QTabBar*>(w);
            // The tabs are compared by number only: new captions for the same number of tabs would
            // not be taken over.
            if (tabs->count() != c.items.size()) {
                while (tabs->count() > 0)
                    tabs->removeTab(0);
                for (const QString& item : c.items)
                    tabs->addTab(item);
            }
            tabs->setCurrentIndex(c.value);
            break;
        }
        case Kind::Button:
            break;
        }
        w->setVisible(c.visible);
    }
    // The frame shown in front of its sibling.
    if (QWidget* main = mWidgets.value(u"fraMain"_s); main && main->isVisible())
        main->raise();
    // The places just set are the design's; the font may need more room.
    fitToFonts(centralWidget());
    mShowing = false;
}

// Keys arrive here when the focused widget has not used them itself. The three buttons' handlers
// are called directly, so keyboard and mouse take the same path.
void frmPreferences::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        CommandCancel_Click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CommandOk_Click();
        return;
    case Qt::Key_F1:
        CommandHelp_Click();
        return;
    default:
        Form::keyPressEvent(event);
    }
}

void frmPreferences::Form_Load()
{
    ClearToolTips(this);
    // Loading comes first because the window's caption and client size are read from the model
    // afterwards and depend on the report code.
    mModel.load(mCode, *mOptions, ReportYear, ReportMonth, Now().date());
    if (!mModel.caption().isEmpty())
        setWindowTitle(mModel.caption());
    const QRect client = mModel.clientPlace();
    setFixedSize(twipsToPixels(client.width()), twipsToPixels(client.height()));
    showModel();
    // Leaving the dialog in any way other than a successful OK therefore counts as a cancel.
    PrefsResult = u"Cancel"_s;
}

void frmPreferences::CommandOk_Click()
{
    mainwindow::setBusyPointer(true);
    // ReportYear and ReportMonth are passed by reference: for the date reports a successful save
    // changes them as well as the options.
    const PreferencesModel::SaveResult result = mModel.save(*mOptions, ReportYear, ReportMonth);
    mainwindow::setBusyPointer(false);
    switch (result) {
    case PreferencesModel::SaveResult::Saved:
        PrefsResult = u"OK"_s;
        mainwindow::SetMenuOptions(u"Report"_s);
        Forms::unload(this);
        break;
    // The dialog stays open with the rejected text in place, and the focus goes to the control the
    // model names. The request is then cleared so that it is used once.
    case PreferencesModel::SaveResult::YearRejected:
        if (QWidget* year = widget(mModel.focusRequest))
            year->setFocus();
        mModel.focusRequest.clear();
        break;
    // The save ended early without a rejected year: the dialog stays open and PrefsResult is not
    // set to "OK".
    case PreferencesModel::SaveResult::Left:
        break;
    }
}

void frmPreferences::CommandCancel_Click()
{
    runProcedure(u"CommandCancel_Click", mModel.module(), [&](Steps& step) {
        step(10, [&] { PrefsResult = u"Cancel"_s; });
        step(20, [&] { Forms::unload(this); });
    });
}

void frmPreferences::CommandHelp_Click()
{
    runProcedure(u"CommandHelp_Click", mModel.module(), [&](Steps& step) {
        step(10, [&] {
            // The two date reports, B and R, share topic 2221; the other codes open 2211.
            const bool dates = mCode == u"B" || mCode == u"R";
            ShowHelp(QString::number(dates ? 2221 : 2211));
        });
    });
}

QString showReportPreferences(const QString& code)
{
    PrefsResult = u"Cancel"_s;
    // The QPointer turns null if the dialog is destroyed while it is shown, which the test after
    // showModal relies on.
    QPointer<frmPreferences> dialog = Forms::create<frmPreferences>(IsThisOfficeEdition(), code);
    CenterChild(dialog);
    dialog->showModal();
    // OK and Cancel unload the dialog; any other way out unloads it here.
    if (dialog && dialog->isFormLoaded())
        Forms::unload(dialog);
    return PrefsResult;
}

} // namespace pendrel
