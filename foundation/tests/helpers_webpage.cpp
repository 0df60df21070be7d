// Web and mail links: what is handed to the desktop, and the two messages.

#include "foundation/helpers/webpage.h"
#include "platform/desktop/desktop.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;
using test::scriptedPrompts;

// Checks what Webpage does with an address: it reaches the desktop's URL opener, or a message box
// tells the user why not. The fixture swaps in an opener that records the URL and returns a preset
// answer, so no browser starts. Message boxes go to the scripted prompts, which tests load with an
// answer before the call and inspect after it.
class Links : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setUrlOpener([this](const QUrl& url) {
            opened.append(url.toString());
            return handlerAnswers;
        });
    }
    // The opener captures this fixture, so it must be removed before the object is destroyed.
    void TearDown() override { setUrlOpener(nullptr); }

    QStringList opened;
    bool handlerAnswers = true;
};

TEST_F(Links, OpensTheAddressWithTheDesktopsHandler)
{
    Webpage(u"https://www.example.com/support"_s);
    Webpage(u"mailto:pat@example.com"_s);
    Webpage(u"www.example.org"_s);
    EXPECT_EQ(opened, (QStringList{u"https://www.example.com/support"_s,
                                   u"mailto:pat@example.com"_s, u"http://www.example.org"_s}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(Links, EmptyAddressShowsItsMessageAndOpensNothing)
{
    // A null string and one of blanks alone count as equally empty.
    for (const QString& address : {QString(), u"   "_s}) {
        // Clearing keeps the size check at one for the second address too.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        Webpage(address);
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        const auto& asked = scriptedPrompts().asked[0];
        EXPECT_FALSE(asked.isMsgBox2);
        EXPECT_EQ(asked.style, vbOKOnly);
        EXPECT_EQ(asked.text, u"An empty URL was encountered in WebPage.  This page cannot be loaded."_s);
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Links, FailedLinkShowsTheErrorCode)
{
    // The second case has a willing handler, so its code cannot come from a refusal by the opener.
    const struct {
        const char* address;
        bool handler;
        int code;
    } cases[] = {
        {"https://www.example.com", false, DesktopNoHandler},
        {"/no/such/folder/page.html", true, DesktopNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        handlerAnswers = c.handler;
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        const QString address = QString::fromLatin1(c.address);
        Webpage(address);
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].style, vbOKOnly);
        EXPECT_EQ(scriptedPrompts().asked[0].text,
                  u"Unable to link to "_s + address + u" from WebPage. \r\nError code: "_s
                      + QString::number(c.code)
                      + u"\r\n\r\nYour browser may not be installed correctly."_s);
    }
}

} // namespace
} // namespace pendrel
