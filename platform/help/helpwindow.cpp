/*
 * Shows help pages beside a contents list and keeps the two in step. A request reads the index,
 * refills the list and points the browser at a page; a click in the list points the browser too.
 * Either way pageChanged records the page on show and moves the list's selection to it, so the
 * browser's source, not the click, decides what counts as current.
 */
#include "platform/help/helpwindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>

namespace pendrel {

namespace {
constexpr int PageRole = Qt::UserRole;
}

HelpWindow::HelpWindow()
    : QWidget(nullptr, Qt::Window), mContents(new QListWidget), mBrowser(new QTextBrowser)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Help"));
    mContents->setObjectName(QStringLiteral("lstContents"));
    mBrowser->setObjectName(QStringLiteral("txtPage"));
    mBrowser->setOpenExternalLinks(true);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(mContents);
    splitter->addWidget(mBrowser);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 580});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(820, 600);

    connect(mContents, &QListWidget::itemClicked, this, &HelpWindow::contentsClicked);
    connect(mContents, &QListWidget::itemActivated, this, &HelpWindow::contentsClicked);
    connect(mBrowser, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);
}

void HelpWindow::showTopic(const QString& indexPath, int contextId)
{
    mIndexPath = indexPath;
    mContext = contextId;
    mIndex = HelpIndex::load(indexPath);
    setWindowTitle(mIndex.title());
    fillContents();

    const QString page = mIndex.pageFor(contextId);
    if (!mIndex.isValid() || page.isEmpty() || !QFileInfo(page).isFile()) {
        // Nothing to show: say so in the page area instead of a blank window.
        mPage.clear();
        mBrowser->clearHistory();
        // The path goes in last, so a %1 or %2 inside it is not taken for a place to fill. It is
        // escaped because the notice is HTML.
        mBrowser->setHtml(
            QStringLiteral("<h2>Help is not available</h2><p>The help topic %1 could not be "
                           "shown because the help file <tt>%2</tt> is missing or "
                           "incomplete.</p>")
                .arg(contextId)
                .arg(indexPath.toHtmlEscaped()));
        pageChanged(QUrl());
        return;
    }
    // Setting the source it already has would not read the file again.
    if (mBrowser->source() == QUrl::fromLocalFile(page))
        mBrowser->reload();
    else
        mBrowser->setSource(QUrl::fromLocalFile(page));
    // The refill has dropped the selection, so it is set again here whatever the browser
    // signalled; a second run with the same page changes nothing.
    pageChanged(mBrowser->source());
}

QUrl HelpWindow::source() const
{
    return mPage.isEmpty() ? QUrl() : QUrl::fromLocalFile(mPage);
}

// Lists the help's pages under their titles.
void HelpWindow::fillContents()
{
    const QSignalBlocker blocker(mContents);
    mContents->clear();
    for (const HelpIndex::Topic& topic : mIndex.topics()) {
        auto* item = new QListWidgetItem(topic.title, mContents);
        item->setData(PageRole, topic.page);
    }
}

// Opens the page of the chosen entry of the contents.
void HelpWindow::contentsClicked()
{
    const QListWidgetItem* item = mContents->currentItem();
    if (!item)
        return;
    const QString page = item->data(PageRole).toString();
    // One gesture can arrive as both a click and an activation; the second then finds the page on
    // show and leaves the browser alone.
    if (page != currentPage())
        mBrowser->setSource(QUrl::fromLocalFile(page));
}

// Keeps the contents' selection on the page on show, wherever it came from.
void HelpWindow::pageChanged(const QUrl& url)
{
    // The local path carries no fragment, so a link to /h/a.html#part still selects the entry of
    // /h/a.html.
    const QString page = url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
    mPage = page;
    const QSignalBlocker blocker(mContents);
    for (int row = 0; row < mContents->count(); ++row) {
        QListWidgetItem* item = mContents->item(row);
        if (!page.isEmpty() && item->data(PageRole).toString() == page) {
            mContents->setCurrentItem(item);
            return;
        }
    }
    // A page outside the contents, or the notice, leaves no entry selected.
    mContents->clearSelection();
    mContents->setCurrentItem(nullptr);
}

} // namespace pendrel
