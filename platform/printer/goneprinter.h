#pragma once

#include "platform/printer/printerdevice.h"

#include <QString>

#include <memory>

namespace pendrel {

// What the user is told when a printer a dialog would offer went away (a
// queue deleted, or a network queue out of reach), and its box's title.
QString printerGoneText(const QString& deviceName);
inline const QString PrinterGoneTitle = QStringLiteral("Printer Not Available");

// The printer a print or set-up dialog is about to offer, made sure to be
// there: `device` (the current printer when null) while it is, else the
// printer in its place, after the user was told once. Finding that printer or
// the current one gone, the collection is found again (refreshPrinters), so
// that the dialogs list only the printers that are. nullptr when no printer is
// left at all.
std::shared_ptr<PrinterDevice> printerToOffer(std::shared_ptr<PrinterDevice> device = nullptr);

} // namespace pendrel
