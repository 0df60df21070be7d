#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pendrel {

// The files that "Browse for new Database Location" makes in the folders it
// is pointed at: the copied database and image database, and what the
// database engine and the row locks make beside them. Whatever folder the
// user does not keep in the end gets rid of them again, so that nothing is
// left where the user did not choose to be. A file that was there before is
// never touched, and neither is a copy that another user or program has
// opened meanwhile (a shared folder's first database, which others may find
// and open as soon as it is there).
class LocationCopies
{
public:
    // Notes which of those databases are not in `folder` yet; called before
    // the copies are made there.
    void aboutToCopyInto(const QString& folder);
    // Removes what was made in every noted folder but `kept` (an empty text
    // keeps none) and forgets those folders.
    void removeAllBut(const QString& kept);

private:
    // A database copied into a folder, with the files beside it that were
    // not there before.
    struct Made
    {
        QString folder;
        QString database;
        QStringList besides;
    };
    QList<Made> mMade;
};

} // namespace pendrel
