// Opening addresses with the desktop's handlers, through an opener that
// records instead of launching.

#include "platform/desktop/desktop.h"
#include "tests/support/printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;

// Puts a table of addresses through openAddress with a recording opener in the desktop's place,
// then compares the outcome and the URL handed over. Each case also sets the opener's answer, so a
// desktop without a handler can be played on any machine. A missing file and an empty address must
// be turned down before the opener is reached.
TEST(DesktopOpen, HandsTheAddressAsAUrlAndReportsTheOutcome)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(u"page.html"_s);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QList<QUrl> handed;
    bool answer = true;
    setUrlOpener([&](const QUrl& url) {
        handed.append(url);
        return answer;
    });
    // Surrounding spaces are dropped and a bare www host gains the http scheme, while the existing
    // page's path becomes a file URL.
    const struct {
        QString address;
        bool handler;
        DesktopOpenResult result;
        QString url;  // empty: nothing handed over
    } cases[] = {
        {u"https://example.com/a?b=1"_s, true, DesktopOpened, u"https://example.com/a?b=1"_s},
        {u"  www.example.com "_s, true, DesktopOpened, u"http://www.example.com"_s},
        {u"mailto:lee@example.com"_s, true, DesktopOpened, u"mailto:lee@example.com"_s},
        {page, true, DesktopOpened, QUrl::fromLocalFile(page).toString()},
        {u"https://example.com"_s, false, DesktopNoHandler, u"https://example.com"_s},
        {dir.filePath(u"missing.html"_s), true, DesktopNotFound, QString()},
        {QString(), true, DesktopNotFound, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        handed.clear();
        // The opener reads this by reference when called, so it must be set before openAddress.
        answer = c.handler;
        EXPECT_EQ(openAddress(c.address), c.result);
        if (c.url.isEmpty()) {
            EXPECT_TRUE(handed.isEmpty());
        } else {
            ASSERT_EQ(handed.size(), 1);
            EXPECT_EQ(handed[0].toString(), c.url);
        }
    }
    // The opener refers to this test's locals, so it is taken out before they end.
    EXPECT_TRUE(setUrlOpener(nullptr));
}

} // namespace
} // namespace pendrel
