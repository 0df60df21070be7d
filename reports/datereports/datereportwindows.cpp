#include "reports/datereports/datereportwindows.h"

#include "labels/labeltexts/labelwindowlinks.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/designs/datereportdesign.h"

namespace pendrel {

void registerDateReports()
{
    registerDateReportDesign();
    setDateReportEnvixCommand([] {
        if (frmBDayRpt* window = frmBDayRpt::loaded())
            window->DoEnvix();
    });
}

} // namespace pendrel
