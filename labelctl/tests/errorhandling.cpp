// The library's two ways of reporting: the "Error Handler" box of its trapped
// procedures, and the fixed error the record classes raise to their caller.

#include "labelctl/support/errorhandling.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using pendrel::test::scriptedPrompts;

namespace {

// Runs small procedures through runTrapped with answers queued beforehand, then checks which
// statements ran and which boxes were asked. A failure inside a step is put to the user: Yes goes
// on with the next step, No leaves the procedure, and neither lets the error reach the caller.
// classProperty does the opposite, showing nothing and throwing one fixed AppError. The counts of
// boxes rely on the list of asked prompts being empty when a test starts.
const QString kBox5 = QStringLiteral(
    "An internal error has been encountered.\r\n"
    " Location: PrintSheet\r\n"
    " Error: 5\r\n"
    " Text: Invalid procedure call or argument\r\n"
    "\r\n"
    "Would you like to continue with the current function?");

// A procedure of three statements whose second fails with the given error;
// returns which statements ran.
QString runFailingSecond(TrappedSteps&& steps, int number)
{
    // The failing statement adds no mark, so "13" means the procedure went on after the error and
    // "1" means it was left there.
    QString ran;
    runTrapped(std::move(steps), [&](TrappedSteps& step) {
        // The first argument is the statement's number, which the box shows only for a procedure
        // that reports lines.
        step(10, [&] { ran += u'1'; });
        step(20, [&] { raiseError(number); });
        step(30, [&] { ran += u'3'; });
    });
    return ran;
}

TEST(ErrorHandlerBox, ShowsSixLinesAndGoesOnAfterYes)
{
    scriptedPrompts().answer(vbYes);
    EXPECT_EQ(runFailingSecond(TrappedSteps(u"PrintSheet"), 5), u"13");
    // Stops the test here if no box came up, since the next line reads the first element.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked[0];
    EXPECT_EQ(box.text, kBox5);
    EXPECT_EQ(box.title, u"Error Handler");
    EXPECT_EQ(box.style, vbYesNo);  // Yes and No, no icon
}

TEST(ErrorHandlerBox, NoLeavesAndKeepsTheErrorFromTheCaller)
{
    scriptedPrompts().answer(vbNo);
    // The call returns normally with the first mark only: the third statement was skipped and no
    // exception came out.
    EXPECT_EQ(runFailingSecond(TrappedSteps(u"PrintSheet"), 5), u"1");
}

TEST(ErrorHandlerBox, PassesOverThePrinterErrorAndWhatAProcedureIgnores)
{
    // No answer is queued here, as an ignored error must go on to the next statement without
    // asking. 482 is passed over even when the procedure gives no list of its own.
    EXPECT_EQ(runFailingSecond(TrappedSteps(u"PrintMain"), 482), u"13");
    EXPECT_EQ(runFailingSecond(TrappedSteps(u"PreparePrinter", {482, 380}), 380), u"13");
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    // 380 is asked about where the procedure does not ignore it.
    scriptedPrompts().answer(vbNo);
    EXPECT_EQ(runFailingSecond(TrappedSteps(u"PrintMain"), 380), u"1");
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
}

TEST(ErrorHandlerBox, NamesTheStatementWhereTheProcedureReportsLines)
{
    scriptedPrompts().answer(vbYes);
    // Error 5 is not in the ignored list, so it is still asked about; the line shown is 20, the
    // number given to the failing step.
    runFailingSecond(TrappedSteps(u"PreparePrinter", {482, 380}, TrappedSteps::WithLine), 5);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"An internal error has been encountered.\r\n Location: PreparePrinter\r\n"
              " Error: 5\r\n Text: Invalid procedure call or argument\r\n Line: 20\r\n\r\n"
              "Would you like to continue with the current function?");
}

TEST(ErrorHandlerBox, ForeignExceptionsAndFailuresOutsideStatementsAreAsked)
{
    // Two answers are needed, one for the failure inside the step and one for the error thrown
    // directly in the procedure's body.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbYes);
    bool after = false;
    runTrapped(u"MFRender", [&](TrappedSteps& step) {
        // An exception that is not an AppError has no number of its own; it is reported as error
        // 51 with its what() text.
        step([] { throw std::runtime_error("bad"); });
        throw AppError(7, runtimeErrorText(7));
        after = true;  // nothing to go on with after a failure outside a statement
    });
    // Yes was answered here too, but outside a step there is no next statement to resume at, so
    // the body ends.
    EXPECT_FALSE(after);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u" Error: 51\r\n Text: bad\r\n"));
    EXPECT_TRUE(scriptedPrompts().asked[1].text.contains(u" Error: 7\r\n"));
}

TEST(ErrorHandlerBox, NestedProcedureLeavesOnlyItself)
{
    // The one No belongs to the inner procedure. It returns normally to the outer step, which
    // therefore sees no failure and asks nothing, and the next outer statement adds the "o".
    scriptedPrompts().answer(vbNo);
    QString ran;
    runTrapped(u"PrintSelf", [&](TrappedSteps& outer) {
        outer([&] {
            runTrapped(u"PrintText", [&](TrappedSteps& inner) {
                inner([] { raiseError(5); });
                ran += u'x';
            });
        });
        outer([&] { ran += u'o'; });
    });
    EXPECT_EQ(ran, u"o");
}

TEST(ErrorHandlerBox, TheProgramsEndPassesThrough)
{
    // ProgramEnd is thrown inside a step, where other exceptions become a box. Catching it there
    // would let the procedure carry on after the program was told to end.
    EXPECT_THROW(runTrapped(u"PrintMain", [](TrappedSteps& step) { step([] { throw ProgramEnd(); }); }),
                 ProgramEnd);
}

TEST(ClassError, RaisesTheFixedObjectErrorFromItsLocation)
{
    EXPECT_EQ(GetErrorText(9999), u"An unknown error has occurred!");
    EXPECT_EQ(GetErrorText(-1), u"An unknown error has occurred!");
    try {
        // The original error 13 does not reach the caller: number and text are replaced by the
        // fixed ones, and only the location passed here tells where it happened.
        classProperty("vuSheetCls:SheetMarginTop Property Let",
                      [] { raiseError(13); });
        // Without this the test would pass if classProperty returned normally, as the checks are
        // all in the handler.
        FAIL() << "no error raised";
    } catch (const AppError& error) {
        // This is vbObjectError plus 9999: 0x80040000 + 0x270F = 0x8004270F, which is negative as
        // a signed 32-bit number. The description is the text GetErrorText gives for 9999.
        EXPECT_EQ(error.number(), -2147211505);
        EXPECT_EQ(uint32_t(error.number()), 0x8004270Fu);
        EXPECT_EQ(error.source(), u"vuSheetCls:SheetMarginTop Property Let");
        EXPECT_EQ(error.description(), u"An unknown error has occurred!");
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());  // records show nothing
}

} // namespace
