#pragma once

#include "platform/report/reportdesign.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace pendrel::report {

// What a design family is built for: the paper (Windows number, 0 the
// printer's), the orientation (0 the printer's, 1 portrait, 2 landscape)
// and the number of columns of its rows.
struct DesignVariant
{
    int paperSize = 0;
    int orientation = 0;
    int columns = 1;
};

// The width between the margins of one of a design's pages (its paper, or
// its share of the sheet), in twips: what a family derives its positions
// from.
double printableWidth(const ReportDesign& design);

// Makes a new design of one name.
using DesignFactory = std::function<std::unique_ptr<ReportDesign>()>;

// The designs of the program by name: each family registers its variants
// under their names when the program starts, and a report creates a fresh
// design by name each time it is built.
class DesignRegistry
{
public:
    static DesignRegistry& instance();

    // Registers (or replaces) a design under a name, any letter case.
    void add(const QString& name, DesignFactory factory);
    // Registers a family variant: the design made by `build` on a design
    // named `name` set to the variant's paper and orientation.
    void add(const QString& name, const DesignVariant& variant,
             std::function<void(ReportDesign&, const DesignVariant&)> build);
    bool contains(const QString& name) const;
    QStringList names() const;
    // A new design of that name; an unknown name raises an error.
    std::unique_ptr<ReportDesign> create(const QString& name) const;

private:
    QList<std::pair<QString, DesignFactory>> mFactories;
};

} // namespace pendrel::report
