/*
 * Keeps one report design per lower-cased name in a map private to this unit, so callers asking
 * for "Phone" and "phone" share one object and its settings.
 */
#include "reports/designs/designinstances.h"

#include "platform/report/designregistry.h"

#include <map>
#include <memory>

namespace pendrel {

namespace {

std::map<QString, std::unique_ptr<report::ReportDesign>>& instances()
{
    static std::map<QString, std::unique_ptr<report::ReportDesign>> kept;
    return kept;
}

} // namespace

report::ReportDesign& designInstance(const QString& name)
{
    auto& kept = instances();
    const QString key = name.toLower();
    auto found = kept.find(key);
    if (found == kept.end())
        found = kept.emplace(key, report::DesignRegistry::instance().create(name)).first;
    return *found->second;
}

bool designInstanceExists(const QString& name)
{
    return instances().count(name.toLower()) > 0;
}

// The map owns the designs, so references handed out earlier dangle after this.
void forgetDesignInstances()
{
    instances().clear();
}

} // namespace pendrel
