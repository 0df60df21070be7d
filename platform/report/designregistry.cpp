/*
 * Keeps report designs as named factories and runs one for each design asked for. Names are
 * compared without regard to case, and add replaces an entry of the same name, so a name has one
 * factory. printableWidth reads a design's paper and margins.
 */
#include "platform/report/designregistry.h"

#include "platform/report/reportrenderer.h"

namespace pendrel::report {

double printableWidth(const ReportDesign& design)
{
    const QSizeF upright = paperOfDesign(design).size(QPageSize::Inch) * 1440.0;
    // The paper's size is upright, so landscape takes its height as the width: 11 inches are 15840
    // twips, and two pages per sheet with margins of 720 leave 7920 - 1440 = 6480.
    const bool landscape = design.PaperOrientation() == 2;
    const double sheet = landscape ? upright.height() : upright.width();
    return sheet / design.pagesPerSheet() - design.LeftMargin() - design.RightMargin();
}

DesignRegistry& DesignRegistry::instance()
{
    static DesignRegistry registry;
    return registry;
}

void DesignRegistry::add(const QString& name, DesignFactory factory)
{
    for (auto& entry : mFactories)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(factory);
            return;
        }
    mFactories.append({name, std::move(factory)});
}

void DesignRegistry::add(const QString& name, const DesignVariant& variant,
                         std::function<void(ReportDesign&, const DesignVariant&)> build)
{
    // Captured by value, as the factory runs after this call has returned. The paper is set before
    // build, which may ask for printableWidth.
    add(name, [name, variant, build] {
        auto design = std::make_unique<ReportDesign>(name);
        design->setPaperSize(variant.paperSize);
        design->setPaperOrientation(variant.orientation);
        build(*design, variant);
        return design;
    });
}

bool DesignRegistry::contains(const QString& name) const
{
    for (const auto& entry : mFactories)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList DesignRegistry::names() const
{
    QStringList list;
    for (const auto& entry : mFactories)
        list.append(entry.first);
    return list;
}

std::unique_ptr<ReportDesign> DesignRegistry::create(const QString& name) const
{
    for (const auto& entry : mFactories)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second();
    throw AppError(438, QStringLiteral("There is no report design named \"%1\".").arg(name));
}

} // namespace pendrel::report
