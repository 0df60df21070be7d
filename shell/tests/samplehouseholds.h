#pragma once

// The households the input tests type among: "Ann Lee<key>" of "<key> Oak
// Street", sorted as "Lee<key>, Ann", written by one statement so that
// 100,000 of them take a moment.

#include "data/datastate.h"

#include <QString>

namespace pendrel::test {

inline void addAnnLees(int firstKey, int count)
{
    MainDatabase.execute(
        QStringLiteral(
            "with recursive n(i) as (select ? union all select i + 1 from n where i < ?) "
            "insert into Roof (RoofNumber, RoofName, SortName, FirstName, LastName, Address1) "
            "select i, 'Ann Lee' || i, 'Lee' || i || ', Ann', 'Ann', 'Lee' || i, "
            "i || ' Oak Street' from n"),
        {dao::Value(firstKey), dao::Value(firstKey + count - 1)});
}

inline qint64 householdCount()
{
    return MainDatabase
        .openRecordset(QStringLiteral("select count(*) as n from Roof"),
                       dao::RecordsetType::Snapshot)
        .field(QStringLiteral("n"))
        .toLongLong();
}

} // namespace pendrel::test
