/*
 * Connects the date report to the rest of the program through functions it hands over once and
 * that run later, on demand. Both catalogued views, like the installed opener, go through
 * showDateReport, so CurrentActivity is set before the window loads.
 */
#include "reports/datereports/datereportwindows.h"

#include "labels/labeltexts/labelwindowlinks.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"
#include "reports/datereports/buildrptbirthday.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/datereports/frmpagesetup.h"
#include "reports/designs/datereportdesign.h"
#include "reports/reportwindows.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerDateReports()
{
    registerDateReportDesign();
    // Its views are the two reports it shows, as the Reports menu opens them.
    auto report = [](const QString& code) {
        // The code is captured by value because the view's function is called after this lambda
        // has returned.
        return FormView{code == u"B"_s ? u"Birthdays"_s : u"Reminders"_s,
                        [code](Form*) { showDateReport(code); }};
    };
    FormCatalog::add({u"frmBDayRpt"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(frmBDayRpt::instance()); },
                      {report(u"B"_s), report(u"R"_s)}});
    FormCatalog::add({u"frmPageSetup"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(Forms::create<frmPageSetup>()); }, {}});
    setDateReportEnvixCommand([] {
        // Uses loaded() and not instance(), so a label command never loads the report window by
        // itself.
        if (frmBDayRpt* window = frmBDayRpt::loaded())
            window->DoEnvix();
    });
    // Reports > Birthdays and Reminders, and the reminder alert's table.
    setDateReportOpener([](const QString& code) { showDateReport(code); });
    setDateReportBuilder([] { BuildRptBirthday(); });
}

} // namespace pendrel
