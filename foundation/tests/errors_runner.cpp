// The error convention: numbered steps, the report that ErrorProc logs and
// shows, and what each answer makes a procedure do.

#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/errorproc.h"
#include "foundation/errors/steps.h"
#include "foundation/programstate.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/forms/forms.h"
#include "platform/runtime/clock.h"
#include "tests/support/scriptedprompts.h"

#include "tests/support/printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using test::scriptedPrompts;

class ErrorRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShuttingDown = false;
        DebugLog::setText(QString());
        setFixedNow(QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9)));
        setShutDownHook([this] { ++shutDowns; });
    }
    void TearDown() override
    {
        StartupInProgress = false;
        setShutDownHook(nullptr);
        setFixedNow(std::nullopt);
        ShuttingDown = false;
    }

    int shutDowns = 0;
};

// The box that tells of a full disk once the program has started.
QString noRoomAfterTheStart(const QString& folder)
{
    return u"There is not enough room on the disk that holds the folder:\r\n\r\n"_qs + folder
           + u"\r\n\r\nKorvex Pendrel could not finish what you asked, and has kept everything "
             "that was saved before.  Make room on that disk, then try again."_qs;
}

// A procedure of three numbered steps whose second one fails `failures` times.
QStringList runSample(int failures)
{
    QStringList done;
    runProcedure(u"SampleProc", u"SampleModule", [&](Steps& step) {
        step(10, [&] { done.append(QStringLiteral("10")); });
        step(20, [&] {
            if (failures-- > 0)
                raiseError(13);
            done.append(QStringLiteral("20"));
        });
        step(30, [&] { done.append(QStringLiteral("30")); });
    });
    return done;
}

TEST_F(ErrorRunner, ReportAndTitleAreExact)
{
    const QString expected = QStringLiteral(
        "Error 13 has been encountered in SampleProc\r\n"
        "\r\n"
        "Details of this error: \r\n"
        "\r\n"
        "Error: 13\r\n"
        "Desc: Type mismatch\r\n"
        "Location: SampleProc\r\n"
        "Module: SampleModule\r\n"
        "Line Number: 20\r\n"
        "\r\n"
        "Abort will end the program\r\n"
        "Retry will try the function again\r\n"
        "Ignore will skip the problem and try to continue");
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    runSample(1);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& asked = scriptedPrompts().asked.first();
    EXPECT_EQ(asked.text, expected);
    EXPECT_EQ(asked.title, QStringLiteral("Error 13 in SampleProc"));
    EXPECT_EQ(asked.buttons, QStringLiteral("Copy,Abort,Retry,Ignore"));
    EXPECT_EQ(asked.helpContextId, 0);
    EXPECT_FALSE(asked.showAgainIn);

    // The report is one entry of the log: time, ": ", the thirteen lines.
    EXPECT_EQ(DebugLog::text(), QStringLiteral("1:05:09 PM: ") + expected + QStringLiteral("\r\n"));

    EXPECT_EQ(errorReport(-2147217900, u"x"_qs, u"P"_qs, u"M"_qs, -1).section(u'\n', 4, 4),
              QStringLiteral("Error: -2147217900\r"));
}

TEST_F(ErrorRunner, EachAnswerDecidesTheNextStep)
{
    struct Case { const char* caption; QStringList done; int shutDowns; };
    const Case cases[] = {
        {"Retry", {u"10"_qs, u"20"_qs, u"30"_qs}, 0},   // runs the step again, which then succeeds
        {"Ignore", {u"10"_qs, u"30"_qs}, 0},            // goes on with the next step
        {"Abort", {u"10"_qs}, 1},                       // ends through ShutDown and leaves
        {"Copy", {u"10"_qs}, 0},                        // anything else leaves
    };
    for (const Case& c : cases) {
        shutDowns = 0;
        scriptedPrompts().answer(QString::fromUtf8(c.caption));
        EXPECT_EQ(runSample(1), c.done) << c.caption;
        EXPECT_EQ(shutDowns, c.shutDowns) << c.caption;
    }
}

TEST_F(ErrorRunner, RetryBringsTheReportBackEachTime)
{
    for (int i = 0; i < 3; ++i)
        scriptedPrompts().answer(QStringLiteral("Retry"));
    EXPECT_EQ(runSample(3), (QStringList{u"10"_qs, u"20"_qs, u"30"_qs}));
    EXPECT_EQ(scriptedPrompts().asked.size(), 3);
    EXPECT_EQ(DebugLog::text().count(QStringLiteral("Error 13 has been encountered")), 3);
}

TEST_F(ErrorRunner, CaptionsAreMappedExactly)
{
    struct Case { const char* caption; int answer; };
    const Case cases[] = {
        {"Abort", ErrorEnd}, {"Retry", ErrorRetry}, {"Ignore", ErrorContinue},
        {"abort", ErrorLeave}, {"RETRY", ErrorLeave}, {"ignore ", ErrorLeave}, {"", ErrorLeave},
    };
    for (const Case& c : cases) {
        scriptedPrompts().answer(QString::fromUtf8(c.caption));
        EXPECT_EQ(ErrorProc(5, u"d"_qs, u"P"_qs, u"M"_qs, 10), c.answer) << c.caption;
    }
}

TEST_F(ErrorRunner, IgnoreOnAFailingTestEntersItsBranch)
{
    auto run = [](bool fail, bool condition) {
        bool entered = false;
        runProcedure(u"TestProc", u"M", [&](Steps& step) {
            if (step.test(10, [&] {
                    if (fail)
                        raiseError(94);
                    return condition;
                }))
                entered = true;
        });
        return entered;
    };
    EXPECT_TRUE(run(false, true));
    EXPECT_FALSE(run(false, false));
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    EXPECT_TRUE(run(true, false));
    scriptedPrompts().answer(QStringLiteral("Cancel"));
    EXPECT_FALSE(run(true, true));
}

TEST_F(ErrorRunner, LeavingReturnsWhatWasSetAndSparesTheCaller)
{
    // The inner procedure is left on its failure; the outer one goes on.
    auto inner = [] {
        int value = 0;
        runProcedure(u"Inner", u"M", [&](Steps& step) {
            step(10, [&] { value = 7; });
            step(20, [&] { raiseError(9); });
            step(30, [&] { value = 99; });
        });
        return value;
    };
    int got = 0;
    bool outerFinished = false;
    scriptedPrompts().answer(QStringLiteral("Cancel"));
    runProcedure(u"Outer", u"M", [&](Steps& step) {
        step(10, [&] { got = inner(); });
        step(20, [&] { outerFinished = true; });
    });
    EXPECT_EQ(got, 7);
    EXPECT_TRUE(outerFinished);
    EXPECT_EQ(scriptedPrompts().asked.first().title, QStringLiteral("Error 9 in Inner"));
}

// A failure explained in the program's words is one box of its own, met in a
// numbered step or outside any, and leaves only the procedure that met it.
TEST_F(ErrorRunner, ExplainedFailureIsItsOwnBoxAndLeavesOnlyItsProcedure)
{
    const ExplainedError failure(3051, u"Permission Needed"_qs, u"Why, and what to do."_qs);
    for (const bool inAStep : {true, false}) {
        SCOPED_TRACE(inAStep ? "in a step" : "outside any step");
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        QStringList done;
        runProcedure(u"Outer", u"M", [&](Steps& outer) {
            outer(10, [&] {
                runProcedure(u"Inner", u"M", [&](Steps& step) {
                    step(10, [&] { done.append(u"inner 10"_qs); });
                    if (inAStep)
                        step(20, [&] { throw failure; });
                    else
                        throw failure;
                    step(30, [&] { done.append(u"inner 30"_qs); });
                });
            });
            outer(20, [&] { done.append(u"outer 20"_qs); });
        });
        EXPECT_EQ(done, (QStringList{u"inner 10"_qs, u"outer 20"_qs}));
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked.first().title, u"Permission Needed"_qs);
        EXPECT_EQ(scriptedPrompts().asked.first().text, u"Why, and what to do."_qs);
        EXPECT_FALSE(scriptedPrompts().asked.first().isMsgBox2) << "no Abort, Retry or Ignore";
        EXPECT_EQ(scriptedPrompts().asked.first().style, vbExclamation | vbOKOnly);
        EXPECT_EQ(shutDowns, 0);
    }
}

// A full disk met while the program starts is told once, in the program's
// words, and each procedure that met it is left while the start goes on; once
// the program has started it is told as a command's.
TEST_F(ErrorRunner, FullDiskWhileStartingIsToldOnceAndTheStartGoesOn)
{
    const AppError full(3026, u"Not enough space on disk."_qs, u"/data/options.mdb"_qs);
    StartupInProgress = true;
    FullDiskToldAtStartUp = false;
    scriptedPrompts().answer(vbOK);
    QStringList done;
    runProcedure(u"Start"_qs, u"M", [&](Steps& start) {
        for (const int line : {10, 20}) {
            start(line, [&] {
                runProcedure(u"Write", u"M", [&](Steps& step) {
                    step(10, [&] { throw full; });
                    done.append(u"written"_qs);
                });
            });
            done.append(u"start %1"_qs.arg(line));
        }
    });
    StartupInProgress = false;
    EXPECT_EQ(done, (QStringList{u"start 10"_qs, u"start 20"_qs}));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Not Enough Room"_qs);
    EXPECT_EQ(scriptedPrompts().asked.first().text,
              u"There is not enough room on the disk that holds the folder:\r\n\r\n/data\r\n\r\n"
              "Korvex Pendrel shows your records, but it cannot save changes there until there "
              "is room.  Make room on that disk, then start Korvex Pendrel again."_qs);
    EXPECT_EQ(shutDowns, 0);

    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);
    runProcedure(u"Write", u"M", [&](Steps& step) { step(10, [&] { throw full; }); });
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().text, noRoomAfterTheStart(u"/data"_qs));
}

// Once the program has started, a full disk is told once in each of the
// user's commands, naming the folder (or the folder itself, for the
// engine's temporary files), and the procedure that met it is left; what else
// fails in that command (in its callers, in the procedures that follow, in
// the events DoEvents lets through) is left without a word. The next event
// is a command of its own, and so are a click the user gave meanwhile and
// what a window's own event loop delivers; outside any event each outermost
// procedure is one.
TEST_F(ErrorRunner, AFullDiskAfterTheStartIsToldOnceInEachCommand)
{
    const AppError full(3026, u"Not enough space on disk."_qs, u"/data/qlnpnd.mdb"_qs);
    const AppError fullTemporary(3026, u"Not enough space on disk."_qs, QDir::tempPath());
    QStringList done;
    const auto write = [&](const QString& name, const AppError& failure) {
        runProcedure(u"Write", u"M", [&](Steps& step) {
            step(10, [&] { throw failure; });
            done.append(name + u" written"_qs);
        });
        done.append(name + u" left"_qs);
    };
    const auto post = [](std::function<void()> command) {
        QMetaObject::invokeMethod(qApp, std::move(command), Qt::QueuedConnection);
    };
    // Each command runs alone, as the event loop hands it over.
    const auto give = [&](std::function<void()> command) {
        post(std::move(command));
        QCoreApplication::processEvents();
    };
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [&] { write(u"clicked"_qs, full); });
    for (int box = 0; box < 5; ++box)
        scriptedPrompts().answer(vbOK);

    give([&] {
        runProcedure(u"Command"_qs, u"M", [&](Steps& step) {
            step(10, [&] { write(u"first"_qs, full); });
            step(20, [&] {
                post([&] { write(u"let through"_qs, full); });
                DoEvents();
                QTest::mouseClick(&button, Qt::LeftButton);
            });
            step(30, [&] { raiseError(3022, u"No new household number could be taken."_qs); });
            done.append(u"command went on"_qs);
        });
        write(u"next procedure"_qs, full);
    });
    give([&] { write(u"next command"_qs, fullTemporary); });
    give([&] {
        write(u"before the window"_qs, full);
        QEventLoop window;
        post([&] {
            write(u"in the window"_qs, full);
            window.quit();
        });
        window.exec();
        write(u"after the window"_qs, full);
    });

    EXPECT_EQ(done, (QStringList{u"first left"_qs, u"let through left"_qs, u"clicked left"_qs,
                                 u"next procedure left"_qs, u"next command left"_qs,
                                 u"before the window left"_qs, u"in the window left"_qs,
                                 u"after the window left"_qs}));
    QStringList told;
    for (const auto& box : scriptedPrompts().asked) {
        EXPECT_EQ(box.title, u"Not Enough Room"_qs);
        EXPECT_FALSE(box.isMsgBox2) << "no Abort, Retry or Ignore";
        told.append(box.text);
    }
    const QString data = noRoomAfterTheStart(u"/data"_qs);
    EXPECT_EQ(told, (QStringList{data, data, noRoomAfterTheStart(QDir::tempPath()), data, data}));

    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);
    scriptedPrompts().answer(vbOK);
    write(u"called"_qs, full);
    write(u"called again"_qs, full);
    EXPECT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(shutDowns, 0);
}

TEST_F(ErrorRunner, TheLastFailureIsKeptUntilCleared)
{
    QList<int> seen;
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    runProcedure(u"P", u"M", [&](Steps& step) {
        step(10, [&] { raiseError(76); });
        seen.append(step.errorNumber());
        step(20, [] {});
        seen.append(step.errorNumber());   // a later success does not clear it
        step.clearError();
        seen.append(step.errorNumber());
    });
    EXPECT_EQ(seen, (QList<int>{76, 76, 0}));
}

TEST_F(ErrorRunner, ForeignExceptionsAreReportedAsInternalErrors)
{
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    bool after = false;
    runProcedure(u"P", u"M", [&](Steps& step) {
        step(10, [&] { throw std::runtime_error("boom"); });
        step(20, [&] { after = true; });
    });
    EXPECT_TRUE(after);
    EXPECT_EQ(scriptedPrompts().asked.first().title, QStringLiteral("Error 51 in P"));
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(QStringLiteral("Desc: boom")));
}

TEST_F(ErrorRunner, FailureWhileShuttingDownEndsSilently)
{
    ShuttingDown = true;
    EXPECT_THROW(runSample(1), ProgramEnd);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    EXPECT_TRUE(DebugLog::text().isEmpty());
    EXPECT_EQ(shutDowns, 0);
}

TEST_F(ErrorRunner, AbortWithoutAnInstalledEndingEndsTheProgram)
{
    setShutDownHook(nullptr);
    scriptedPrompts().answer(QStringLiteral("Abort"));
    EXPECT_THROW(runSample(1), ProgramEnd);
    EXPECT_TRUE(ShuttingDown);
}

} // namespace
} // namespace pendrel
