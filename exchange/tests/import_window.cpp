// The import window: the sources' locations and filters, Browse, the check
// of the file, the hand-over to the readers and to the comma-delimited
// window, and the address book and menus afterwards.

#include "exchange/exchangewindows.h"
#include "exchange/import/frmcsvhelp.h"
#include "exchange/import/frmduplicatewarning.h"
#include "exchange/import/frmimport.h"
#include "exchange/import/frmimportprogress.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "platform/forms/formcatalog.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingmainwindow.h"
#include "tests/support/scriptedprompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Makes a file (and its folders).
void touch(const QString& path)
{
    // QFile creates a file but not the folders above it, so they are made first. A failed ASSERT
    // returns from this helper alone: the calling test is marked failed but runs on without its
    // file.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// What the stand-in comma-delimited window saw and answers.
struct CommaDelimitedScript
{
    QString answer;          // left in frmImport's Tag
    int shown = 0;
    QString handedOver;      // frmImport's Tag when it opened
    // True when frmCSVHelp was still loaded as this window opened, which is how the import window
    // passes on the wish for help.
    bool questionLoaded = false;
};
CommaDelimitedScript gCommaDelimited;

// The comma-delimited import window of a later room, as far as the import
// window meets it: it answers in frmImport's Tag and closes.
class StandInCommaDelimited : public Form
{
public:
    StandInCommaDelimited() : Form(u"frmCommaDelimitedImport"_s)
    {
        // The zero timer puts the answer off until events are processed, when the form is fully
        // built; unloading it from its own constructor would act on a half-made object. With the
        // form as context, the timer lapses if the form goes first.
        QTimer::singleShot(0, this, [this] {
            ++gCommaDelimited.shown;
            Form* import = Forms::find(u"frmImport"_s);
            gCommaDelimited.handedOver = import ? import->Tag : QString();
            gCommaDelimited.questionLoaded = Forms::find(u"frmCSVHelp"_s) != nullptr;
            if (import)
                import->Tag = gCommaDelimited.answer;
            // Comes last: the Tag must hold the answer before this window closes and the import
            // window goes on.
            Forms::unload(this);
        });
    }
};

// Base chooses the kind of database, home or office, so both run the same steps. As it is a
// template parameter, inherited members are reached through Base:: or this->; plain names would
// not be looked up there.
template <class Base>
class ImportWindowTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(mWine.isValid());
        // Points the search for installed programs at an empty prefix, so that the result does not
        // hang on what the computer running the tests has in its own.
        qputenv("WINEPREFIX", mWine.path().toUtf8());
        gCommaDelimited = {};
        registerExchangeWindows();
        FormCatalog::add({u"frmCommaDelimitedImport"_s, FormEditions::Both,
                          [] { return static_cast<Form*>(Forms::create<StandInCommaDelimited>()); },
                          {}});
        // Entered in the reverse of the expected order, Clients before Friends, so a list that
        // merely keeps the order of entry fails.
        Base::addType(7, u"Friends"_s);
        Base::addType(3, u"Clients"_s);
        mFile = this->mFolder.filePath(u"names.csv"_s);
        touch(mFile);
    }
    void TearDown() override
    {
        // The readers are kept outside the fixture, and those set by the tests capture local
        // variables by reference. Left in place, one could be called by a later test after those
        // variables are gone.
        for (ImportSource source : {ImportSource::Pendrel, ImportSource::CommaDelimited,
                                    ImportSource::Fixturon, ImportSource::Korvex})
            setImportReader(source, {});
        FormCatalog::clear();
        qunsetenv("WINEPREFIX");
        Base::TearDown();
    }

    frmImport* open()
    {
        // The cast is unchecked: the name must stay registered for the class frmImport.
        auto* window = static_cast<frmImport*>(FormCatalog::create(u"frmImport"_s, false));
        window->show();
        return window;
    }

    QTemporaryDir mWine;
    QString mFile;
    // Notes the calls made to the main window in order, so tests compare the whole list and a
    // missing, extra or misplaced call fails.
    test::RecordingMainWindow mMain;
};

using ImportWindow = ImportWindowTest<test::HomeDatabase>;
using ImportWindowOffice = ImportWindowTest<test::OfficeDatabase>;

QString home()
{
    // homePath() ends without a slash, while the window's proposal has one; the tests compare the
    // texts exactly.
    return QDir::homePath() + u'/';
}

TEST_F(ImportWindow, OpensOnTheCommaDelimitedSourceWithTheTypes)
{
    frmImport* window = open();
    EXPECT_TRUE(window->OptionImportCD->isChecked());
    EXPECT_EQ(window->TextFileLocation->text(), home());
    EXPECT_TRUE(window->ComboCategory->isVisible());
    QStringList entries;
    // Joins each caption with its stored number, as in "Clients=3", so a caption paired with
    // another type's number is caught too.
    for (int i = 0; i < window->ComboCategory->count(); ++i)
        entries.append(window->ComboCategory->itemText(i) + u'='
                       + window->ComboCategory->itemData(i).toString());
    EXPECT_EQ(entries, (QStringList{u"No Types Assigned=0"_s, u"Clients=3"_s, u"Friends=7"_s}));
    EXPECT_EQ(window->chosenType(), 0);
    EXPECT_EQ(window->windowTitle(), u"Import Names and Addresses"_s);
}

TEST_F(ImportWindow, EachSourceProposesItsPlaceAndShowsTheTypesButForPendrel)
{
    frmImport* window = open();
    window->OptionImportPendrel->click();
    EXPECT_EQ(window->TextFileLocation->text(), GetSpecialFolder(nullptr, 5));
    EXPECT_FALSE(window->ComboCategory->isVisible());
    EXPECT_FALSE(window->LabelType->isVisible());

    // The tournament program is not installed: the home folder.
    window->OptionImportFX->click();
    // The box held the Pendrel proposal and the types were hidden, so these checks show that the
    // click resets both.
    EXPECT_EQ(window->TextFileLocation->text(), home());
    EXPECT_TRUE(window->ComboCategory->isVisible());
    EXPECT_TRUE(window->LabelType->isVisible());

    // Installed under the Wine prefix, in any letter case.
    const QString fixturon = mWine.filePath(u"drive_c/PROGRAM FILES/quillon software/FixTuron"_s);
    QDir().mkpath(fixturon);
    // The option is already checked, so this click changes no state: the proposal has to follow
    // the click itself, not a toggle. The expected path keeps the letter case found on disk.
    window->OptionImportFX->click();
    EXPECT_EQ(window->TextFileLocation->text(), fixturon);

    // No sports product: the box keeps its text.
    window->TextFileLocation->setText(u"/somewhere/else.mdb"_s);
    window->OptionImportKorvex->click();
    EXPECT_EQ(window->TextFileLocation->text(), u"/somewhere/else.mdb"_s);

    // Two installed: the later one in the order wins, wherever it lies.
    const QString basketball = mWine.filePath(
        u"drive_c/Program Files/Quillon Software/Korvex Basketball/data/basketball.mdb"_s);
    const QString baseball =
        home() + u"Program Files/Quillon Software/Korvex Baseball/Data/BASEBALL.mdb"_s;
    // Baseball is made last, yet basketball is expected: the order of the products decides, not
    // the order in which their files appeared.
    touch(basketball);
    touch(baseball);
    window->OptionImportKorvex->click();
    EXPECT_EQ(window->TextFileLocation->text(), basketball);
    QDir(home() + u"Program Files"_s).removeRecursively();

    window->OptionImportCD->click();
    EXPECT_EQ(window->TextFileLocation->text(), home());
}

TEST_F(ImportWindow, BrowseStartsWhereTheBoxPointsWithTheSourcesFilterChosen)
{
    frmImport* window = open();
    // An empty box gives the program's folder, and a folder is taken as it stands. A file's path
    // is cut after its last slash, so "/no/such/folder/file.mdb" gives "/no/such/folder/" although
    // no such folder exists.
    const struct
    {
        // A pointer to member lets the table name a button of the window; it is applied to the
        // window in the loop.
        QRadioButton* frmImport::*option;
        QString box;
        QString folder;
        QString filter;
    } cases[] = {
        {&frmImport::OptionImportCD, QString(), GetAppFolder(nullptr),
         u"Comma Delimited Files (*.txt;*.csv)|*.txt; *.csv"_s},
        {&frmImport::OptionImportFX, mFolder.path(), mFolder.path(), u"Fixturon Files (*.fxt)|*.fxt"_s},
        {&frmImport::OptionImportKorvex, mFile, mFolder.path() + u'/',
         u"Korvex Files (*.mdb)|*.mdb"_s},
        {&frmImport::OptionImportPendrel, u"/no/such/folder/file.mdb"_s, u"/no/such/folder/"_s,
         u"Pendrel Files (*.mdb)|*.mdb"_s},
    };
    for (const auto& c : cases) {
        scriptedPrompts().asked.clear();
        (window->*(c.option))->click();
        // Set after the option is clicked, since that click may write its own proposal into the
        // box.
        window->TextFileLocation->setText(c.box);
        // Queued before the click, because Browse asks for the file while the click is still being
        // handled.
        scriptedPrompts().answerFile(u"/chosen/file.txt"_s);
        window->CommandBrowse->click();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        const FileChoice& shown = scriptedPrompts().asked.first().file;
        EXPECT_EQ(scriptedPrompts().asked.first().kind, test::ScriptedPrompts::Asked::Kind::OpenFile);
        EXPECT_EQ(shown.title, u"Browse for Files"_s);
        EXPECT_EQ(shown.filter, u"All Files (*.*)|*.*|"_s + c.filter);
        // Counted from one: All Files is 1 and the source's own filter 2.
        EXPECT_EQ(shown.filterIndex, 2);
        EXPECT_EQ(shown.initialFolder, c.folder) << c.box.toStdString();
        EXPECT_EQ(window->TextFileLocation->text(), u"/chosen/file.txt"_s);
    }

    // Cancel leaves the box as it was, without a message.
    window->TextFileLocation->setText(mFile);
    scriptedPrompts().asked.clear();
    scriptedPrompts().answerFile(std::nullopt);
    window->CommandBrowse->click();
    EXPECT_EQ(window->TextFileLocation->text(), mFile);
    // The one entry is the file dialog itself; a message after Cancel would make it two.
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
}

TEST_F(ImportWindow, AMissingFileOrAFolderIsRefusedForEverySource)
{
    frmImport* window = open();
    int readerCalls = 0;
    // The comma-delimited source has no reader here, as it goes to its own window;
    // gCommaDelimited.shown stands in for the count.
    for (ImportSource source : {ImportSource::Pendrel, ImportSource::Fixturon, ImportSource::Korvex})
        setImportReader(source, [&](frmImport&) { ++readerCalls; });
    for (QRadioButton* option : {window->OptionImportCD, window->OptionImportPendrel,
                                 window->OptionImportFX, window->OptionImportKorvex})
        for (const QString& location : {mFolder.path(), mFolder.filePath(u"gone.csv"_s)}) {
            option->click();
            window->TextFileLocation->setText(location);
            scriptedPrompts().asked.clear();
            // Cancel in the error box refuses the file but must not close the import window, as
            // the checks below show.
            scriptedPrompts().answer(vbCancel);
            window->CommandImport->click();
            ASSERT_EQ(scriptedPrompts().asked.size(), 1);
            EXPECT_EQ(scriptedPrompts().asked.first().text,
                      u"The file listed does not exist.  Please choose a valid file name."_s);
            EXPECT_EQ(scriptedPrompts().asked.first().title, u"File Error"_s);
            EXPECT_EQ(scriptedPrompts().asked.first().style, vbOKCancel);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(option->isChecked());
            EXPECT_EQ(window->TextFileLocation->text(), location);
        }
    // Checked once after all eight rounds, four sources with two locations each: no refusal may
    // reach a reader, the comma-delimited window or the address book.
    EXPECT_EQ(readerCalls, 0);
    EXPECT_EQ(gCommaDelimited.shown, 0);
    EXPECT_TRUE(mMain.calls.isEmpty());
}

TEST_F(ImportWindow, ReadersRunWithTheWindowAndTheAddressBookIsReopenedAfterwards)
{
    frmImport* window = open();
    window->OptionImportFX->click();
    // Index 2 is Friends, after "No Types Assigned" and Clients, so the reader must see type 7.
    window->ComboCategory->setCurrentIndex(2);
    window->TextFileLocation->setText(mFile);
    int32_t typeSeen = -1;
    QString fileSeen;
    setImportReader(ImportSource::Fixturon, [&](frmImport& w) {
        typeSeen = w.chosenType();
        fileSeen = w.TextFileLocation->text();
        // The reader leaves one window shown and another merely loaded; the import window has to
        // unload both once the reader returns.
        Forms::create<frmImportProgress>()->show();
        Forms::create<frmDuplicateWarning>();
    });
    // Enter on the window must do the same as a click on CommandImport.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(typeSeen, 7);
    EXPECT_EQ(fileSeen, mFile);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Forms::find(u"frmImportProgress"_s), nullptr);
    EXPECT_EQ(Forms::find(u"frmDuplicateWarning"_s), nullptr);
    EXPECT_EQ(mMain.calls, (QStringList{u"closeAddressBook"_s, u"showAddressBook"_s,
                                        u"SetMenuOptions Select"_s}));
}

TEST_F(ImportWindowOffice, AfterAnImportTheOfficeListingIsRebuiltInPlace)
{
    frmImport* window = open();
    window->OptionImportPendrel->click();
    window->TextFileLocation->setText(mFile);
    bool ran = false;
    setImportReader(ImportSource::Pendrel, [&](frmImport& w) {
        ran = true;
        Forms::unload(&w);   // a reader that ends normally closes the window
    });
    // The reader unloads the window during this click, so the pointer is not used afterwards.
    window->CommandImport->click();
    EXPECT_TRUE(ran);
    // Unlike at home, closeAddressBook is not called. The listing is loaded and the page set up
    // twice before the book is shown, and both the number and the order of calls are fixed here.
    EXPECT_EQ(mMain.calls,
              (QStringList{u"addressBookLoadListings"_s, u"addressBookInitializePage"_s,
                           u"addressBookLoadListings"_s, u"addressBookInitializePage"_s,
                           u"showAddressBook"_s, u"SetMenuOptions Select"_s}));
}

TEST_F(ImportWindow, CancelBringsBackTheAddressBookAndCloses)
{
    frmImport* window = open();
    QTest::keyClick(window, Qt::Key_Escape);
    // Cancel unloads the window, whereas after the reader in the home test it is merely hidden.
    EXPECT_EQ(Forms::find(u"frmImport"_s), nullptr);
    EXPECT_EQ(mMain.calls, (QStringList{u"SetMenuOptions Select"_s, u"showAddressBook"_s,
                                        u"SetMenuOptions Select"_s,
                                        u"addressBookInitializePage"_s}));
}

// One answer of the comma-delimited window and what must follow. windowShown counts only if
// windowStaysLoaded is true; afterSteps tells whether the menus are set again.
struct HandOverCase
{
    const char* answer;
    bool windowStaysLoaded;
    bool windowShown;
    bool afterSteps;
};

class CommaDelimitedHandOver : public ImportWindow,
                               public ::testing::WithParamInterface<HandOverCase>
{
};

TEST_P(CommaDelimitedHandOver, TheAnswerInTagDecidesWhatFollows)
{
    const HandOverCase& c = GetParam();
    // Keeps the help question away; with 0 it would open first and wait for an answer.
    SetNOption(524, 1);
    frmImport* window = open();
    window->TextFileLocation->setText(mFile);
    gCommaDelimited.answer = QString::fromUtf8(c.answer);
    window->CommandImport->click();
    EXPECT_EQ(gCommaDelimited.shown, 1);
    EXPECT_EQ(gCommaDelimited.handedOver, mFile);
    EXPECT_EQ(Forms::find(u"frmImport"_s) != nullptr, c.windowStaysLoaded);
    // Once unloaded, the window may no longer be touched through the pointer, so its visibility is
    // asked only while it is loaded.
    if (c.windowStaysLoaded) {
        EXPECT_EQ(window->isVisible(), c.windowShown);
    }
    EXPECT_EQ(mMain.calls.contains(u"SetMenuOptions Select"_s), c.afterSteps);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty()) << "no question before the import";
}

// "complete" closes the window and runs the after-steps, "error" leaves it shown and skips them,
// and no answer hides it but still runs them.
INSTANTIATE_TEST_SUITE_P(ImportWindow, CommaDelimitedHandOver,
                         ::testing::Values(HandOverCase{"complete", false, false, true},
                                           HandOverCase{"error", true, true, false},
                                           HandOverCase{"", true, false, true}),
                         [](const auto& info) {
                             // GoogleTest does not accept an empty test name, so the empty answer
                             // is called "none".
                             return *info.param.answer ? std::string(info.param.answer)
                                                       : std::string("none");
                         });

TEST_F(ImportWindow, TheHelpQuestionComesFirstUntilItIsTickedAway)
{
    // The tick and the button are independent: {true, false, 1} skips the help and still stores 1,
    // while {false, true, 0} reads it and leaves the question on.
    const struct
    {
        bool tick;
        bool readHelp;
        double optionAfter;
        bool byKeys = false;   // Enter reads the help, Esc skips it
    } cases[] = {{false, false, 0},       {false, true, 0},       {true, true, 1},
                 {true, false, 1},        {false, true, 0, true}, {false, false, 0, true}};
    for (const auto& c : cases) {
        // An earlier case may have stored 1, which would suppress the question.
        SetNOption(524, 0);
        gCommaDelimited = {};
        gCommaDelimited.answer = u"cancelled"_s;
        frmImport* window = open();
        window->TextFileLocation->setText(mFile);
        bool asked = false;
        // Started before the import is clicked, since that click does not return until the
        // question is answered. If the question is missing, the ASSERT leaves this lambda alone,
        // asked stays false and the check after the click fails.
        QTimer::singleShot(0, [&] {
            auto* question = static_cast<frmCSVHelp*>(Forms::find(u"frmCSVHelp"_s));
            ASSERT_NE(question, nullptr);
            asked = question->isVisible();
            EXPECT_FALSE(question->chkDontShow->isChecked());
            question->chkDontShow->setChecked(c.tick);
            if (c.byKeys) {
                // Sent to the check box rather than the window, so the keys must work from the
                // control inside it.
                QTest::keyClick(question->chkDontShow, c.readHelp ? Qt::Key_Return : Qt::Key_Escape);
                EXPECT_FALSE(question->isVisible()) << "the key answered the question";
            }
            // Skipped when a key has closed the question. If the key failed, the click still
            // answers it, so the test reports a failure instead of waiting for ever.
            if (question->isVisible())
                (c.readHelp ? question->cmdReadHelp : question->cmdSkipHelp)->click();
        });
        window->CommandImport->click();
        EXPECT_TRUE(asked);
        // The default of -1 keeps a missing option from passing as a stored 0.
        EXPECT_EQ(GetNOption(524, -1), c.optionAfter);
        EXPECT_EQ(gCommaDelimited.shown, 1);
        EXPECT_EQ(gCommaDelimited.questionLoaded, c.readHelp)
            << "a question still loaded asks the comma-delimited window for help";
        EXPECT_EQ(Forms::find(u"frmCSVHelp"_s), nullptr);
        // The next case must start with a new window.
        Forms::unload(window);
    }
}

TEST_F(ImportWindow, ReopeningShowsTheDefaultsAgain)
{
    frmImport* window = open();
    window->OptionImportPendrel->click();
    window->ComboCategory->setCurrentIndex(1);
    window->CommandCancel->click();
    // Lets pending events from the cancelled window run before it is opened again.
    DoEvents();
    frmImport* again = open();
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(again->OptionImportCD->isChecked());
    EXPECT_EQ(again->TextFileLocation->text(), home());
    EXPECT_EQ(again->ComboCategory->currentText(), u"No Types Assigned"_s);
}

TEST_F(ImportWindow, ControlsSitApartWithRoomForTheirCaptions)
{
    frmImport* window = open();
    // Comparing with an empty list, rather than testing for one, prints the faults when the check
    // fails.
    EXPECT_EQ(test::layoutFaults(window), QStringList());
    auto* question = Forms::create<frmCSVHelp>();
    question->show();
    EXPECT_EQ(test::layoutFaults(question), QStringList());
}

TEST_F(ImportWindow, Screenshot)
{
    frmImport* window = open();
    const QString folder = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // PENDREL_SCREENSHOTS names a folder to put the picture in; without it the test folder is
    // used. Saving does not create folders, so a named one must exist or the test fails.
    EXPECT_TRUE(shot.save((folder.isEmpty() ? mFolder.path() : folder) + u"/frmimport.png"_s));
}

} // namespace
} // namespace pendrel
