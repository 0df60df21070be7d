/*
 * Keeps one process-wide list of window kinds, which add fills and the lookups scan from the
 * front, matching names without regard to case.
 */
#include "platform/forms/formcatalog.h"

namespace pendrel {

namespace {

bool belongsTo(const FormKind& kind, bool officeEdition)
{
    switch (kind.editions) {
    case FormEditions::Both:
        return true;
    case FormEditions::Home:
        return !officeEdition;
    case FormEditions::Office:
        return officeEdition;
    }
    return false;
}

} // namespace

QList<FormKind>& FormCatalog::catalog()
{
    // Built on the first call, so the list exists however early a kind is added.
    static QList<FormKind> kinds;
    return kinds;
}

void FormCatalog::add(FormKind kind)
{
    for (FormKind& known : catalog()) {
        if (known.name.compare(kind.name, Qt::CaseInsensitive) == 0
            && known.editions == kind.editions) {
            // Assigning in place keeps the replaced kind's position in the order.
            known = std::move(kind);
            return;
        }
    }
    catalog().append(std::move(kind));
}

QList<FormKind> FormCatalog::kinds()
{
    return catalog();
}

QList<FormKind> FormCatalog::kinds(bool officeEdition)
{
    QList<FormKind> result;
    for (const FormKind& kind : catalog())
        if (belongsTo(kind, officeEdition))
            result.append(kind);
    return result;
}

Form* FormCatalog::create(const QString& name, bool officeEdition)
{
    // The first match decides: a Both kind added before a Home one of the same name hides it here.
    for (const FormKind& kind : catalog())
        if (belongsTo(kind, officeEdition) && kind.name.compare(name, Qt::CaseInsensitive) == 0)
            return kind.create ? kind.create() : nullptr;
    return nullptr;
}

void FormCatalog::clear()
{
    catalog().clear();
}

} // namespace pendrel
