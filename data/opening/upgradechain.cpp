/*
 * Picks where a stored version enters the ordered list of upgrade steps and runs from there until
 * a step answers false. Thresholds and steps are matched by index, so both arrays must change
 * together.
 */
#include "data/opening/upgradechain.h"

#include "data/upgrade/upgradesteps.h"

namespace pendrel {

namespace {

// The versions below which each step is needed, as single-precision values.
constexpr std::array<float, kUpgradeStepCount> kThresholds = {
    1.01f, 1.2f, 2.0f, 3.0f, 3.1f, 3.3f, 4.1f, 5.0f,
};

} // namespace

const UpgradeSteps& programUpgradeSteps()
{
    static const UpgradeSteps steps = {
        ConvertDatabase,   ConvertDatabase12, ConvertDatabase20, ConvertDatabase30,
        ConvertDatabase31, ConvertDatabase40, ConvertDatabase41, ConvertDatabase50,
    };
    return steps;
}

int firstUpgradeStep(float storedVersion)
{
    // The first threshold above the version wins: 3.0 passes the first four and stops at 3.1,
    // index 4, ConvertDatabase31.
    for (int i = 0; i < kUpgradeStepCount; ++i)
        if (storedVersion < kThresholds[i])
            return i;
    return kUpgradeStepCount;
}

void UpgradeChain(float storedVersion, const UpgradeSteps& steps)
{
    for (int i = firstUpgradeStep(storedVersion); i < kUpgradeStepCount; ++i)
        if (!steps[i]())
            return;
}

} // namespace pendrel
