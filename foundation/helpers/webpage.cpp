/*
 * Hands an address to the desktop and turns both a blank address and an error code from
 * openAddress into a message with just an OK button.
 */
#include "foundation/helpers/webpage.h"

#include "foundation/errors/steps.h"
#include "platform/desktop/desktop.h"
#include "platform/prompts/prompts.h"

namespace pendrel {

void Webpage(const QString& address)
{
    runProcedure(u"Webpage", u"MISC", [&](Steps& step) {
        // Trimming serves this test alone: an address of nothing but blanks counts as empty, while
        // any other is passed on with its blanks as given.
        if (step.test(10, [&] { return address.trimmed().isEmpty(); })) {
            step(20, [] {
                MsgBox(QStringLiteral("An empty URL was encountered in WebPage.  "
                                      "This page cannot be loaded."),
                       vbOKOnly);
            });
            return;
        }
        int result = DesktopOpened;
        step(30, [&] { result = openAddress(address); });
        if (step.test(40, [&] { return result == DesktopOpened; }))
            return;
        step(50, [&] {
            MsgBox(QStringLiteral("Unable to link to ") + address
                       + QStringLiteral(" from WebPage. \r\nError code: ") + QString::number(result)
                       + QStringLiteral("\r\n\r\nYour browser may not be installed correctly."),
                   vbOKOnly);
        });
    });
}

} // namespace pendrel
