/*
 * Keeps one replaceable rule and puts failures to it, testing first that one is set, because
 * calling an empty std::function throws.
 */
#include "platform/errors/fulldiskrule.h"

#include <utility>

namespace pendrel {

namespace {

FullDiskRule& installedRule()
{
    static FullDiskRule rule;
    return rule;
}

} // namespace

void setFullDiskRule(FullDiskRule rule)
{
    installedRule() = std::move(rule);
}

bool settledByFullDiskRule(int number, const QString& source, QStringView where)
{
    const FullDiskRule& rule = installedRule();
    return rule && rule(number, source, where);
}

} // namespace pendrel
