/*
 * Answers lookups by name through pointers the context does not own; a null pointer or an unknown
 * name gives an empty text or a null value, not an error.
 */
#include "platform/report/rendercontext.h"

#include "platform/report/reportdesign.h"

#include <QLocale>

namespace pendrel::report {

QString RenderContext::field(const QString& column) const
{
    if (!row || !columns)
        return QString();
    const auto at = columns->constFind(column.toLower());
    // A row may hold fewer values than there are columns; the missing ones read as empty.
    if (at == columns->constEnd() || *at >= row->size())
        return QString();
    return row->at(*at);
}

QVariant RenderContext::parameter(const QString& name) const
{
    if (!design)
        return QVariant();
    if (const ParameterField* field = design->ParameterFields().find(name))
        return field->CurrentValue();
    return QVariant();
}

QVariant RenderContext::global(const QString& name) const
{
    return globals ? globals->value(name.toLower()) : QVariant();
}

QString RenderContext::pageNofM() const
{
    if (pageCount > 0)
        return QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pageCount);
    // The larger number keeps the total from falling below the page: page 3 with 2 laid out gives
    // "Page 3 of 3+".
    return QStringLiteral("Page %1 of %2+").arg(pageNumber).arg(qMax(pageNumber, pagesSoFar));
}

QString RenderContext::printDateText() const
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Without this check "yyyy", which holds "yy" twice, would grow to eight letters.
    if (!format.contains(u"yyyy"))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(printDate, format);
}

} // namespace pendrel::report
