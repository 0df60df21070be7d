#pragma once

#include <QList>
#include <QString>

namespace pendrel {

// The files that "Browse for new Database Location" makes in the folders it
// is pointed at: the copied database and image database, and what the
// database engine and the row locks make beside them. Whatever folder the
// user does not keep in the end gets rid of them again, so that nothing is
// left where the user did not choose to be. A file that was there before is
// never touched.
class LocationCopies
{
public:
    // Notes which of those files are not in `folder` yet; called before the
    // copies are made there.
    void aboutToCopyInto(const QString& folder);
    // Removes what was made in every noted folder but `kept` (an empty text
    // keeps none) and forgets those folders.
    void removeAllBut(const QString& kept);

private:
    struct Made
    {
        QString folder;
        QString path;
    };
    QList<Made> mMade;
};

} // namespace pendrel
