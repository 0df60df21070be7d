#pragma once

// One recording printer with letter paper, installed as the only printer,
// for the reports to lay out on.

#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"

#include <memory>

namespace pendrel::test {

inline void installLetterPrinter()
{
    auto device = std::make_shared<RecordingPrinter>();
    PrinterPaper letter;
    letter.number = 1;
    letter.name = QStringLiteral("Letter");
    letter.tenthsMm = QSize(2159, 2794);
    device->paperList = {letter};
    installPrinters({device});
}

} // namespace pendrel::test
