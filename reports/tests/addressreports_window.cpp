// The address report window: Close and Esc, resizing, its buttons, printing
// through the print dialog, the printer set-up and what it shows.

#include "reports/tests/addressreportfixture.h"

#include "data/opening/mainopenoptions.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/forms/forms.h"
#include "platform/printer/pdfprinter.h"
#include "platform/report/crviewer.h"
#include "platform/report/reportrenderer.h"
#include "platform/runtime/twips.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/reportwindows.h"
#include "reports/tests/reportbuttonrow.h"
#include "tests/support/outcomes.h"
#include "tests/support/scriptedprompts.h"

#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace pendrel::test {
namespace {

using namespace Qt::StringLiterals;

// Opens the address report window over a book of one selected household, so each test starts with
// a report already built. The tests drive the window through its buttons and public methods, and
// read the results from the recording main window, the scripted prompts and the report designs.
class AddressReportWindow : public OfficeReport
{
protected:
    void SetUp() override
    {
        OfficeReport::SetUp();
        addRoof(1, {{u"sortName"_s, text("Baker")}, {u"RoofName"_s, text("Baker")}});
        // The household goes into the main database, but its selection goes into the options
        // database. The report needs both rows before RefreshOEReport runs.
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (1)"_s);
        window = Forms::create<frmAddressRpt>();
        CurrentActivity = u"A"_s;
        window->RefreshOEReport();
    }
    void TearDown() override
    {
        // The callbacks a test installs may capture its local variables by reference. Replacing
        // them with empty ones keeps a later test from calling into a stack frame that is gone.
        setReportPreferencesDialog({});
        setReportSelectionDialog({});
        OfficeReport::TearDown();
    }

    frmAddressRpt* window = nullptr;
};

TEST_F(AddressReportWindow, CloseAndEscHideTheWindowAndReturnToTheAddressBook)
{
    // Both ways of closing run on the same window, which works because closing hides it and leaves
    // it loaded. The log and both globals are set back on each pass, so Esc cannot pass on what
    // Close left behind.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Close");
        mainWindow.calls.clear();
        CurrentActivity = u"A"_s;
        ReturnToAddressBook = false;
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the expectations can follow without
            // running the event loop.
            QApplication::sendEvent(window, &press);
        } else {
            window->cmdClose->click();
        }
        EXPECT_EQ(CurrentActivity, u" "_s);
        EXPECT_TRUE(ReturnToAddressBook);
        // The whole log is compared, so an extra call or the reverse order fails too.
        EXPECT_EQ(mainWindow.calls, (QStringList{u"HideForms"_s, u"SetMenuOptions Select"_s}));
        EXPECT_EQ(Forms::find(u"frmAddressRpt"_s), window) << "hidden, not unloaded";
    }
}

TEST_F(AddressReportWindow, ReportHelpShownWhileLoaded)
{
    EXPECT_TRUE(mainWindow.calls.contains(u"setMenuItemVisible mnuReportHelp 1"_s));
    // SetUp has already logged the call that shows the menu item. Clearing the log leaves just
    // what the unload adds, and the exact comparison below depends on that.
    mainWindow.calls.clear();
    Forms::unload(window);
    EXPECT_EQ(mainWindow.calls, QStringList{u"setMenuItemVisible mnuReportHelp 0"_s});
}

// The viewer fills the client area where the buttons fit over the free
// stretch of its tool bar, and starts below them where the window is too
// narrow for that: down to the window's smallest size nothing of the tool
// bar is covered, and the buttons keep their places.
TEST_F(AddressReportWindow, ViewerFillsTheClientAreaAndButtonsNeverCoverItsToolbar)
{
    window->show();
    // The sizes below need a window in its normal state, since a maximised one would not simply
    // take them.
    window->setWindowState(Qt::WindowNoState);
    const QList<QPushButton*> buttons{window->cmdPreferences, window->cmdSelect, window->cmdClose};
    const QRect close = window->cmdClose->geometry();
    struct Size
    {
        QSize size;
        bool fills;
    };
    // The last row must stay last: Qt raises 1 by 1 to the window's minimum size, and the check
    // after the loop compares the size that is left with that minimum.
    const Size sizes[] = {{{900, 600}, true}, {{640, 480}, false}, {{1200, 300}, true}, {{1, 1}, false}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.size.width());
        window->resize(s.size);
        QApplication::processEvents();
        const QSize client = window->centralWidget()->size();
        // The buttons start 45 twips down, which is 3 pixels at 15 twips to the pixel, and are 25
        // pixels high. They end at 28, and the viewer starts 3 pixels lower, at 31.
        const int top = s.fills ? 0 : 31;
        EXPECT_EQ(window->CRViewer1->geometry(), QRect(0, top, client.width(), client.height() - top));
        EXPECT_EQ(coveredByButtonRow(window->CRViewer1, buttons), QStringList());
        EXPECT_EQ(window->cmdClose->geometry(), close);
    }
    EXPECT_EQ(window->size(), window->minimumSize());
}

TEST_F(AddressReportWindow, ButtonsKeepTheirPlacesAndTakeTheScreensHeight)
{
    // The height is 25 pixels on either scale: 25 * 15 = 375 twips and 25 * 12 = 300 twips.
    EXPECT_EQ(frmAddressRpt::buttonHeightTwips(15), 375);
    EXPECT_EQ(frmAddressRpt::buttonHeightTwips(12), 300);
    const struct
    {
        QPushButton* button;
        int left;
    } buttons[] = {{window->cmdPreferences, 5520}, {window->cmdSelect, 6720}, {window->cmdClose, 7920}};
    // The left edges are 1200 twips apart and the buttons 1080 wide, so 120 twips stay free
    // between neighbours: Preferences ends at 5520 + 1080 = 6600 and Select starts at 6720.
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->x(), twipsToPixels(b.left));
        EXPECT_EQ(b.button->y(), twipsToPixels(45));
        EXPECT_EQ(b.button->width(), twipsToPixels(1080));
        EXPECT_EQ(b.button->height(), 25);
    }
    EXPECT_EQ(window->cmdSelect->toolTip(), u"Select From Database"_s);
}

TEST_F(AddressReportWindow, PreferencesAndSelectRebuildOnlyOnOk)
{
    int asked = 0;
    QString answer = u"Cancel"_s;
    // The callback changes the option even when it answers Cancel. The phone field staying
    // suppressed after the first click therefore shows that the answer, not the option's value,
    // decides whether the report is rebuilt.
    setReportPreferencesDialog([&] {
        ++asked;
        SetNOption(10, 1);
        return answer;
    });
    window->cmdPreferences->click();
    EXPECT_TRUE(window->Report->object(u"fldPhone"_s).Suppress()) << "not rebuilt";
    answer = u"OK"_s;
    window->cmdPreferences->click();
    EXPECT_FALSE(window->Report->object(u"fldPhone"_s).Suppress());
    EXPECT_EQ(asked, 2);

    int rebuilt = 0;
    // The flag must be clear when the selection dialog opens, and the callback then sets it as a
    // cancelling dialog would. It is not cleared here again, so the OK further down must work in
    // spite of it.
    setReportSelectionDialog([&] {
        EXPECT_FALSE(DialogCancelled);
        DialogCancelled = true;
        return u"Cancel"_s;
    });
    mainWindow.calls.clear();
    window->cmdSelect->click();
    // Without the trailing 0 the prefix matches both switching the toolbar off and on, so a
    // cancelled selection must touch it in neither way. After OK only the switching off is
    // counted, which happens once for a rebuild.
    rebuilt = int(mainWindow.callsStartingWith(u"setToolbarEnabled"_s).size());
    EXPECT_EQ(rebuilt, 0);
    setReportSelectionDialog([&] { return u"OK"_s; });
    window->cmdSelect->click();
    EXPECT_EQ(mainWindow.callsStartingWith(u"setToolbarEnabled 0"_s).size(), 1);
}

TEST_F(AddressReportWindow, PrintReportThroughThePrintDialog)
{
    auto pdf = std::make_shared<PdfPrinter>();
    installPrinters({pdf, device});
    const QString path = mFolder.filePath(u"printed.pdf"_s);
    // An empty answer stands for a cancelled print dialog. Printing must then leave no file, which
    // also shows that the file found later comes from the second call.
    scriptedPrompts().answerPrint(std::nullopt);
    window->PrintReport();
    EXPECT_FALSE(QFile::exists(path));
    PrintChoice choice;
    choice.printerName = pdf->deviceName();
    choice.outputFile = path;
    // The answer is queued before PrintReport, because the dialog is asked for inside that call.
    scriptedPrompts().answerPrint(choice);
    window->PrintReport();
    ASSERT_TRUE(QFile::exists(path));
    // The text is read back with the external pdftotext tool, which must be installed. The dash
    // sends its output to standard output.
    EXPECT_TRUE(outputOf(u"pdftotext"_s, {path, u"-"_s}).contains(u"Baker"_s));
}

TEST_F(AddressReportWindow, PrinterSetupRefusesPaperAbove41AndChangesNothingElse)
{
    PrinterSetupChoice choice;
    choice.printerName = device->deviceName();
    // 42 is the first size refused; the next test has 41 accepted, so the two together pin the
    // limit.
    choice.paperSize = 42;
    choice.orientation = 2;
    scriptedPrompts().answerSetup(choice);
    // The second answer is for the message box that the refused size raises while PrinterSetup is
    // still running.
    scriptedPrompts().answer(vbOK);
    window->PrinterSetup();
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(scriptedPrompts().asked.back().text, u"The paper size selected is not a valid format."_s);
    EXPECT_EQ(scriptedPrompts().asked.back().title, u"Size Error"_s);
    EXPECT_EQ(window->Report->PaperSize(), 42) << "the dialog's choice stays on the design shown";
    // The design on show has taken the choice from the dialog, so it is left out. The others must
    // hold neither the size nor the printer name.
    for (const QString& name : addressDesignNames()) {
        if (name == window->Report->name())
            continue;
        const report::ReportDesign& other = designInstance(name);
        EXPECT_NE(other.PaperSize(), 42) << name.toStdString();
        EXPECT_TRUE(other.PrinterName().isEmpty()) << name.toStdString();
    }
    // The dialog asked for orientation 2, so a printer still at 1 shows that the refusal came
    // before the choice reached it.
    EXPECT_EQ(printer().Orientation(), 1);
}

TEST_F(AddressReportWindow, PrinterSetupCarriesTheChoiceToTheLetterDesignsOfItsOrientation)
{
    struct Row
    {
        int orientation;
        int source;        // tells this row's choice from the one before
        QString changed;   // the letter designs that take the choice
        QString unchanged;
    };
    // The second pass starts from the state the first one left, with the report on an OE design,
    // so it also covers the switch to the lOE designs.
    for (const Row& row : {Row{1, 4, u"OE"_s, u"lOE"_s}, Row{2, 5, u"lOE"_s, u"OE"_s}}) {
        SCOPED_TRACE(row.orientation);
        // This is the design on show when the dialog opens, and the dialog's choice lands on it
        // whatever its orientation. On the second pass it is OEAddress1Col, one of the designs
        // expected to stay unchanged, so the loop below leaves it out of that check.
        const report::ReportDesign* before = window->Report;
        PrinterSetupChoice choice;
        choice.printerName = device->deviceName();
        choice.paperSize = 41;
        choice.orientation = row.orientation;
        choice.paperSource = row.source;
        choice.duplex = 2;
        scriptedPrompts().answerSetup(choice);
        window->PrinterSetup();
        EXPECT_EQ(printer().Orientation(), row.orientation);
        for (int columns = 1; columns <= 3; ++columns) {
            const report::ReportDesign& got = designInstance(row.changed + u"Address%1Col"_s.arg(columns));
            EXPECT_EQ(got.PaperSize(), 41);
            EXPECT_EQ(got.PaperOrientation(), row.orientation);
            EXPECT_EQ(got.PaperSource(), row.source);
            EXPECT_EQ(got.PrinterDuplex(), 2);
            EXPECT_EQ(got.PrinterName(), device->deviceName());
            const report::ReportDesign& kept = designInstance(row.unchanged + u"Address%1Col"_s.arg(columns));
            if (&kept != before) {
                EXPECT_NE(kept.PaperSource(), row.source) << kept.name().toStdString();
            }
        }
        for (const QString& a4 : {u"A4Address1Col"_s, u"lA4Address2Col"_s})
            EXPECT_NE(designInstance(a4).PaperSource(), row.source);
        EXPECT_EQ(window->Report->name(), row.changed + u"Address1Col"_s) << "rebuilt on the new orientation";
        EXPECT_TRUE(mainWindow.toolbarEnabled);
        EXPECT_FALSE(mainWindow.busy);
    }
}

TEST_F(AddressReportWindow, OkInReportSelectionWhileTheReportPagesRebuildsWithoutALockBox)
{
    // The book in a shared folder, as the Office edition opens it there
    // (rollback journal): a read under way keeps any write from committing.
    const QString path = MainDatabase.path();
    // The path is read before the close, and the same file is then opened again with the
    // application's own options.
    MainDatabase.close();
    MainDatabase = dao::Database(path, mainDatabaseOpenOptions());
    constexpr int kBook = 3000;
    {
        // One transaction covers the 2999 inserts, so they are committed together and not one by
        // one.
        dao::TransactionGuard transaction(MainDatabase);
        for (int key = 2; key <= kBook; ++key) {
            // Five digits with leading zeros make text order the same as number order, which the
            // sorted check at the end relies on.
            const QString name = u"Household %1"_s.arg(key, 5, 10, QChar(u'0'));
            MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values (?, ?, ?)"_s,
                                 {key, name, name});
        }
        transaction.commit();
    }
    {
        dao::TransactionGuard transaction(OptionsDatabase);
        for (int key = 2; key <= kBook; ++key)
            OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s, {key});
        transaction.commit();
    }
    window->RefreshOEReport();
    // This is the premise of the test: had the paging already ended, the rebuild would meet no
    // read under way and the rest would prove nothing. The book must stay large enough for that.
    ASSERT_TRUE(window->CRViewer1->IsBusy()) << "the report must still be paging";

    // Meanwhile households without a title or names came in: the rebuild
    // has names to write while the first report still pages.
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values (?, ?, ?)"_s,
                         {kBook + 1, u"Zeta"_s, u"Zeta"_s});
    const qint64 nulls = MainDatabase.openRecordset(
        u"select count(*) as n from Roof where Title is null or LastName is null"_s,
        dao::RecordsetType::Snapshot).field(u"n"_s).toLongLong();
    // Without empty names the rebuild would have nothing to write, and the lock could not show
    // itself.
    ASSERT_GT(nulls, 0);

    setReportSelectionDialog([] { return u"OK"_s; });
    window->cmdSelect->click();
    // A rebuild that goes through asks nothing, so any recorded prompt is reported as a failure
    // with its text.
    for (const auto& asked : scriptedPrompts().asked)
        ADD_FAILURE() << "a box: " << asked.text.toStdString();
    EXPECT_EQ(MainDatabase.openRecordset(
                  u"select count(*) as n from Roof where Title is null or FirstName is null"
                  " or MiddleName is null or LastName is null"_s,
                  dao::RecordsetType::Snapshot).field(u"n"_s).toLongLong(),
              0);

    // The rebuilt report pages to its end with every selected household,
    // each once and in order.
    while (window->CRViewer1->IsBusy())
        QApplication::processEvents();
    // The renderer is fetched after the paging has ended, so its page count is final and belongs
    // to the rebuilt report.
    const report::ReportRenderer* renderer = window->CRViewer1->renderer();
    ASSERT_NE(renderer, nullptr);
    QStringList printed;
    for (int page = 0; page < renderer->pageCount(); ++page)
        for (const report::PageOp& op : renderer->pageOps(page))
            if (op.kind == report::PageOp::Text && op.text.startsWith(u"Household "_s))
                printed.append(op.text);
    // Households 2 to 3000 make 2999 lines. Baker has another name, and Zeta was added without
    // being selected, so neither is counted.
    ASSERT_EQ(printed.size(), kBook - 1);
    EXPECT_EQ(printed.front(), u"Household 00002"_s);
    EXPECT_TRUE(std::is_sorted(printed.begin(), printed.end()));
    // removeDuplicates changes the list and returns how many entries it took out, so it comes
    // after the checks on size and order.
    EXPECT_EQ(printed.removeDuplicates(), 0);
}

TEST_F(AddressReportWindow, ScreenshotShowsTheButtonsOverTheReport)
{
    window->resize(900, 600);
    window->show();
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grabbed image is measured in device pixels and the window in logical ones, so the two
    // differ by the pixel ratio on a scaled screen.
    EXPECT_EQ(shot.size(), window->size() * window->devicePixelRatio());
    shot.save(mFolder.filePath(u"frmAddressRpt.png"_s));
    // Not one flat colour: the viewer's page and the buttons are drawn.
    QSet<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a drawn window from a blank one,
    // and reads about one pixel in 49.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    EXPECT_EQ(window->windowTitle(), u"Address Report"_s);
}

} // namespace
} // namespace pendrel::test
