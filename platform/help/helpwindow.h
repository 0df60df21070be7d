#pragma once

#include "platform/help/helpindex.h"

#include <QString>
#include <QUrl>
#include <QWidget>

class QListWidget;
class QTextBrowser;

namespace pendrel {

// The help window: the contents of the edition's help on the left, the page
// of the topic on the right. Links between pages are followed inside the
// window; links to the web and to mail open on the desktop.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    HelpWindow();

    // Reads the help's index and shows the page of the context number: the
    // contents page for a number the help does not hold, a notice when the
    // help cannot be read.
    void showTopic(const QString& indexPath, int contextId);

    // The context number last asked for, and the help it was asked of.
    int currentContext() const { return mContext; }
    QString indexPath() const { return mIndexPath; }

    // The page on show, as a local path; "" when none is.
    QString currentPage() const { return mPage; }
    QUrl source() const;

    QListWidget* contentsList() const { return mContents; }
    QTextBrowser* browser() const { return mBrowser; }

private:
    void fillContents();
    void contentsClicked();
    void pageChanged(const QUrl& url);

    HelpIndex mIndex;
    QString mIndexPath;
    int mContext = 0;
    QString mPage;
    QListWidget* mContents;
    QTextBrowser* mBrowser;
};

} // namespace pendrel
