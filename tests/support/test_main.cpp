// The shared main of every test program: a Qt application on the offscreen
// platform, every folder in a fresh sandbox, en_US and UTC pinned, and
// scripted prompts that each test starts with afresh.

#include "platform/errors/programend.h"
#include "platform/forms/application.h"
#include "platform/forms/forms.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Each test starts with no window loaded and no prompt answered.
class FreshStart : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        pendrel::Forms::clear();
        pendrel::setProgramEnding(false);
        pendrel::installPrompts(std::make_unique<pendrel::test::ScriptedPrompts>());
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        auto& scripted = pendrel::test::scriptedPrompts();
        EXPECT_EQ(scripted.pending(), 0) << "answers queued but never asked for";
        pendrel::Forms::clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    tzset();
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_ALL", "en_US.UTF-8");
    pendrel::test::enterSandbox();

    pendrel::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
