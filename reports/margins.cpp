/*
 * Converts report margins between inches and the thousandths kept in the number options.
 */
#include "reports/margins.h"

#include "foundation/errors/steps.h"
#include "foundation/options/options.h"
#include "platform/runtime/numbers.h"

namespace pendrel {

double GetMargin(int OptionNumber)
{
    double result = 0;
    runProcedure(u"GetMargin", u"MISC", [&](Steps& step) {
        step(10, [&] {
            double stored = GetNOption(OptionNumber, -1);
            // A missing option arrives as the default -1 and so takes the negative path: 1000 /
            // 1000 gives 1 inch.
            if (stored < 0)
                stored = 1000;
            result = std::min(stored / 1000, 3.0);
        });
    });
    return result;
}

void SetMargin(int OptionNumber, const double& inches)
{
    runProcedure(u"SetMargin", u"MISC", [&](Steps& step) {
        step(10, [&] { SetNOption(OptionNumber, CLng(inches * 1000)); });
    });
}

} // namespace pendrel
