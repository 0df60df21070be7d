#pragma once

#include "platform/printer/printerdevice.h"

namespace pendrel {

// The user's printer forms: paper sizes added to a printer by name, kept for
// later runs in a file of the user's data folder, since print queues keep no
// form list of their own. Forms are numbered from 256 on, one number for each
// across all printers, and join the printer's paper list after its own.

enum class FormOutcome {
    Added,         // the form is there (also when it already was, same size)
    AccessDenied,  // the form list cannot be written
    NameTaken,     // the printer has a form of that name with another size
    Failed,        // no name, or a size that is none
};

// Adds a form of that size (thousandths of a millimetre, width then length)
// to the printer's list.
FormOutcome addPrinterForm(const QString& deviceName, const QString& formName,
                           QSize thousandthsMm);

// The printer's forms, in the order they were added.
QList<PrinterPaper> printerForms(const QString& deviceName);

// The file that keeps them.
QString printerFormsFile();

// The first form number.
constexpr int FirstFormNumber = 256;

} // namespace pendrel
