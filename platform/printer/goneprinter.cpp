#include "platform/printer/goneprinter.h"

#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"

namespace pendrel {

QString printerGoneText(const QString& deviceName)
{
    return QStringLiteral("The printer '%1' is no longer available. Choose another printer.")
        .arg(deviceName);
}

std::shared_ptr<PrinterDevice> printerToOffer(std::shared_ptr<PrinterDevice> device)
{
    const std::shared_ptr<PrinterDevice> current = printer().device();
    if (!device)
        device = current;
    if (!device)
        return nullptr;
    const bool gone = !device->isUsable();
    // The current printer is asked apart only when it is another one: the
    // printing that follows may reach it (a report's set-up turns it).
    const bool currentGone = device == current ? gone : current && !current->isUsable();
    if (!gone && !currentGone)
        return device;
    refreshPrinters();
    if (!gone)
        return device;
    MsgBox(printerGoneText(device->deviceName()), vbOKOnly | vbExclamation, PrinterGoneTitle);
    return printer().device();
}

} // namespace pendrel
