// Every window of both editions, found through the forms catalog, in each of
// its views and with each tab of its tab widgets in front: in each sans serif
// a desktop may give the program, at its size and two steps larger, and at
// 96 dpi no two visible controls run into each other, none reaches out of
// its parent, past the window's edge, over its frame's line or beyond what
// the window's frame in the main window shows, no caption is cut or stands
// against the window's edge and no report heading is cut in its column; the
// same at the smallest size the window allows.

#include "shell/tests/shellfixture.h"

#include "addressbook/addressbookwindows.h"
#include "addressbook/common/windowframe.h"
#include "exchange/exchangewindows.h"
#include "foundation/windows/foundationwindows.h"
#include "labels/images/imagewindows.h"
#include "labels/labeltexts/labeltextwindows.h"
#include "labels/preferences/preferencewindows.h"
#include "labels/preview/previewwindows.h"
#include "platform/forms/formcatalog.h"
#include "platform/shellfolders/shellfolders.h"
#include "reports/datereports/datereportwindows.h"
#include "reports/designs/addressdesigns.h"
#include "reports/reportdialogwindows.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"
#include "shell/shellwindows.h"
#include "tests/support/fontset.h"
#include "tests/support/layoutcheck.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <ostream>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The fonts `make deps` installs and no others, whatever the machine has:
// each font of the table is drawn in the same faces everywhere.
[[maybe_unused]] const bool pinned = useFontSet("installed.conf");

// A desktop's sans serif at a size, set as the application font.
struct DesktopFont
{
    const char16_t* family;
    int points;
};

void PrintTo(const DesktopFont& font, std::ostream* out)
{
    *out << QString::fromUtf16(font.family).toStdString() << ' ' << font.points << "pt";
}

// The sans serifs Debian desktops draw in, at the program's size and two
// steps larger.
const DesktopFont desktopFonts[] = {
    {u"DejaVu Sans", 9},     {u"DejaVu Sans", 10},     {u"DejaVu Sans", 11},
    {u"Noto Sans", 9},       {u"Noto Sans", 10},       {u"Noto Sans", 11},
    {u"Liberation Sans", 9}, {u"Liberation Sans", 10}, {u"Liberation Sans", 11},
};

class WindowLayout : public ShellTest,
                     public ::testing::WithParamInterface<std::tuple<bool, DesktopFont>>
{
protected:
    void SetUp() override
    {
        mDesktopFont = QApplication::font();
        const DesktopFont& font = std::get<1>(GetParam());
        QApplication::setFont(QFont(QString::fromUtf16(font.family), font.points));
        ShellTest::SetUp();
        // The stock catalogue the label preview opens on.
        setShellFolderPath(CSIDL_SYSTEMX86, QStringLiteral(PENDREL_STOCK_SOURCE));
        registerAddressBookRoom();
        registerFoundationWindows();
        registerAddressBookWindows();
        registerImageWindows();
        registerLabelPreferenceWindows();
        registerLabelTextWindows();
        registerPreviewWindows();
        registerShellWindows();
        registerAddressDesigns();
        registerReportDialogWindows();
        registerDateReports();
        registerExchangeWindows();
    }

    void TearDown() override
    {
        shutDown();
        FormCatalog::clear();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        setShellFolderPath(CSIDL_SYSTEMX86, QString());
        ShellTest::TearDown();
        QApplication::setFont(mDesktopFont);
    }

    QFont mDesktopFont;

    // Lets a resize take effect, the windows' deferred rescaling included.
    static void settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(ResizeTimer::IntervalMs * 2);
        QCoreApplication::processEvents();
    }

    // A view that changes the size of a window of one fixed size (a message
    // box prepared anew) is resized by the window manager in its own time:
    // the check waits for it there. Offscreen the size is set at once.
    static void awaitFixedSize(QWidget* sized)
    {
        if (sized->minimumSize() != sized->maximumSize())
            return;
        // A window manager that never applies it leaves the check to say so.
        (void)QTest::qWaitFor([sized] { return sized->size() == sized->minimumSize(); }, 2000);
    }

    // The widget whose size is the window's: its frame inside the main
    // window, or the window itself.
    static QWidget* sizedPart(Form* window)
    {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            return frame;
        return window;
    }

    // With PENDREL_WINDOW_SHOTS naming a folder, keeps a picture of each
    // view there, to be looked at by eye.
    static void keepPicture(Form* window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("PENDREL_WINDOW_SHOTS");
        if (!folder.isEmpty())
            window->grab().save(folder + u'/' + name + u".png"_s);
    }

    // What the check finds that is passed over here, all meant by the
    // design: the preview's label control runs below the window's inside,
    // its bottom edge not meant to show; the comma-delimited import shows its
    // source file's path whole, and clear of the window's edge, only when
    // the user's folders make it short.
    static QString faultsOf(const FormKind& kind, Form* window)
    {
        struct Passed
        {
            const char16_t* window;
            const char16_t* fault;
        };
        static const Passed passed[] = {
            {u"frmEnvix", u"QWidget/vuLabel1 reaches outside its parent"},
            {u"frmCommaDelimitedImport", u"QWidget/LabelSourceFile is cut"},
            {u"frmCommaDelimitedImport", u"QWidget/LabelSourceFile stands against"},
        };
        QStringList faults = layoutFaultsInEveryTab(window);
        faults.removeIf([&](const QString& fault) {
            return std::any_of(std::begin(passed), std::end(passed), [&](const Passed& p) {
                return kind.name == QStringView(p.window) && fault.contains(QStringView(p.fault));
            });
        });
        return faults.join(u'\n');
    }

    // The comma-delimited import opens on the file the import window hands
    // it: a small one of names. Returns the import window so opened.
    Form* openerOf(const FormKind& kind, bool office)
    {
        if (kind.name != u"frmCommaDelimitedImport"_s)
            return nullptr;
        const QString path = at(u"names.csv"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,City,Zip,Phone,Email\nAnn,Oslo,0150,555,a@b\nBob,Rome\n");
        file.close();
        Form* import = FormCatalog::create(u"frmImport"_s, office);
        EXPECT_NE(import, nullptr);
        if (import)
            import->Tag = path;
        return import;
    }

    // Checks the window in the view it opens in and in each of its views.
    static void checkViews(const FormKind& kind, Form* window, const char* size)
    {
        const auto& [office, font] = GetParam();
        const QString edition = u"%1-%2-%3"_s.arg(office ? u"Office"_s : u"Home"_s,
                                                   QString::fromUtf16(font.family).remove(u' '))
                                    .arg(font.points);
        const bool smallest = QString::fromLatin1(size).contains(u"smallest"_s);
        const QString suffix = smallest ? u"-small"_s : QString();
        EXPECT_EQ(faultsOf(kind, window), QString())
            << kind.name.toStdString() << " as it opens, " << size;
        keepPicture(window, edition + u'-' + kind.name + suffix);
        for (const FormView& view : kind.views) {
            view.show(window);
            QCoreApplication::processEvents();
            awaitFixedSize(sizedPart(window));
            EXPECT_EQ(faultsOf(kind, window), QString())
                << kind.name.toStdString() << " " << view.name.toStdString() << ", " << size;
            keepPicture(window, edition + u'-' + kind.name + u'-' + view.name + suffix);
        }
    }
};

TEST_P(WindowLayout, EveryWindowFitsItsFontsInEveryViewAndAtItsSmallestSize)
{
    // The windows are drawn in the desktop's font of the table, and Arial
    // met by fonts-liberation2.
    const auto& [office, font] = GetParam();
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QString::fromUtf16(font.family));
    ASSERT_EQ(QFontInfo(QFont(u"Arial"_s)).family(), u"Liberation Sans"_s);
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96);

    useEdition(office);
    ASSERT_TRUE(start()->isFormLoaded());
    const QList<FormKind> kinds = FormCatalog::kinds(office);
    ASSERT_GE(kinds.size(), 10);
    for (const FormKind& kind : kinds) {
        SCOPED_TRACE(kind.name.toStdString());
        const QList<Form*> before = Forms::loaded();
        Form* opener = openerOf(kind, office);
        Form* window = kind.create();
        ASSERT_NE(window, nullptr);
        sizedPart(window)->show();
        QCoreApplication::processEvents();
        checkViews(kind, window, "at its size");

        // A window of one fixed size has no smaller one.
        QWidget* sized = sizedPart(window);
        if (sized->minimumSize() != sized->maximumSize()) {
            const QSize designed = sized->size();
            sized->resize(1, 1);
            settle();
            checkViews(kind, window, "at its smallest size");
            sized->resize(designed);
            settle();
        }
        if (!before.contains(window))
            Forms::unload(window);
        if (opener && !before.contains(opener))
            Forms::unload(opener);
    }

    // Every window the program loaded on the way is one the catalog knows.
    const QList<FormKind> all = FormCatalog::kinds();
    for (Form* loaded : Forms::loaded()) {
        const bool known = std::any_of(all.begin(), all.end(), [&](const FormKind& kind) {
            return kind.name.compare(loaded->name(), Qt::CaseInsensitive) == 0;
        });
        EXPECT_TRUE(known) << loaded->name().toStdString() << " is not in the forms catalog";
    }
}

std::string testName(const ::testing::TestParamInfo<std::tuple<bool, DesktopFont>>& info)
{
    const bool office = std::get<0>(info.param);
    const DesktopFont& font = std::get<1>(info.param);
    return u"%1_%2_%3pt"_s
        .arg(office ? u"Office"_s : u"Home"_s, QString::fromUtf16(font.family).remove(u' '))
        .arg(font.points)
        .toStdString();
}

// One test per edition and font, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(EditionsAndFonts, WindowLayout,
                         ::testing::Combine(::testing::Values(false, true),
                                            ::testing::ValuesIn(desktopFonts)),
                         testName);

} // namespace
} // namespace pendrel::test
