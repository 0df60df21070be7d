// The preview over the real label library, printing to PDF: a three-sheet
// label run, an envelope run in landscape, and the window drawn offscreen.

#include "layouteditordriver.h"
#include "previewfixture.h"

#include "labels/labelcontrol/labellibrary.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/frmprint.h"
#include "platform/printer/cupsprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "tests/support/outcomes.h"
#include "tests/support/privatescheduler.h"

#include "foundation/edition/edition.h"
#include "foundation/fonts/fonts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class PreviewLibrary : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        setLabelLibraryPath(QStringLiteral(PENDREL_LABEL_LIBRARY));
        pdf = std::make_shared<PdfPrinter>();
        pdf->setOutputFile(mFolder.filePath(u"labels.pdf"_s));
        installPrinters({pdf});
    }
    void TearDown() override
    {
        PreviewTest::TearDown();
        installPrinters({});
        setLabelLibraryPath(QString());
    }

    frmEnvix* open(int count, const QString& mode)
    {
        setLabels(count);
        labelRun().LabelMode = mode;
        frmEnvix* preview = frmEnvix::instance();
        EXPECT_NE(preview->vuLabel1, nullptr);
        preview->LoadEnvix();
        return preview;
    }

    // Prints every sheet, once or as many copies, as OK on a fresh range
    // dialog does.
    static void printAll(frmEnvix* preview, int copies = 1)
    {
        QTimer::singleShot(0, [copies] {
            auto* dialog = qobject_cast<frmPrint*>(Forms::find(u"frmPrint"_s));
            ASSERT_NE(dialog, nullptr);
            dialog->txtCopies->setText(QString::number(copies));
            dialog->cmdOK->click();
        });
        preview->PrintItNow();
    }

    QString info() const { return outputOf(u"pdfinfo"_s, {pdf->outputFile()}); }

    static QSizeF pageSize(const QString& info)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(info);
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }

    std::shared_ptr<PdfPrinter> pdf;
};

TEST_F(PreviewLibrary, AThreeSheetLabelRunPrintsEverySheet)
{
    SetSOption(1, u"5160 - Address"_s);
    frmEnvix* preview = open(75, u"Labels"_s);
    ASSERT_NE(preview->vuLabel1, nullptr);
    EXPECT_EQ(preview->vuLabel1->NumberOfSheets(), 3);
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 1 of 3");
    printAll(preview);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    const QString pages = info();
    EXPECT_TRUE(pages.contains(QRegularExpression(u"Pages:\\s+3\\b"_s))) << pages.toStdString();
    EXPECT_EQ(pageSize(pages), QSizeF(612, 792));
    const QString text = outputOf(u"pdftotext"_s, {u"-layout"_s, pdf->outputFile(), u"-"_s});
    for (const char* line : {"Name 1", "Street 1", "Name 31", "Name 75", "Street 75"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
}

TEST_F(PreviewLibrary, AnEnvelopeRunPrintsInLandscape)
{
    SetNOption(6, 1);
    SaveMemo(1, u"Korvex Sender\r1 Main St\r"_s);
    frmEnvix* preview = open(2, u"Envelopes"_s);
    ASSERT_NE(preview->vuLabel1, nullptr);
    EXPECT_EQ(preview->vuLabel1->PieceName(), u"Size 10 - Envelope");
    EXPECT_EQ(preview->vuLabel1->NumberOfSheets(), 2);
    printAll(preview);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    const QString pages = info();
    EXPECT_TRUE(pages.contains(QRegularExpression(u"Pages:\\s+2\\b"_s))) << pages.toStdString();
    const QSizeF size = pageSize(pages);
    EXPECT_GT(size.width(), size.height()) << pages.toStdString();
    const QString text = outputOf(u"pdftotext"_s, {pdf->outputFile(), u"-"_s});
    EXPECT_TRUE(text.contains(u"Korvex Sender"));
    EXPECT_TRUE(text.contains(u"Name 2"));
}

// Labels and envelopes on "Print to PDF" with nobody's file set: the run
// goes to the file the user chooses and nowhere else; a file that is there,
// such as the report printed before, is kept unless the user says Yes.
TEST_F(PreviewLibrary, LabelsAndEnvelopesPrintOnlyToTheFileChosen)
{
    SaveMemo(1, u"Korvex Sender\r1 Main St\r"_s);
    const struct
    {
        const char* mode;
        const char* stock;
        int count;
        const char* text;
    } runs[] = {
        {"Labels", "5160 - Address", 40, "Name 40"},
        {"Envelopes", nullptr, 2, "Name 2"},
    };
    for (const auto& run : runs) {
        const QString mode = QString::fromUtf8(run.mode);
        SCOPED_TRACE(run.mode);
        const QTemporaryDir out;
        const QString report = out.filePath(u"Birthday Report.pdf"_s);
        const QByteArray reportBytes = "the report printed before";
        {
            QFile file(report);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reportBytes);
        }
        pdf->setOutputFile(QString());
        pdf->setNextFile(report);     // the report printed before went here,
        pdf->setNextFile(QString());  // and its print is over
        if (run.stock)
            SetSOption(1, QString::fromUtf8(run.stock));
        frmEnvix* preview = open(run.count, mode);
        const QString chosen = out.filePath(mode + u".pdf"_s);

        // The report's file chosen: No keeps it, and Cancel then prints nothing.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answerFile(report);
        scriptedPrompts().answer(vbNo);
        scriptedPrompts().answerFile(std::nullopt);
        printAll(preview);
        ASSERT_EQ(scriptedPrompts().asked.size(), 3);
        // A new name beside the file chosen last.
        EXPECT_EQ(scriptedPrompts().asked[0].file.fileName, chosen);
        EXPECT_EQ(scriptedPrompts().asked[1].title, u"Print to PDF");
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{u"Birthday Report.pdf"_s});
        QFile kept(report);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), reportBytes);
        kept.close();

        // A new file: the run is there, and nothing else changed.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answerFile(chosen);
        printAll(preview);
        EXPECT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_TRUE(outputOf(u"pdftotext"_s, {chosen, u"-"_s}).contains(QString::fromUtf8(run.text)));
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
                  (QStringList{u"Birthday Report.pdf"_s, mode + u".pdf"_s}));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), reportBytes);
        Forms::unload(preview);
        DoEvents();
    }
}

// Runs on a print queue of a scheduler started for the test: each reaches
// it as one job with the paper, tray and orientation chosen; a queue that
// takes no jobs is told once, whatever the copies.
TEST_F(PreviewLibrary, RunsReachAPrintQueueWithTheirPaperAndTrayOrAreToldRefused)
{
    PrivateScheduler scheduler;
    ASSERT_TRUE(scheduler.failure().isEmpty()) << scheduler.failure().toStdString();
    ASSERT_TRUE(scheduler.addQueue(u"LaserJet"_s, u"laserjet.ppd"_s))
        << scheduler.failure().toStdString();
    // Its owner feeds it from the second tray.
    ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-p"_s, u"LaserJet"_s, u"-o"_s,
                                               u"InputSlot-default=Tray2"_s}));
    installPrinters({std::make_shared<CupsPrinter>(u"LaserJet"_s)});
    SaveMemo(1, u"Korvex Sender\r1 Main St\r"_s);
    SetSOption(1, u"5160 - Address"_s);
    const struct
    {
        const char* mode;
        int count;
        std::optional<int> bin;  // else the queue's own
        QString media;
        QString slot;
        std::optional<QString> orientation;
    } runs[] = {
        {"Envelopes", 2, 5, u"Env10"_s, u"Envelope"_s, u"landscape"_s},
        {"Labels", 40, std::nullopt, u"Letter"_s, u"Tray2"_s, std::nullopt},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.mode);
        printer().setPaperBin(run.bin.value_or(printer().device()->defaultBin()));
        frmEnvix* preview = open(run.count, QString::fromUtf8(run.mode));
        const int before = scheduler.jobCount(u"LaserJet"_s);
        printAll(preview);
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
        ASSERT_EQ(scheduler.jobCount(u"LaserJet"_s), before + 1);
        const QHash<QString, QString> job = scheduler.lastJob(u"LaserJet"_s);
        EXPECT_EQ(job.value(u"media"_s), run.media);
        EXPECT_EQ(job.value(u"InputSlot"_s), run.slot);
        EXPECT_EQ(job.contains(u"orientation-requested"_s)
                      ? std::optional(job.value(u"orientation-requested"_s))
                      : std::nullopt,
                  run.orientation);
        Forms::unload(preview);
        DoEvents();
    }

    // The queue takes no more jobs: two copies of a label run, one message.
    ASSERT_TRUE(scheduler.admin(u"cupsreject"_s, {u"LaserJet"_s}));
    const int before = scheduler.jobCount(u"LaserJet"_s);
    frmEnvix* preview = open(40, u"Labels"_s);
    scriptedPrompts().answer(vbOK);
    printAll(preview, 2);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Printer error");
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(
        u"The printer LaserJet did not take the job, so nothing was printed."_s))
        << scriptedPrompts().asked[0].text.toStdString();
    EXPECT_EQ(scheduler.jobCount(u"LaserJet"_s), before);
}

// An envelope run without a single envelope (an empty birthday report's)
// has no page to go to: every page button is off. A later fill with pieces
// gives them back as its first page wants them.
TEST_F(PreviewLibrary, AnEmptyRunHasNoPageToGoTo)
{
    frmEnvix* preview = open(0, u"Envelopes"_s);
    auto pageButtons = [preview] {
        return QList<bool>{preview->CommandFirstPage->isEnabled(),
                           preview->CommandPreviousPage->isEnabled(),
                           preview->CommandNextPage->isEnabled(),
                           preview->CommandLastPage->isEnabled()};
    };
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 0 of 0");
    EXPECT_EQ(pageButtons(), (QList<bool>{false, false, false, false}));

    setLabels(3);
    preview->LoadEnvix();
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 1 of 3");
    EXPECT_EQ(pageButtons(), (QList<bool>{false, false, true, true}));
    preview->CommandLastPage->click();
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 3 of 3");
    EXPECT_EQ(pageButtons(), (QList<bool>{true, true, false, false}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// OK in the layout editor stores the return address and stamp options only
// for the stocks that carry them, from what the editor left shown; a label
// layout leaves the envelopes' options as they were, in either edition and
// whatever the editor shows of the label's own items 2 and 5.
TEST_F(PreviewLibrary, OkInTheLayoutEditorKeepsTheEnvelopeOptionsOnLabelStocks)
{
    const struct
    {
        const char* stock;
        const char* mode;
        int returnBefore, stampBefore;
        bool toggleStamp;  // the stamp placeholder shown or hidden in the editor
        int returnAfter, stampAfter;
    } cases[] = {
        {"5160 - Address", "Labels", 1, 1, false, 1, 1},
        {"8160 - Address", "Labels", 1, 0, false, 1, 0},
        {"5264 - Shipping", "Labels", 1, 1, false, 1, 1},
        {"5395 - Name Badge", "Labels", 1, 0, true, 1, 0},
        {"Size 10 - Envelope", "Envelopes", 1, 1, true, 1, 0},
        {"5389 - Post Card", "Labels", 0, 1, true, 0, 0},
    };
    const bool edition = CachedOfficeEdition;
    for (const bool office : {false, true}) {
        CachedOfficeEdition = office;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.stock) + (office ? ", Office" : ", Home"));
            SetSOption(QString::fromUtf8(c.mode) == u"Labels" ? 1 : 11, QString::fromUtf8(c.stock));
            SetNOption(6, c.returnBefore);
            SetNOption(7, c.stampBefore);
            frmEnvix* preview = open(3, QString::fromUtf8(c.mode));
            ASSERT_NE(preview->vuLabel1, nullptr);
            ASSERT_EQ(preview->vuLabel1->PieceName(), QString::fromUtf8(c.stock));
            bool toggled = false;
            acceptLayoutEditor([&](QDialog& editor) {
                if (!c.toggleStamp)
                    return;
                QAction* stamp = displayEntry(editor, u"&Stamp Placeholder"_s);
                ASSERT_NE(stamp, nullptr);
                stamp->trigger();
                toggled = true;
            });
            preview->CommandLayout->click();
            EXPECT_EQ(toggled, c.toggleStamp);
            EXPECT_EQ(GetNOption(6, -1), c.returnAfter);
            EXPECT_EQ(GetNOption(7, -1), c.stampAfter);
            Forms::unload(preview);
            DoEvents();
        }
    }
    CachedOfficeEdition = edition;
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PreviewLibrary, TheWindowDrawsOffscreen)
{
    SetSOption(1, u"5160 - Address"_s);
    frmEnvix* preview = open(40, u"Labels"_s);
    preview->resize(1000, 700);
    DoEvents();
    const QImage shot = preview->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), preview->size() * preview->devicePixelRatio());
    // More than a blank face: the buttons and the sheet are drawn.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    preview->CommandNextPage->click();
    EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 2 of 2");
}

} // namespace
} // namespace pendrel::test
