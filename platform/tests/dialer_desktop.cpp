// The desktop's dialler: numbers go out as "tel:" links to the desktop's
// phone handler, and the user hears about a missing handler.

#include "platform/desktop/desktop.h"
#include "platform/dialer/dialer.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;
using test::scriptedPrompts;

class DesktopDialerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setUrlOpener([this](const QUrl& url) {
            handed.append(url);
            return handlerAnswers;
        });
    }
    // The opener captures this fixture, so it must not outlive it.
    void TearDown() override { setUrlOpener({}); }

    QList<QUrl> handed;
    bool handlerAnswers = true;
};

TEST_F(DesktopDialerTest, DialsTheNumberAsATelLinkEncodedAsTyped)
{
    const struct {
        QString number;
        // A raw # would start a URL fragment and cut the number short, so 555#12*3 must travel as
        // 555%2312*3, with the star left alone.
        QString link;
    } cases[] = {
        {u"555-1234"_s, u"tel:555-1234"_s},
        {u"+1 (555) 123 4567"_s, u"tel:+1%20(555)%20123%204567"_s},
        {u"1-800-FLOWERS"_s, u"tel:1-800-FLOWERS"_s},
        {u"555#12*3"_s, u"tel:555%2312*3"_s},
        {u"555&x=1"_s, u"tel:555%26x%3D1"_s},
    };
    DesktopDialer dialer([] { return u"Phone"_s; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        handed.clear();
        dialer.dial(0, c.number, u"......."_s);
        ASSERT_EQ(handed.size(), 1);
        EXPECT_EQ(handed.first().scheme(), u"tel"_s);
        EXPECT_EQ(handed.first().toString(QUrl::FullyEncoded), c.link);
        // path() decodes by default, so the number comes back exactly as typed, which shows that
        // the encoding loses nothing.
        EXPECT_EQ(handed.first().path(), c.number);
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(DesktopDialerTest, NoHandlerGivesAClearMessage)
{
    // The opener now reports failure, as a desktop without a phone handler would.
    handlerAnswers = false;
    DesktopDialer dialer([] { return QString(); });
    // The answer is queued first, because dial asks its prompt before it returns.
    scriptedPrompts().answer(vbOK);
    dialer.dial(0, u"555"_s, u"......."_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text, NoDialerMessage);
    EXPECT_EQ(scriptedPrompts().asked[0].style, vbOKOnly | vbExclamation);

    // Properties and Dial Using say the same when no handler is registered.
    scriptedPrompts().answer(vbOK);
    scriptedPrompts().answer(vbOK);
    dialer.properties(nullptr);
    dialer.dialUsing(nullptr);
    // The list of prompts keeps growing: one from dial and one from each of the two calls above
    // make three.
    ASSERT_EQ(scriptedPrompts().asked.size(), 3);
    EXPECT_EQ(scriptedPrompts().asked[1].text, NoDialerMessage);
    EXPECT_EQ(scriptedPrompts().asked[2].text, NoDialerMessage);
}

TEST_F(DesktopDialerTest, PropertiesAndDialUsingNameTheHandler)
{
    DesktopDialer dialer([] { return u"Softphone Deluxe"_s; });
    scriptedPrompts().answer(vbOK);
    scriptedPrompts().answer(vbOK);
    dialer.properties(nullptr);
    dialer.dialUsing(nullptr);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    for (const auto& asked : scriptedPrompts().asked) {
        EXPECT_TRUE(asked.text.contains(u"Softphone Deluxe"_s)) << asked.text.toStdString();
        EXPECT_EQ(asked.style, vbOKOnly | vbInformation);
    }
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Dialing Properties"_s);
    EXPECT_EQ(scriptedPrompts().asked[1].title, u"Dial Using"_s);
    // Both commands only inform, so no link may have gone out.
    EXPECT_TRUE(handed.isEmpty());
}

} // namespace
} // namespace pendrel
