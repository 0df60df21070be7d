#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace pendrel {

// The index of one edition's help: which page answers each context number,
// which page is the contents, and the topics listed beside the pages.
//
// The index is a small text file, one entry a line ("#" starts a comment):
//
//   title = Pendrel Help          the help window's caption
//   contents = pnd/contents.html  the page shown for a topic the help lacks
//   2550 = pnd/import.html        context number = page
//
// Pages are named relative to the index file's folder. The contents list
// holds every page once, in the order of its first line, under the title of
// the page's <title> element (its file name when it has none).
class HelpIndex
{
public:
    struct Topic
    {
        QString title;
        QString page;  // absolute path
    };

    // Reads the index file; an index that cannot be read is empty (isValid
    // false).
    static HelpIndex load(const QString& indexPath);

    bool isValid() const { return mValid; }

    // The help window's caption; "Help" when the index names none.
    QString title() const { return mTitle; }

    // The page of a context number; the contents page for a number the
    // index does not hold.
    QString pageFor(int contextId) const;

    // True when the index maps the number to a page of its own.
    bool contains(int contextId) const { return mPages.contains(contextId); }

    QString contentsPage() const { return mContents; }

    // Context number -> absolute page path, as listed.
    const QMap<int, QString>& pages() const { return mPages; }

    // The pages for the contents list, in index order.
    const QList<Topic>& topics() const { return mTopics; }

private:
    bool mValid = false;
    QString mTitle;
    QString mContents;
    QMap<int, QString> mPages;
    QList<Topic> mTopics;
};

// The text of a page's <title> element, or "" when it has none or cannot be
// read.
QString helpPageTitle(const QString& pagePath);

} // namespace pendrel
