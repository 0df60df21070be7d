#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pendrel::report {

class ReportDesign;

// What a binding sees when it is evaluated: the row (none in page sections,
// report headers and footers), the row before it, the design's parameters
// and globals, the page and the print date.
struct RenderContext
{
    const ReportDesign* design = nullptr;
    const QVariantMap* globals = nullptr;
    const QHash<QString, int>* columns = nullptr;  // column name in lower case -> index
    const QStringList* row = nullptr;
    int pageNumber = 0;
    int pageCount = 0;   // 0 while the report is still being paginated
    int pagesSoFar = 0;  // pages laid out so far
    int pageOnSheet = 1; // the page's place on its printed sheet, from 1 (left)
    QDate printDate;

    // A column of the row by name (any letter case); "" with no row or no
    // such column.
    QString field(const QString& column) const;
    // A parameter's current value; null when it has none.
    QVariant parameter(const QString& name) const;
    // A global set by the formula texts; null when none is.
    QVariant global(const QString& name) const;
    // "Page 2 of 5"; "Page 2 of 3+" while the count is not known yet.
    QString pageNofM() const;
    // The print date in the locale's short form with a four-digit year.
    QString printDateText() const;
};

} // namespace pendrel::report
