// The upgrade chain driver: which step a stored version starts at, every
// later step once each and in order, and a stop after a step left early.

#include "data/opening/upgradechain.h"

#include <QList>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

const char* const kStepNames[kUpgradeStepCount] = {
    "ConvertDatabase",   "ConvertDatabase12", "ConvertDatabase20", "ConvertDatabase30",
    "ConvertDatabase31", "ConvertDatabase40", "ConvertDatabase41", "ConvertDatabase50",
};

// Steps that record their runs; the step at `failing` reports that it was
// left early.
UpgradeSteps recordingSteps(QList<int>& ran, int failing = -1)
{
    UpgradeSteps steps;
    for (int i = 0; i < kUpgradeStepCount; ++i)
        steps[i] = [&ran, i, failing] {
            ran.append(i);
            return i != failing;
        };
    return steps;
}

TEST(UpgradeChain, StartsAtTheFirstStepAboveTheStoredVersion)
{
    // Versions as a Single field hands them over.
    const struct
    {
        float stored;
        int first;   // kUpgradeStepCount: none
    } cases[] = {
        {0.0f, 0},  {1.0f, 0},  {1.0099f, 0}, {1.01f, 1}, {1.1f, 1},  {1.2f, 2},
        {1.99f, 2}, {2.0f, 3},  {3.0f, 4},    {3.1f, 5},  {3.2f, 5},  {3.3f, 6},
        {4.0f, 6},  {4.1f, 7},  {4.5f, 7},    {5.0f, 8},  {5.5f, 8},  {-1.0f, 0},
    };
    for (const auto& c : cases) {
        QList<int> ran;
        UpgradeChain(c.stored, recordingSteps(ran));
        QList<int> expected;
        for (int i = c.first; i < kUpgradeStepCount; ++i)
            expected.append(i);
        EXPECT_EQ(ran, expected) << "stored " << c.stored << " starts at "
                                 << (c.first < kUpgradeStepCount ? kStepNames[c.first] : "none");
        EXPECT_EQ(firstUpgradeStep(c.stored), c.first) << c.stored;
    }
}

TEST(UpgradeChain, ValuesReadBackFromDoublesStillMatchTheirThresholds)
{
    // A version written as a decimal and read back through single precision
    // is never below its own threshold.
    for (double written : {1.01, 1.2, 3.1, 3.3, 4.1, 5.0})
        EXPECT_GT(firstUpgradeStep(float(written)), firstUpgradeStep(float(written) - 0.001f))
            << written;
}

TEST(UpgradeChain, AStepLeftEarlyStopsTheRest)
{
    QList<int> ran;
    UpgradeChain(1.2f, recordingSteps(ran, 4));
    EXPECT_EQ(ran, (QList<int>{2, 3, 4}));
}

} // namespace
