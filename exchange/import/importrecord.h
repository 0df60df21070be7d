#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace pendrel {

// One listing that an import source hands to the record importer: the
// household's key in the source (the own-database source finds its
// individuals by it; after a call that wrote a row, the key of the row
// written), its address types and one text per Roof column it fills. An
// empty type list leaves the types of a replaced household as they are.
// The two dates are texts in any form a typed date may take.
struct ImportRecord
{
    int32_t RoofNumber = 0;
    QList<int32_t> RoofTypes;
    QString sortName;
    QString RoofName;
    QString Address1;
    QString Address2;
    QString City;
    QString State;
    QString Zip;
    QString Country;
    QString Phone;
    QString Cell;
    QString Fax;
    QString Email;
    QString Anniversary;
    QString Notes;
    QString Company;
    QString Title;
    QString JobTitle;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    QString Address3;
    QString Office;
    QString Pager;
    QString OtherPhone;
    QString Email2;
    QString Website;
    QString Birthdate;
    QString Custom1;
    QString Custom2;
    QString Custom3;
    QString Custom4;
    QString Custom5;
};

// The outcome of one import run.
struct ImportCounts
{
    int32_t Imported = 0;          // listings written: new, added duplicates and replaced
    int32_t DuplicatesAdded = 0;
    int32_t Skipped = 0;
    int32_t Replaced = 0;
};

// The run's duplicate policy and its end, as the importer leaves it in
// Status from one call to the next.
namespace importstatus {
inline const QString SkipAll = QStringLiteral("SkipAllDuplicates");
inline const QString ReplaceAll = QStringLiteral("ReplaceAllDuplicates");
inline const QString AddAll = QStringLiteral("AddAllDuplicates");
inline const QString Cancel = QStringLiteral("Cancel");
} // namespace importstatus

} // namespace pendrel
