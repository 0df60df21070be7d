/*
 * Turns an index file into lookup tables in one pass. A line is split at its equals sign, and a
 * page's path is made absolute against the index's folder before it enters the number map and the
 * topics list. Topic titles come from the pages themselves, which are opened while the index
 * loads; lookups afterwards use only the stored tables.
 */
#include "platform/help/helpindex.h"

#include "platform/shellfolders/pathnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace pendrel {

namespace {

// Adds a page to the contents list unless it is listed already.
void addTopic(QList<HelpIndex::Topic>& topics, const QString& page)
{
    // Checked before the title is read, so a page shared by several numbers is listed and opened
    // once.
    for (const HelpIndex::Topic& topic : topics) {
        if (topic.page == page)
            return;
    }
    QString title = helpPageTitle(page);
    if (title.isEmpty())
        title = QFileInfo(page).completeBaseName();
    topics.append({title, page});
}

} // namespace

QString helpPageTitle(const QString& pagePath)
{
    QFile file(pagePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The title stands in the head; the first few kilobytes hold it.
    const QString head = QString::fromUtf8(file.read(8192));
    // The group stops at the first closing tag, and the dot also matches line breaks, so a title
    // may span lines.
    static const QRegularExpression titleElement(
        QStringLiteral("<title[^>]*>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = titleElement.match(head);
    if (!match.hasMatch())
        return QString();
    // Entities such as &amp; become their characters.
    return QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified();
}

HelpIndex HelpIndex::load(const QString& indexPath)
{
    HelpIndex index;
    index.mTitle = QStringLiteral("Help");
    // The help's files are found without regard to letter case.
    QFile file(resolvePathCase(indexPath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return index;
    // Set once the file opens: an index without one usable entry is still valid.
    index.mValid = true;
    const QDir folder = QFileInfo(file.fileName()).absoluteDir();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first equals sign splits, so "7 = a=b.html" names the page "a=b.html".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (value.isEmpty())
            continue;
        if (key.compare(u"title", Qt::CaseInsensitive) == 0) {
            index.mTitle = value;
            continue;
        }
        const QString page = resolvePathCase(QDir::cleanPath(folder.absoluteFilePath(value)));
        if (key.compare(u"contents", Qt::CaseInsensitive) == 0) {
            index.mContents = page;
            addTopic(index.mTopics, page);
            continue;
        }
        bool isNumber = false;
        const int contextId = key.toInt(&isNumber);
        if (!isNumber)
            continue;
        // For a repeated number the last line wins, but the earlier line's page stays among the
        // topics.
        index.mPages.insert(contextId, page);
        addTopic(index.mTopics, page);
    }
    return index;
}

QString HelpIndex::pageFor(int contextId) const
{
    // Empty for an unlisted number when the index names no contents page.
    return mPages.value(contextId, mContents);
}

} // namespace pendrel
