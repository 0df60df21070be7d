// The help index (context number -> page) and the help window that shows a
// topic's page beside the contents of the help.

#include "platform/help/helpindex.h"
#include "platform/help/helpviewer.h"
#include "platform/help/helpwindow.h"
#include "platform/forms/windowowner.h"

#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace pendrel;

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray pageText(const char* title, const char* body)
{
    return QByteArray("<html><head><title>") + title + "</title></head><body><p>" + body
           + "</p></body></html>";
}

// A small help: an index with comments, a bad line, two numbers on one page
// and a page named in other letter case, and three pages in a folder below.
class HelpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        index = dir.filePath(QStringLiteral("help/testhelp.idx"));
        writeFile(index, "# test help\n"
                         "title = Test Help\n"
                         "contents = t/contents.html\n"
                         "\n"
                         "2550 = t/import.html\n"
                         "  2555= t/import.html  \n"
                         "not a line\n"
                         "abc = t/nothing.html\n"
                         "2540 = T/Export.HTML\n");
        writeFile(page("contents"), pageText("Contents &amp; Index", "All topics."));
        writeFile(page("import"), pageText("Importing", "Bring listings in."));
        writeFile(page("export"), "<html><body><p>No title here.</p></body></html>");
    }
    void TearDown() override { closeHelpWindow(); }

    QString page(const char* name) const
    {
        return QDir::cleanPath(dir.filePath(QStringLiteral("help/t/%1.html").arg(QLatin1String(name))));
    }

    QTemporaryDir dir;
    QString index;
};

TEST_F(HelpFixture, IndexMapsNumbersAndFallsBackToContents)
{
    const HelpIndex help = HelpIndex::load(index);
    ASSERT_TRUE(help.isValid());
    EXPECT_EQ(help.title(), QStringLiteral("Test Help"));
    EXPECT_EQ(help.contentsPage(), page("contents"));

    const struct { int context; const char* page; } cases[] = {
        {2550, "import"}, {2555, "import"}, {2540, "export"},
        {0, "contents"}, {2551, "contents"}, {-1, "contents"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(help.pageFor(c.context), page(c.page)) << c.context;
    EXPECT_EQ(help.pages().size(), 3);

    // Each page once, in index order, under its title or its file name.
    ASSERT_EQ(help.topics().size(), 3);
    EXPECT_EQ(help.topics().at(0).title, QStringLiteral("Contents & Index"));
    EXPECT_EQ(help.topics().at(1).title, QStringLiteral("Importing"));
    EXPECT_EQ(help.topics().at(1).page, page("import"));
    EXPECT_EQ(help.topics().at(2).title, QStringLiteral("export"));
}

TEST_F(HelpFixture, MissingIndexIsEmpty)
{
    const HelpIndex help = HelpIndex::load(dir.filePath(QStringLiteral("help/none.idx")));
    EXPECT_FALSE(help.isValid());
    EXPECT_TRUE(help.pageFor(2550).isEmpty());
    EXPECT_TRUE(help.topics().isEmpty());
}

TEST_F(HelpFixture, WindowShowsTheTopicsPageOffscreen)
{
    showHelpTopic(index, 2555, nullptr);
    HelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test Help"));
    EXPECT_EQ(window->currentContext(), 2555);
    EXPECT_EQ(window->currentPage(), page("import"));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Bring listings in.")));

    // The contents list names every page and marks the one on show.
    QListWidget* contents = window->contentsList();
    ASSERT_EQ(contents->count(), 3);
    ASSERT_NE(contents->currentItem(), nullptr);
    EXPECT_EQ(contents->currentItem()->text(), QStringLiteral("Importing"));

    // A topic the help lacks shows the contents page in the same window.
    showHelpTopic(index, 4711, nullptr);
    EXPECT_EQ(helpWindow(), window);
    EXPECT_EQ(window->currentContext(), 4711);
    EXPECT_EQ(window->currentPage(), page("contents"));
    EXPECT_EQ(contents->currentItem()->text(), QStringLiteral("Contents & Index"));
}

TEST_F(HelpFixture, ContentsEntryOpensItsPage)
{
    showHelpTopic(index, 2550, nullptr);
    HelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    QListWidget* contents = window->contentsList();
    QListWidgetItem* exportEntry = contents->item(2);
    contents->setCurrentItem(exportEntry);
    emit contents->itemClicked(exportEntry);
    EXPECT_EQ(window->currentPage(), page("export"));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("No title here.")));
}

TEST_F(HelpFixture, MissingHelpSaysSoInTheWindow)
{
    showHelpTopic(index, 2550, nullptr);
    const QString missing = dir.filePath(QStringLiteral("help/gone.idx"));
    showHelpTopic(missing, 2550, nullptr);
    HelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->source().isEmpty());
    EXPECT_EQ(window->currentContext(), 2550);
    EXPECT_TRUE(window->currentPage().isEmpty());
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Help is not available")));
    EXPECT_EQ(window->contentsList()->count(), 0);

    // The help back in place, the same page shows again.
    showHelpTopic(index, 2550, nullptr);
    EXPECT_EQ(window->currentPage(), page("import"));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Bring listings in.")));

    // A page named by the index but missing on disk is reported the same way.
    QFile::remove(page("export"));
    showHelpTopic(index, 2540, nullptr);
    EXPECT_TRUE(window->currentPage().isEmpty());
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Help is not available")));
}

TEST_F(HelpFixture, OneWindowFollowsItsOwner)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    showHelpTopic(index, 2550, owner.get());
    HelpWindow* window = helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(helpWindowOwner(), owner.get());
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), owner->windowHandle());

    // Disabling the owner leaves the help usable.
    owner->setEnabled(false);
    EXPECT_TRUE(window->isEnabled());
    owner->setEnabled(true);

    // Opened again without an owner, the same window stands on its own.
    showHelpTopic(index, 2540, nullptr);
    EXPECT_EQ(helpWindow(), window);
    EXPECT_EQ(helpWindowOwner(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), nullptr);
    EXPECT_TRUE(window->isVisible());

    // Owned again, it closes with its owner.
    showHelpTopic(index, 2550, owner.get());
    owner.reset();
    EXPECT_EQ(helpWindow(), nullptr);
}

// A window that comes while the help has the focus, put above the window
// with the focus as the program puts its dialogs, goes above the window the
// help stays above instead, modal or not: the help stays above a modal one in
// turn, and no window ends up above itself (which froze the program).
TEST_F(HelpFixture, AWindowThatComesWhileTheHelpHasTheFocusGoesBeneathIt)
{
    QWidget owner;
    owner.show();
    showHelpTopic(index, 2550, &owner);
    HelpWindow* help = helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == help->windowHandle(); }, 10000));
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        QWidget dialog(nullptr, Qt::Dialog);
        if (modal)
            dialog.setWindowModality(Qt::ApplicationModal);
        keepAboveOwner(&dialog);
        dialog.show();
        EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_EQ(help->windowHandle()->transientParent(),
                  modal ? dialog.windowHandle() : owner.windowHandle());
        dialog.hide();
        EXPECT_EQ(help->windowHandle()->transientParent(), owner.windowHandle());
        help->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == help->windowHandle(); }, 10000));
    }
}

} // namespace
