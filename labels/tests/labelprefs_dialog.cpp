// The label and envelope preferences dialog of both editions driven
// offscreen: what it opens with, what OK stores and refreshes, the rules
// between its boxes, and the label picture.

#include "imagesfixture.h"

#include "foundation/common/isloaded.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "labels/images/frmimagelibrary.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/preferences/frmpreflabelenv.h"
#include "labels/preferences/frmretaddr.h"
#include "labels/preferences/frmselectcustomposition.h"
#include "labels/preferences/labelprefstables.h"
#include "labels/preferences/preferencewindows.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingmainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <map>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The label selection window as OK reaches it: its refreshes recorded, with
// the address list's current row at the time.
class RecordingLabels : public frmLabels
{
public:
    void RefreshDisplay() override { calls.append(u"RefreshDisplay"_s); }
    void lstSelections_Click() override
    {
        calls.append(u"lstSelections_Click %1"_s.arg(lstSelections->currentRow()));
    }
    QStringList calls;
};

class LabelPreferences : public ImageLibraryTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ImageLibraryTest::SetUp();
        CachedOfficeEdition = office();
        PrefsResult = u"untouched"_s;
        labelRun() = LabelRun{};
    }
    void TearDown() override
    {
        labelRun() = LabelRun{};
        ImageLibraryTest::TearDown();
        CachedOfficeEdition = false;
    }

    static bool office() { return GetParam(); }

    // The edition's dialog, loaded and shown as its opener would show it.
    static frmPrefLabelEnv* open()
    {
        auto* dialog = Forms::create<frmPrefLabelEnv>(office());
        dialog->show();
        return dialog;
    }

    // Every number option the dialog may write, with its stored value (or
    // nullopt when it has no row).
    static std::map<int, std::optional<double>> numberOptions()
    {
        std::map<int, std::optional<double>> values;
        QList<int> numbers{6, 7, 93, 515, 516, 518, 522, 523, 526, 800};
        for (int i = kFirstContentIndex; i <= kLastContentIndex; ++i)
            numbers.append(300 + i);
        for (int number : numbers) {
            const double value = GetNOption(number, -12345);
            values[number] = value == -12345 ? std::nullopt : std::optional<double>(value);
        }
        return values;
    }

    RecordingMainWindow mainWindow;
};

std::string editionName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Office" : "Home";
}

// ---------------------------------------------------------------------------
// Opening

// An empty option store: only the individual's name ticked, "Don't List"
// with the individual boxes disabled, the default selections, no image.
TEST_P(LabelPreferences, AnEmptyStoreOpensWithTheDefaults)
{
    frmPrefLabelEnv* dialog = open();
    EXPECT_EQ(dialog->name(), office() ? u"frmPrefLabelEnvOE"_s : u"frmPrefLabelEnv"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Preferences"_s);
    for (const auto& [index, box] : dialog->Checkitem)
        EXPECT_EQ(box->isChecked(), index == 21) << index;
    EXPECT_EQ(dialog->cmbIncludeInd->currentText(), u"Don't List"_s);
    EXPECT_FALSE(dialog->fraIndividual->isEnabled());
    EXPECT_FALSE(dialog->Checkitem.at(21)->isEnabled());
    EXPECT_FALSE(dialog->chkIncludeAllIndividual->isEnabled());
    for (QCheckBox* box : {dialog->CheckDisplayReturn, dialog->CheckDisplayStamp, dialog->chkUSPS,
                           dialog->chkUKFormat, dialog->chkMexicoFormat, dialog->chkIncludeAll,
                           dialog->chkIncludeAllIndividual})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(dialog->cmbAddressTypesSelections->currentText(), u"All Address Types"_s);
    EXPECT_EQ(dialog->cmbAddressSelections->currentText(), u"None"_s);
    EXPECT_EQ(dialog->lblImageName->text(), QString());
    EXPECT_EQ(dialog->cmdAddImage->text(), u"&Add Image"_s);
    EXPECT_FALSE(dialog->cmdRemoveImage->isEnabled());
    EXPECT_EQ(dialog->picImage->pixmap().toImage(), dialog->picNoImage->pixmap().toImage());
    EXPECT_EQ(dialog->TabStrip1->currentIndex(), 0);
    EXPECT_FALSE(dialog->IndividualsChanged);
    EXPECT_FALSE(dialog->ContentChanged);
    EXPECT_EQ(numberOptions().at(800), std::nullopt);   // nothing written
}

// Each content box is ticked exactly when its option, rounded half to even,
// is 1; "Address Types" only by exactly 1; the individual's name also by -1.
TEST_P(LabelPreferences, ContentBoxesFollowTheirOptions)
{
    const struct
    {
        int index;
        double stored;
        bool ticked;
    } cases[] = {
        {13, 1, true},     {14, 0, false},   {15, 0.5, false}, {16, 0.6, true},
        {17, 1.5, false},  {18, 2, false},   {19, -1, false},  {20, 1.4, true},
        {27, 1, true},     {21, 0, false},   {23, 1, true},    {24, 1, true},
        {25, 2, false},    {26, 1, true},    {515, 1.4, false}, {515, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " stored " << c.stored);
        SetNOption(contentOption(c.index), c.stored);
        frmPrefLabelEnv* dialog = open();
        EXPECT_EQ(dialog->Checkitem.at(c.index)->isChecked(), c.ticked);
        Forms::unload(dialog);
    }
    SetNOption(321, -1);
    frmPrefLabelEnv* dialog = open();
    EXPECT_TRUE(dialog->Checkitem.at(21)->isChecked());
}

// The boxes each edition has, and those it lacks: their options are read
// and passed over, and no control shows them.
TEST_P(LabelPreferences, EachEditionHasItsOwnBoxes)
{
    for (int i = kFirstContentIndex; i <= kLastContentIndex; ++i)
        SetNOption(300 + i, 1);
    frmPrefLabelEnv* dialog = open();
    QList<int> indices;
    for (const auto& [index, box] : dialog->Checkitem)
        indices.append(index);
    const QList<int> home{13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 37, 515};
    const QList<int> oe{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 31,
                        32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 83, 84, 85,
                        86, 87, 88, 89, 90, 91, 92, 515};
    EXPECT_EQ(indices, office() ? oe : home);
    for (const auto& [index, box] : dialog->Checkitem) {
        EXPECT_EQ(box->isChecked(), index != 515) << index;
        const bool household = index == 515 || (index != 21 && index < 23) || index == 27
                               || index == 28 || (index >= 31 && index <= 35) || index == 42
                               || (index >= 83 && index <= 87);
        EXPECT_EQ(box->parentWidget(), household ? dialog->fraMain : dialog->fraIndividual)
            << index;
    }
    const std::map<int, QString> captions =
        office() ? std::map<int, QString>{{15, u"Home"_s}, {19, u"Anniversary"_s}, {23, u"Work"_s}}
                 : std::map<int, QString>{{15, u"Phone"_s}, {19, u"Important Date"_s},
                                          {23, u"Work Phone"_s}};
    for (const auto& [index, caption] : captions)
        EXPECT_EQ(dialog->Checkitem.at(index)->text(), caption) << index;
}

// The lists take their options rounded, a negative individuals mode as
// "Don't List"; the postal boxes take theirs with Mexico set last.
TEST_P(LabelPreferences, ListsAndPostalBoxesFollowTheirOptions)
{
    const struct
    {
        double mode;
        QString listed;
        bool enabled;
    } modes[] = {
        {-7, u"Don't List"_s, false},
        {0.4, u"Don't List"_s, false},
        {1, u"As Separate Labels or Envelopes"_s, true},
        {1.5, u"Inside Main Labels or Envelopes"_s, true},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        SetNOption(93, m.mode);
        frmPrefLabelEnv* dialog = open();
        EXPECT_EQ(dialog->cmbIncludeInd->currentText(), m.listed);
        EXPECT_EQ(dialog->Checkitem.at(25)->isEnabled(), m.enabled);
        EXPECT_EQ(dialog->chkIncludeAllIndividual->isEnabled(), m.enabled);
        EXPECT_FALSE(dialog->IndividualsChanged);
        Forms::unload(dialog);
    }

    SetNOption(516, 2);
    SetNOption(526, 0);
    SetNOption(518, 1);
    SetNOption(522, 1);
    SetNOption(523, 1);
    frmPrefLabelEnv* dialog = open();
    EXPECT_EQ(dialog->cmbAddressTypesSelections->currentText(), u"None"_s);
    EXPECT_EQ(dialog->cmbAddressSelections->currentText(), u"All Addresses"_s);
    EXPECT_TRUE(dialog->chkUSPS->isChecked());
    EXPECT_FALSE(dialog->chkUKFormat->isChecked());
    EXPECT_TRUE(dialog->chkMexicoFormat->isChecked());
    EXPECT_FALSE(dialog->ContentChanged);
    Forms::unload(dialog);

    // A list value past the last entry is reported, and the rest still loads.
    SetNOption(516, 3);
    SetNOption(6, 1);
    scriptedPrompts().answer(u"Ignore"_s);
    dialog = open();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"Form_Load"_s));
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(dialog->moduleName()));
    EXPECT_TRUE(dialog->CheckDisplayReturn->isChecked());
    EXPECT_TRUE(dialog->chkMexicoFormat->isChecked());
}

// Office: string options 500 to 504 and 510 to 514 name the custom field
// boxes; an empty one keeps the design caption.
TEST_P(LabelPreferences, CustomFieldCaptions)
{
    if (!office())
        GTEST_SKIP() << "the Home dialog has no custom field boxes";
    SetSOption(500, u"Region"_s);
    SetSOption(511, u"Golf handicap"_s);
    frmPrefLabelEnv* dialog = open();
    EXPECT_EQ(dialog->Checkitem.at(83)->text(), u"Region"_s);
    EXPECT_EQ(dialog->Checkitem.at(84)->text(), u"Custom Field 2"_s);
    EXPECT_EQ(dialog->Checkitem.at(88)->text(), u"Custom Field 1"_s);
    EXPECT_EQ(dialog->Checkitem.at(89)->text(), u"Golf handicap"_s);
}

// ---------------------------------------------------------------------------
// OK, Cancel and the close box

// OK writes every option of its table from the controls; an index the
// edition's dialog lacks keeps its value.
TEST_P(LabelPreferences, OkStoresEveryOptionAndPassesOverMissingBoxes)
{
    SetNOption(322, 7);   // Office only
    SetNOption(383, 7);   // Office only
    SetNOption(337, 7);   // Home only
    SetNOption(312, 7);   // neither has it
    frmPrefLabelEnv* dialog = open();
    dialog->Checkitem.at(13)->setChecked(true);
    dialog->Checkitem.at(21)->setChecked(false);
    dialog->Checkitem.at(515)->setChecked(true);
    dialog->cmbIncludeInd->setCurrentIndex(2);
    dialog->CheckDisplayStamp->setChecked(true);
    dialog->cmbAddressTypesSelections->setCurrentIndex(1);
    dialog->cmbAddressSelections->setCurrentIndex(0);
    dialog->chkUKFormat->setChecked(true);
    dialog->btnOK->click();

    EXPECT_EQ(PrefsResult, u"OK"_s);
    EXPECT_FALSE(IsLoaded(preferenceFormName(office())));
    const auto stored = numberOptions();
    EXPECT_EQ(stored.at(93), 2);
    EXPECT_EQ(stored.at(313), 1);
    EXPECT_EQ(stored.at(321), 0);
    EXPECT_EQ(stored.at(314), 0);
    EXPECT_EQ(stored.at(515), 1);
    EXPECT_EQ(stored.at(6), 0);
    EXPECT_EQ(stored.at(7), 1);
    EXPECT_EQ(stored.at(516), 1);
    EXPECT_EQ(stored.at(526), 0);
    EXPECT_EQ(stored.at(518), 0);
    EXPECT_EQ(stored.at(522), 1);
    EXPECT_EQ(stored.at(523), 0);
    EXPECT_EQ(stored.at(800), std::nullopt);
    EXPECT_EQ(stored.at(312), 7);
    EXPECT_EQ(stored.at(322), office() ? 0 : 7);
    EXPECT_EQ(stored.at(383), office() ? 0 : 7);
    EXPECT_EQ(stored.at(337), office() ? 7 : 0);
    for (int i = kFirstContentIndex; i <= kLastContentIndex; ++i) {
        const bool has = contentBoxes(office()).end()
                         != std::find_if(contentBoxes(office()).begin(),
                                         contentBoxes(office()).end(),
                                         [i](const ContentBox& b) { return b.index == i; });
        if (!has && i != 22 && i != 37 && i != 83 && i != 12) {
            EXPECT_EQ(stored.at(300 + i), std::nullopt) << i;
        }
    }
}

// Cancel and the close box write nothing, whatever was changed; only
// Cancel answers in PrefsResult.
TEST_P(LabelPreferences, CancelAndTheCloseBoxStoreNothing)
{
    SetNOption(313, 1);
    SetNOption(93, 1);
    const auto before = numberOptions();
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        PrefsResult = u"untouched"_s;
        frmPrefLabelEnv* dialog = open();
        dialog->Checkitem.at(13)->setChecked(false);
        dialog->chkIncludeAll->setChecked(true);
        dialog->cmbIncludeInd->setCurrentIndex(0);
        dialog->chkMexicoFormat->setChecked(true);
        dialog->TabStrip1->setCurrentIndex(4);
        if (closeBox)
            dialog->close();
        else
            dialog->btnCancel->click();
        EXPECT_FALSE(IsLoaded(preferenceFormName(office())));
        EXPECT_EQ(PrefsResult, closeBox ? u"untouched"_s : u"Cancel"_s);
        EXPECT_EQ(numberOptions(), before);
    }
}

// "Select All" ticks and clears every box of the household frame, "Address
// Types" among them; a box already in the new state sets no change.
TEST_P(LabelPreferences, SelectAllTicksAndClearsItsFrame)
{
    frmPrefLabelEnv* dialog = open();
    dialog->chkIncludeAll->setChecked(true);
    EXPECT_TRUE(dialog->ContentChanged);
    for (const auto& [index, box] : dialog->Checkitem)
        EXPECT_EQ(box->isChecked(), box->parentWidget() == dialog->fraMain || index == 21) << index;
    dialog->chkIncludeAll->setChecked(false);
    for (const auto& [index, box] : dialog->Checkitem)
        EXPECT_EQ(box->isChecked(), index == 21) << index;

    // Individuals: the same on their own frame, while they are listed.
    dialog->cmbIncludeInd->setCurrentIndex(1);
    dialog->chkIncludeAllIndividual->setChecked(true);
    for (const auto& [index, box] : dialog->Checkitem)
        EXPECT_EQ(box->isChecked(), box->parentWidget() == dialog->fraIndividual) << index;
    Forms::unload(dialog);

    // Ticking it while every box is ticked changes nothing.
    for (const ContentBox& content : contentBoxes(office()))
        if (content.frame == ContentFrame::Main)
            SetNOption(contentOption(content.index), 1);
    dialog = open();
    dialog->chkIncludeAll->setChecked(true);
    EXPECT_FALSE(dialog->ContentChanged);
}

// UK and Mexico exclude each other; unticking either leaves the other; the
// USPS box is never touched. Every change counts as a content change.
TEST_P(LabelPreferences, UkAndMexicoFormatsExcludeEachOther)
{
    const struct
    {
        bool usps, uk, mexico;      // before
        const char* click;          // the box changed
        bool ukAfter, mexicoAfter;
    } cases[] = {
        {true, false, true, "uk", true, false},
        {false, true, false, "mexico", false, true},
        {true, true, false, "uk", false, false},
        {false, false, true, "mexico", false, false},
        {true, false, false, "usps", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        SetNOption(518, c.usps ? 1 : 0);
        SetNOption(522, c.uk ? 1 : 0);
        SetNOption(523, c.mexico ? 1 : 0);
        frmPrefLabelEnv* dialog = open();
        const std::string click = c.click;
        QCheckBox* box = click == "uk" ? dialog->chkUKFormat
                         : click == "mexico" ? dialog->chkMexicoFormat
                                             : dialog->chkUSPS;
        box->click();
        EXPECT_EQ(dialog->chkUKFormat->isChecked(), c.ukAfter);
        EXPECT_EQ(dialog->chkMexicoFormat->isChecked(), c.mexicoAfter);
        EXPECT_EQ(dialog->chkUSPS->isChecked(), click == "usps" ? !c.usps : c.usps);
        EXPECT_TRUE(dialog->ContentChanged);
        EXPECT_FALSE(dialog->IndividualsChanged);
        Forms::unload(dialog);
    }
}

// "Don't List" disables the individual boxes, their frame and their
// "Select All"; their ticks are still stored by OK.
TEST_P(LabelPreferences, DontListDisablesTheIndividualBoxesButOkStoresThem)
{
    SetNOption(93, 1);
    SetNOption(325, 1);
    frmPrefLabelEnv* dialog = open();
    EXPECT_TRUE(dialog->Checkitem.at(25)->isEnabled());
    dialog->cmbIncludeInd->setCurrentIndex(0);
    EXPECT_TRUE(dialog->IndividualsChanged);
    for (const auto& [index, box] : dialog->Checkitem)
        EXPECT_EQ(box->isEnabled(), box->parentWidget() == dialog->fraMain) << index;
    EXPECT_FALSE(dialog->chkIncludeAllIndividual->isEnabled());
    EXPECT_TRUE(dialog->Checkitem.at(25)->isChecked());
    dialog->btnOK->click();
    EXPECT_EQ(GetNOption(93, -1), 0);
    EXPECT_EQ(GetNOption(325, -1), 1);
    EXPECT_EQ(GetNOption(321, -1), 1);
}

// OK rebuilds only what the changes need: the address list when the
// individuals mode was chosen (also back on its own entry), the label texts
// with the first address current when content changed, nothing otherwise.
TEST_P(LabelPreferences, OkRefreshesTheLabelSelectionAsFarAsNeeded)
{
    const struct
    {
        const char* name;
        std::function<void(frmPrefLabelEnv*)> change;
        int addresses;
        QStringList calls;
    } cases[] = {
        {"nothing", [](frmPrefLabelEnv*) {}, 2, {}},
        {"envelope and selections",
         [](frmPrefLabelEnv* d) {
             d->CheckDisplayStamp->setChecked(true);
             d->cmbAddressSelections->setCurrentIndex(0);
         },
         2, {}},
        {"mode back on its entry",
         [](frmPrefLabelEnv* d) {
             d->cmbIncludeInd->setCurrentIndex(1);
             d->cmbIncludeInd->setCurrentIndex(0);
         },
         2, {u"RefreshDisplay"_s}},
        {"content",
         [](frmPrefLabelEnv* d) { d->Checkitem.at(14)->setChecked(true); },
         2, {u"lstSelections_Click -1"_s, u"lstSelections_Click 0"_s}},
        {"postal, no addresses",
         [](frmPrefLabelEnv* d) { d->chkUSPS->setChecked(true); },
         0, {u"lstSelections_Click -1"_s}},
        {"both",
         [](frmPrefLabelEnv* d) {
             d->cmbIncludeInd->setCurrentIndex(2);
             d->Checkitem.at(21)->setChecked(false);
         },
         1, {u"RefreshDisplay"_s, u"lstSelections_Click -1"_s, u"lstSelections_Click 0"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* labels = Forms::create<RecordingLabels>();
        QList<ListingEntry> addresses;
        for (int row = 0; row < c.addresses; ++row)
            addresses.append({u"Address %1"_s.arg(row), row + 1});
        labels->lstSelections->setEntries(addresses, true);
        labels->calls.clear();
        mainWindow.calls.clear();
        frmPrefLabelEnv* dialog = open();
        c.change(dialog);
        dialog->btnOK->click();
        EXPECT_EQ(labels->calls, c.calls);
        EXPECT_EQ(mainWindow.calls.filter(u"setBusyPointer"_s),
                  (QStringList{u"setBusyPointer 1"_s, u"setBusyPointer 0"_s}));
        Forms::unload(labels);
        DoEvents();
    }
}

// With the label selection window not loaded, OK after a change loads it
// and rebuilds the labels under the new options.
TEST_P(LabelPreferences, OkLoadsTheLabelSelectionWindowWhenNeeded)
{
    addType(1, u"Friends"_s);
    addRoof(1, {{u"RoofName"_s, text("Abbott")}, {u"sortName"_s, text("Abbott")},
                {u"LastName"_s, text("Abbott")}, {u"Phone"_s, text("555-0100")}},
            {1});
    SetNOption(313, 1);
    SetNOption(526, 0);   // every address ticked
    frmPrefLabelEnv* dialog = open();
    dialog->Checkitem.at(15)->setChecked(true);   // the household's phone
    dialog->cmbIncludeInd->setCurrentIndex(0);
    ASSERT_FALSE(IsLoaded(u"frmLabels"_s));
    dialog->btnOK->click();
    ASSERT_TRUE(IsLoaded(u"frmLabels"_s));
    frmLabels* labels = frmLabels::instance();
    ASSERT_EQ(labels->lstSelections->count(), 1);
    ASSERT_EQ(labelRun().labelCount(), 1);
    EXPECT_TRUE(labelRun().LabelTextArray[1].contains(u"555-0100"_s))
        << labelRun().LabelTextArray[1].toStdString();
}

// Clicking a tab shows that tab's frame alone.
TEST_P(LabelPreferences, EachTabShowsItsOwnFrame)
{
    frmPrefLabelEnv* dialog = open();
    for (int tab : {3, 5, 5, 0}) {
        dialog->TabStrip1->setCurrentIndex(tab);
        for (int frame = 1; frame <= 6; ++frame)
            EXPECT_EQ(dialog->fraTab[frame]->isVisible(), frame == tab + 1) << tab << frame;
    }
}

// ---------------------------------------------------------------------------
// The label picture

// Add and Change store option 800 at once (Cancel of the dialog keeps it);
// the chooser's Cancel or close box changes nothing; Remove asks first.
TEST_P(LabelPreferences, TheImageButtonsStoreTheImageAtOnce)
{
    store(picture(u"Anchor.png"_s, 60, 30));
    const int32_t gull = store(picture(u"Gull.png"_s, 40, 40));
    frmPrefLabelEnv* dialog = open();

    const auto choose = [&](const std::function<void(frmImageLibrary*)>& act) {
        QTimer::singleShot(0, [act] {
            auto* library = static_cast<frmImageLibrary*>(Forms::find(u"frmImageLibrary"_s));
            ASSERT_NE(library, nullptr);
            EXPECT_EQ(library->lblTitle->text(), u"Choose Image"_s);
            EXPECT_FALSE(library->cmdDelete->isVisible());
            act(library);
        });
        dialog->cmdAddImage->click();
        EXPECT_FALSE(IsLoaded(u"frmImageLibrary"_s));
    };

    choose([](frmImageLibrary* library) { library->cmdCancel->click(); });
    choose([](frmImageLibrary* library) { library->close(); });
    EXPECT_EQ(GetNOption(800, -1), -1);
    EXPECT_EQ(dialog->cmdAddImage->text(), u"&Add Image"_s);

    choose([&](frmImageLibrary* library) {
        library->lstImages->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        library->cmdOK->click();
    });
    EXPECT_EQ(GetNOption(800, -1), gull);
    EXPECT_EQ(dialog->lblImageName->text(), u"Gull"_s);
    EXPECT_EQ(dialog->cmdAddImage->text(), u"&Change Image"_s);
    EXPECT_TRUE(dialog->cmdRemoveImage->isEnabled());
    EXPECT_NE(dialog->picImage->pixmap().toImage(), dialog->picNoImage->pixmap().toImage());

    scriptedPrompts().answer(vbNo);
    dialog->cmdRemoveImage->click();
    const auto& asked = scriptedPrompts().asked.last();
    EXPECT_EQ(asked.text, u"Are you sure you want to remove the image from your labels?"_s);
    EXPECT_EQ(asked.title, u"Confirm Image Removal"_s);
    EXPECT_EQ(asked.style, vbYesNo);
    EXPECT_EQ(GetNOption(800, -1), gull);
    EXPECT_EQ(dialog->lblImageName->text(), u"Gull"_s);

    dialog->btnCancel->click();
    EXPECT_EQ(GetNOption(800, -1), gull);
    dialog = open();
    EXPECT_EQ(dialog->lblImageName->text(), u"Gull"_s);
    EXPECT_EQ(dialog->cmdAddImage->text(), u"&Change Image"_s);

    scriptedPrompts().answer(vbYes);
    dialog->cmdRemoveImage->click();
    EXPECT_EQ(GetNOption(800, -1), 0);
    EXPECT_EQ(dialog->lblImageName->text(), QString());
    EXPECT_EQ(dialog->cmdAddImage->text(), u"&Add Image"_s);
    EXPECT_FALSE(dialog->cmdRemoveImage->isEnabled());
    EXPECT_EQ(dialog->picImage->pixmap().toImage(), dialog->picNoImage->pixmap().toImage());
}

// An option 800 naming a deleted or unreadable image opens with no image
// and stores 0 at once, in both editions, Cancel or not.
TEST_P(LabelPreferences, AMissingOrUnreadableImageOpensWithNone)
{
    const int32_t gull = store(picture(u"Gull.png"_s, 40, 40));
    images().execute(u"update Image set blob = ? where ImageNumber = ?"_s,
                     {dao::Value(QByteArray("not a picture")), dao::Value(gull)});
    for (int32_t image : {gull, gull + 50}) {
        SCOPED_TRACE(image);
        SetNOption(800, image);
        frmPrefLabelEnv* dialog = open();
        EXPECT_EQ(GetNOption(800, -1), 0);
        EXPECT_EQ(dialog->lblImageName->text(), QString());
        EXPECT_EQ(dialog->cmdAddImage->text(), u"&Add Image"_s);
        EXPECT_FALSE(dialog->cmdRemoveImage->isEnabled());
        EXPECT_EQ(dialog->picImage->pixmap().toImage(),
                  dialog->picNoImage->pixmap().toImage());
        dialog->btnCancel->click();
        EXPECT_EQ(GetNOption(800, -1), 0);
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// An image database that cannot be opened is reported like any other
// failure of loading, and the dialog still opens.
TEST_P(LabelPreferences, AnImageDatabaseThatCannotBeOpenedIsReported)
{
    QFile file(imagesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    SetNOption(313, 1);
    scriptedPrompts().answer(u"Ignore"_s);
    frmPrefLabelEnv* dialog = open();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"Form_Load"_s));
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(dialog->moduleName()));
    EXPECT_TRUE(dialog->isFormLoaded());
    EXPECT_TRUE(dialog->Checkitem.at(13)->isChecked());
}

// The label windows' Preferences and Return Address commands, once
// installed, show the edition's dialogs modally; Tools > Envelope position
// shows its dialog the same way.
TEST_P(LabelPreferences, TheInstalledCommandsShowTheDialogsModally)
{
    registerLabelPreferenceWindows();
    const struct
    {
        std::function<void()> command;
        QString form;
    } cases[] = {
        {[] { labelPreferencesCommand()(); }, preferenceFormName(office())},
        {[] { returnAddressCommand()(); }, u"frmRetAddr"_s},
        {[] { showEnvelopePosition(); }, u"frmSelectCustomPosition"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        bool shown = false;
        QTimer::singleShot(0, [&] {
            Form* dialog = Forms::find(c.form);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->isShownModally();
            dialog->close();
        });
        c.command();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(IsLoaded(c.form));
    }
    EXPECT_NE(FormCatalog::create(preferenceFormName(office()), office()), nullptr);
    FormCatalog::clear();
    setLabelPreferencesCommand({});
    setReturnAddressCommand({});
}

// Each dialog's Help opens its own topic.
TEST_P(LabelPreferences, HelpOpensEachDialogsTopic)
{
    const struct
    {
        std::function<void()> click;
        int topic;
    } cases[] = {
        {[] { open()->cmdHelp->click(); }, 2522},
        {[] { Forms::create<frmRetAddr>()->CommandHelp->click(); }, 2527},
        {[] { Forms::create<frmSelectCustomPosition>()->cmdHelp->click(); }, 2605},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        c.click();
        ASSERT_NE(helpWindow(), nullptr);
        EXPECT_EQ(helpWindow()->currentContext(), c.topic);
    }
}

// The dialog as the screen shows it: one tab each edition (kept as files
// when PENDREL_SCREENSHOTS names a folder), laid out without faults on
// every tab.
TEST_P(LabelPreferences, AScreenshotOfATab)
{
    SetNOption(93, 1);
    SetNOption(321, 1);
    SetNOption(325, 1);
    frmPrefLabelEnv* dialog = open();
    for (int tab = 0; tab < 6; ++tab) {
        dialog->TabStrip1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(layoutFaults(dialog), QStringList{}) << "tab " << tab;
    }
    dialog->TabStrip1->setCurrentIndex(office() ? 1 : 0);
    QCoreApplication::processEvents();
    const QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), dialog->size());
    const QString path = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    if (!path.isEmpty())
        shot.save(path + u'/' + dialog->name() + u".png"_s);
    // The frame of the tab shown lies inside the strip.
    const QRect strip = dialog->TabStrip1->geometry();
    const QWidget* frame = dialog->fraTab[office() ? 2 : 1];
    const QRect placed(frame->mapTo(dialog->centralWidget(), QPoint(0, 0)), frame->size());
    EXPECT_TRUE(strip.contains(placed)) << placed.x() << "," << placed.y();
}

INSTANTIATE_TEST_SUITE_P(Editions, LabelPreferences, ::testing::Values(false, true), editionName);

} // namespace
} // namespace pendrel::test
