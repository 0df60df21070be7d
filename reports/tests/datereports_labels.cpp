// Labels and envelopes from the date report: the report's people in report
// order, one month only when a month is chosen, the run's mode and return
// activity, the preview's refill, and the window as drawn.

#include "labels/labeltexts/labelwindowlinks.h"
#include "platform/forms/forms.h"
#include "platform/report/crviewer.h"
#include "reports/datereports/datereportwindows.h"
#include "reports/datereports/frmpagesetup.h"
#include "reports/tests/datereportfixture.h"
#include "reports/tests/reportbuttonrow.h"
#include "tests/support/layoutcheck.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The preview as the date report's run reaches it.
class RecordingPreview : public LabelPreviewLink
{
public:
    RecordingPreview() { setLabelPreviewLink(this); }
    ~RecordingPreview() override { setLabelPreviewLink(nullptr); }

    void loadPreview() override { calls.append(u"load"_s); }
    void setZoom(int16_t) override {}
    void LoadEnvix() override
    {
        calls.append(u"LoadEnvix %1 %2"_s.arg(labelRun().LabelMode).arg(labelRun().labelCount()));
    }

    QStringList calls;
};

class DateReportLabels : public DateReportFixture<OfficeDatabase>
{
protected:
    void SetUp() override
    {
        DateReportFixture::SetUp();
        SetNOption(145, 2);
        SetNOption(313, 1);  // the household's name line on its label
    }
    void TearDown() override
    {
        setDateReportEnvixCommand({});
        DateReportFixture::TearDown();
    }

    RecordingPreview preview;
};

TEST_F(DateReportLabels, IdsFollowTheReportsOrder)
{
    struct Case
    {
        int month;
        QList<int32_t> ids;
    };
    // Eve 5 March, Ann 10 March, Ann 4 July, Eve 28 December, Bob 30 December.
    const Case cases[] = {
        {0, {0, -10, 1, 1, -10, 2}},
        {3, {0, -10, 1}},
        {7, {0, 1}},
        {2, {}},
    };
    frmBDayRpt* window = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        ReportMonth = int16_t(c.month);
        window->cmdLabels_Click();
        EXPECT_EQ(labelRun().LabelSourceIds, c.ids);
        EXPECT_EQ(labelRun().LabelMode, u"Labels"_s);
    }
}

TEST_F(DateReportLabels, ReminderRowsKeepTheMonthChosenForTheReport)
{
    setFixedNow(QDateTime(QDate(2025, 12, 26), QTime(8, 0)));
    SetNOption(160, 1);
    SetNOption(161, 1);
    frmBDayRpt* window = open(u"R"_s);
    // Eve 28 December, Bob 30 December.
    window->cmdEnvelopes_Click();
    EXPECT_EQ(labelRun().LabelSourceIds, (QList<int32_t>{0, -10, 2}));
    ReportMonth = 3;
    window->cmdEnvelopes_Click();
    EXPECT_TRUE(labelRun().LabelSourceIds.isEmpty());
}

TEST_F(DateReportLabels, ButtonsSetTheModeAndTheWayBack)
{
    frmBDayRpt* window = open();
    mainWindow.calls.clear();
    window->cmdEnvelopes_Click();
    EXPECT_EQ(labelRun().LabelMode, u"Envelopes"_s);
    EXPECT_EQ(ReturnActivity, u"B"_s);
    EXPECT_EQ(CurrentActivity, u"B"_s);
    ASSERT_EQ(preview.calls.size(), 2);
    EXPECT_EQ(preview.calls[0], u"load"_s);
    EXPECT_TRUE(preview.calls[1].startsWith(u"LoadEnvix Envelopes "_s));
    EXPECT_GT(labelRun().labelCount(), 0);
    EXPECT_EQ(mainWindow.calls.first(), u"setBusyPointer 1"_s);
    EXPECT_EQ(mainWindow.calls.last(), u"setBusyPointer 0"_s);
    EXPECT_FALSE(mainWindow.calls.contains(u"UnloadForms "_s));

    // The preview's Preferences runs the same people again.
    registerDateReports();
    preview.calls.clear();
    labelRun().LabelSourceIds.clear();
    ASSERT_TRUE(dateReportEnvixCommand());
    dateReportEnvixCommand()();
    EXPECT_EQ(labelRun().LabelSourceIds, (QList<int32_t>{0, -10, 1, 1, -10, 2}));
    EXPECT_EQ(preview.calls.size(), 2);

    // The preview's Close puts the report's code back and finds the report
    // loaded, as it was, behind it.
    CurrentActivity = u"M"_s;
    CurrentActivity = ReturnActivity;
    ReturnActivity.clear();
    EXPECT_EQ(frmBDayRpt::loaded(), window);
    EXPECT_EQ(CurrentActivity, u"B"_s);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DateReportLabels, EscStartsTheEnvelopeRun)
{
    frmBDayRpt* window = open();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(labelRun().LabelMode, u"Envelopes"_s);
    EXPECT_EQ(labelRun().LabelSourceIds.size(), 6);
}

TEST_F(DateReportLabels, EmptyReportOpensAnEmptyPreview)
{
    OptionsDatabase.execute(u"delete from RoofSelections"_s);
    OptionsDatabase.execute(u"delete from PersonSelections"_s);
    frmBDayRpt* window = open();
    window->cmdLabels_Click();
    EXPECT_TRUE(labelRun().LabelSourceIds.isEmpty());
    EXPECT_EQ(preview.calls, (QStringList{u"load"_s, u"LoadEnvix Labels 0"_s}));
    EXPECT_FALSE(mainWindow.busy);
}

TEST_F(DateReportLabels, RunLeftThroughTheErrorHandlerRestoresThePointers)
{
    frmBDayRpt* window = open();
    OptionsDatabase.execute(u"drop table tempDateRptTable"_s);
    scriptedPrompts().answer(u"Copy"_s);
    window->cmdLabels_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].title.contains(u"DoEnvix"_s));
    EXPECT_FALSE(mainWindow.busy);
    EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(preview.calls.isEmpty());
}

// The buttons stand over the free stretch of the viewer's tool bar where
// the window is wide enough, and above the viewer where it is not: at every
// size, down to the window's smallest (and at the un-maximised size the
// window comes back in from the envelope preview), nothing of the tool bar
// is covered.
TEST_F(DateReportLabels, ButtonsNeverCoverTheViewersToolbar)
{
    frmBDayRpt* window = open();
    window->show();
    // As it comes back from the preview: no longer maximised.
    window->setWindowState(Qt::WindowNoState);
    const QList<QPushButton*> buttons{window->CommandPreferences, window->cmdSelect,
                                      window->cmdLabels, window->cmdEnvelopes, window->cmdClose};
    struct Size
    {
        QSize size;
        bool overBar;  // the viewer starts under the buttons' top edge
    };
    const Size sizes[] = {{{1, 1}, false}, {{760, 510}, false}, {{900, 600}, false},
                          {{1400, 800}, true}};
    QList<QRect> places;
    for (QPushButton* button : buttons)
        places << button->geometry();
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.size.width());
        window->resize(s.size);
        QCoreApplication::processEvents();
        if (s.size.width() == 1) {
            EXPECT_EQ(window->size(), window->minimumSize());
        }
        EXPECT_EQ(coveredByButtonRow(window->CRViewer1, buttons), QStringList());
        EXPECT_EQ(layoutFaults(window), QStringList());
        EXPECT_EQ(window->CRViewer1->y(), s.overBar ? 8 : 33);
        EXPECT_EQ(window->CRViewer1->width(), window->centralWidget()->width());
        const QImage shot = window->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), window->size() * window->devicePixelRatio());
        for (QPushButton* button : buttons) {
            EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
            EXPECT_EQ(button->geometry(), places[buttons.indexOf(button)]);
            EXPECT_EQ(button->height(), 25);
            // Stacked above the viewer: the button is what sits at its centre.
            const QPoint centre = button->mapTo(window->centralWidget(), button->rect().center());
            EXPECT_EQ(window->centralWidget()->childAt(centre), button)
                << button->objectName().toStdString();
        }
    }

    auto* setup = Forms::create<frmPageSetup>();
    setup->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(layoutFaults(setup).isEmpty()) << layoutFaults(setup).join(u'\n').toStdString();
}

} // namespace
} // namespace pendrel::test
