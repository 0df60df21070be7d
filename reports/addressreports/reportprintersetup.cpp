#include "reports/addressreports/reportprintersetup.h"

#include "foundation/windows/mainwindowservices.h"
#include "platform/forms/forms.h"
#include "platform/printer/goneprinter.h"
#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"
#include "platform/report/reportdesign.h"
#include "reports/designs/addressdesigns.h"
#include "reports/designs/designinstances.h"

using namespace Qt::StringLiterals;

namespace pendrel {

bool carryPrinterSetup(report::ReportDesign& Report)
{
    Report.PrinterSetup(0);
    if (Report.PaperSize() > kLargestPaperCode) {
        MsgBox(u"The paper size selected is not a valid format."_s, vbOKOnly, u"Size Error"_s);
        return false;
    }
    mainwindow::setBusyPointer(true);
    DoEvents();
    const int source = Report.PaperSource();
    const int size = Report.PaperSize();
    const int orientation = Report.PaperOrientation();
    const int duplex = Report.PrinterDuplex();
    if (Report.PaperOrientation() == 0)
        Report.setPaperOrientation(1);
    // The dialog may have been left (OK or not) on a current printer that
    // went away meanwhile: it is told of once and the printer in its place
    // is the one turned.
    printerToOffer();
    printer().setOrientation(Report.PaperOrientation());
    const int turned = printer().Orientation() == 1 ? 1 : 2;
    for (int columns = 1; columns <= 3; ++columns) {
        report::ReportDesign& target = designInstance(addressDesignName(1, turned, columns));
        target.SelectPrinter(Report.DriverName(), Report.PrinterName(), Report.PortName());
        target.setPaperSource(source);
        target.setPaperSize(size);
        target.setPaperOrientation(orientation);
        target.setPrinterDuplex(duplex);
    }
    return true;
}

} // namespace pendrel
