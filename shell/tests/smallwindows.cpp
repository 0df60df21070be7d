// The about boxes, the Reminders and help commands, the List By warning and
// the debug window.

#include "shell/tests/shellfixture.h"

#include "foundation/common/isloaded.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/options/options.h"
#include "platform/runtime/twips.h"
#include "shell/aboutpicture.h"
#include "shell/frmabout.h"
#include "shell/frmnolistby.h"
#include "shell/shellhooks.h"
#include "tests/support/outcomes.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Starts the program on the sandboxed folders, clicks menu handlers of its main window and checks
// the results through loaded forms, scripted prompts, the report hook, recorded help topics and
// stored options. A fixture test calls startIn first, since main is null until then. The bool
// parameter picks the edition for the TEST_P cases; the TEST_F cases have no parameter, so they
// pass the edition themselves and must not call GetParam. The debug window's test uses no fixture
// and starts no program.
class SmallWindows : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void startIn(bool office)
    {
        useEdition(office);
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
    }

    // The report hook goes first because it refers to a local of a test body that has already
    // returned. The program then ends while its databases and folders are still in place, before
    // the base class closes and resets them.
    void TearDown() override
    {
        setLoadReportHook({});
        shutDown();
        ShellTest::TearDown();
    }

    frmMDI* main = nullptr;
};

TEST_P(SmallWindows, AboutShowsTheEditionsBoxWithTheVersionAndClosesOnEnterAndEsc)
{
    const bool office = GetParam();
    startIn(office);
    const QString mine = office ? u"frmAboutOE"_s : u"frmAbout"_s;
    const QString other = office ? u"frmAbout"_s : u"frmAboutOE"_s;
    // Each key closes the box, so each pass has to open it again from the menu.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        main->mnuAbout_Click();
        auto* about = qobject_cast<frmAbout*>(Forms::find(mine));
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible());
        // The other edition's box may be missing or loaded but hidden; either passes.
        if (Form* theOther = Forms::find(other)) {
            EXPECT_FALSE(theOther->isVisible());
        }
        EXPECT_EQ(about->LabelBuild->text(), u"Version: 5.2.35"_s);
        QTest::keyClick(about, Qt::Key(key));
        EXPECT_FALSE(IsLoaded(mine));
    }
}

// The box is not left blank: the edition's picture fills it behind the
// version, the link and OK, and says which program and edition it is.
TEST_P(SmallWindows, AboutShowsTheEditionsPictureBehindItsControls)
{
    const bool office = GetParam();
    startIn(office);
    main->mnuAbout_Click();
    auto* about = qobject_cast<frmAbout*>(Forms::find(office ? u"frmAboutOE"_s : u"frmAbout"_s));
    ASSERT_NE(about, nullptr);
    // The label only holds the picture and stays hidden, so its pixmap alone does not prove that
    // anything is painted; the grab below does.
    EXPECT_TRUE(about->picBackground->isHidden());
    EXPECT_FALSE(about->picBackground->pixmap().isNull());

    // Ink in the band at the top and in the text between the version and
    // the link, where the window would otherwise be plain.
    const QImage shot = about->grab().toImage();
    // Counts pixels darker than grey 160 over the full width, from the first height up to but not
    // including the second. At 15 twips to a pixel, 0 to 900 covers rows 0 to 59.
    auto inked = [&](int fromTwips, int toTwips) {
        int count = 0;
        for (int y = twipsToPixels(fromTwips); y < twipsToPixels(toTwips); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 160)
                    ++count;
        return count;
    };
    EXPECT_GT(inked(0, 900), 1000);
    EXPECT_GT(inked(1500, 3200), 100);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"about.pdf"_s);
    {
        // The inner scope ends the painter and then the writer, so the PDF is complete before
        // pdftotext reads it.
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        // Multiplying before dividing keeps the 427 to 312 proportion in whole numbers: a width of
        // 4270 gives a height of 3120, where 312 / 427 first would give 0.
        paintAboutPicture(painter, QRect(0, 0, pdf.width(), pdf.width() * 312 / 427), office);
    }
    const QString text = outputOf(u"pdftotext"_s, {path, u"-"_s});
    EXPECT_TRUE(text.contains(u"Korvex Pendrel"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(office ? u"Office Edition"_s : u"Home Edition"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Quillon Software"_s)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, SmallWindows, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

TEST_F(SmallWindows, RemindersNeedAReminderKindSwitchedOn)
{
    startIn(false);
    QStringList opened;
    setLoadReportHook([&](const QString& code, int slot) { opened << code + QString::number(slot); });
    // Queued before the click, because the message asks for its answer while the click is still
    // running.
    scriptedPrompts().answer(vbOK);
    main->mnu_Reminders_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"No Reminders Defined"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"You don't have any reminders set to display.  Click on the Tools Menu and select "
              "Options to turn on reminders"_s);
    EXPECT_TRUE(opened.isEmpty());

    SetNOption(161, 1);
    main->mnu_Reminders_Click();
    EXPECT_EQ(opened, QStringList{u"R9"_s});
}

TEST_F(SmallWindows, HelpCommandsOpenTheirTopics)
{
    startIn(false);
    main->mnuGettingStarted_Click();
    main->mnuFAQ_Click();
    main->mnuQuickStartGuide_Click();
    EXPECT_EQ(helpTopics, (QList<int>{2070, 2085, 2080}));
}

TEST_F(SmallWindows, ListByWarningStoresItsTickOnEitherAnswer)
{
    startIn(false);
    // Key 0 calls the Yes handler, 1 the No handler, and other values are sent as real key
    // presses. The ticks alternate, so each row after the first must overwrite the opposite value
    // left by the row before.
    const struct { bool tick; int key; const char* tag; } answers[] = {
        {true, 0, "yes"}, {false, 0, "yes"}, {true, 1, "no"}, {false, 1, "no"},
        {true, Qt::Key_Return, "no"}, {false, Qt::Key_Escape, "no"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(std::string(a.tag) + (a.tick ? " ticked" : " clear") + " " + std::to_string(a.key));
        auto* warning = Forms::create<frmNoListby>();
        warning->show();
        warning->CheckDontAsk->setChecked(a.tick);
        if (a.key == 0)
            warning->CommandYes_Click();
        else if (a.key == 1)
            warning->CommandNo_Click();
        else
            QTest::keyClick(warning, Qt::Key(a.key));
        EXPECT_EQ(warning->Tag, QString::fromLatin1(a.tag));
        // The default of -5 is neither 0 nor 1, so an option that was never stored fails for both
        // ticks.
        EXPECT_EQ(GetNOption(51, -5), a.tick ? 1 : 0);
        EXPECT_FALSE(warning->isVisible());
        // An answer only hides the warning, which keeps its Tag readable afterwards; the test
        // therefore unloads it before the next row creates another.
        EXPECT_TRUE(warning->isFormLoaded());
        Forms::unload(warning);
    }
}

TEST(DebugWindow, LogBoxFillsTheWindow)
{
    message(u"first entry"_s);
    frmDebug* debug = frmDebug::instance();
    debug->show();
    for (QSize size : {QSize(300, 200), QSize(640, 480), QSize(200, 120)}) {
        debug->resize(size);
        // Lets the pending resize and layout events run before the sizes are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(debug->TextDebug->size(), debug->centralWidget()->size());
        EXPECT_EQ(debug->centralWidget(), debug->TextDebug);
        // A menu bar takes its height from the box: a window 120 high with a bar of 20 leaves 100,
        // and without a bar all 120.
        EXPECT_EQ(debug->TextDebug->height(), debug->height() - (debug->menuWidget() ? debug->menuWidget()->height() : 0));
    }
    EXPECT_TRUE(debug->TextDebug->toPlainText().contains(u"first entry"_s));
}

} // namespace
} // namespace pendrel::test
