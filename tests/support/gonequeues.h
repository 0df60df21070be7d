#pragma once

// Two print queues of a scheduler of the test's own, found as the program
// finds the system's printers at start-up, for the tests of a queue that
// goes away while a window is open.

#include "platform/printer/printer.h"
#include "tests/support/privatescheduler.h"
#include "tests/support/scriptedprompts.h"

#include <QString>
#include <QStringList>

namespace pendrel::test {

inline const QString FrontQueue = QStringLiteral("FrontDesk");
inline const QString BackQueue = QStringLiteral("BackOffice");
inline const QString PdfPrinterName = QStringLiteral("Print to PDF");

// The box that tells of a gone queue, as boxesShown() lists it.
inline QString printerGoneBox(const QString& queue)
{
    return QStringLiteral("Printer Not Available: The printer '%1' is no longer available. "
                          "Choose another printer.")
        .arg(queue);
}

// The message boxes shown so far, each as its title and text.
inline QStringList boxesShown()
{
    QStringList shown;
    for (const auto& asked : scriptedPrompts().asked)
        if (asked.kind == ScriptedPrompts::Asked::Kind::Box)
            shown << asked.title + QStringLiteral(": ") + asked.text;
    return shown;
}

class GoneQueues
{
public:
    // Both queues there, the front one the default, and the collection
    // found again with it current; false (failure() says why) when not.
    bool restore()
    {
        for (const QString& name : {FrontQueue, BackQueue})
            if (!scheduler.addQueue(name, QStringLiteral("laserjet.ppd")))
                return false;
        if (!scheduler.admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), FrontQueue}))
            return false;
        resetPrinters();
        Printers();
        return true;
    }

    bool remove(const QString& queue)
    {
        return scheduler.admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    }

    const QString& failure() const { return scheduler.failure(); }

    PrivateScheduler scheduler;
};

} // namespace pendrel::test
