#pragma once

#include <array>
#include <functional>

namespace pendrel {

// The schema-upgrade chain of the main database: the eight steps from
// ConvertDatabase (1.01) to ConvertDatabase50 (5.0), in this order. Each step
// answers true when it completed.
inline constexpr int kUpgradeStepCount = 8;
using UpgradeSteps = std::array<std::function<bool()>, kUpgradeStepCount>;

// The steps as the program runs them (data/upgrade).
const UpgradeSteps& programUpgradeSteps();

// The index of the first step a database of that stored version needs, or
// kUpgradeStepCount when it needs none. The version is compared in single
// precision with the thresholds 1.01, 1.2, 2, 3, 3.1, 3.3, 4.1 and 5, so a
// stored 1.01 or 4.1 is never below its own threshold.
int firstUpgradeStep(float storedVersion);

// Runs, in order, every step from the first one the stored version needs.
// A step that did not complete stops the chain for this run: each later step
// builds on the earlier ones, and the next opening starts again there.
void UpgradeChain(float storedVersion, const UpgradeSteps& steps = programUpgradeSteps());

} // namespace pendrel
