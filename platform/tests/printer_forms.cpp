// The user's printer forms: numbered from 256, kept for later runs, joined to
// their printer's papers, and refused without harm when they cannot be kept.

#include "platform/printer/printer.h"
#include "platform/printer/printerforms.h"
#include "platform/printer/recordingprinter.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

// Runs the printer forms code against two recording printers and a temporary data folder, so that
// the forms file is a real one on disk. Forms are added by printer name through addPrinterForm,
// then looked for in printerForms, in the papers of the current printer and in the page of a
// printed document. The fixture sets the folder and the printers before each test and resets both
// afterwards, since they are shared by the whole process.
class FormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder is named here but not made: one test relies on addPrinterForm to make it,
        // another puts a plain file at this very path.
        setShellFolderPath(CSIDL_APPDATA, dir.filePath(QStringLiteral("appdata")));
        device = std::make_shared<RecordingPrinter>();
        installPrinters({device, std::make_shared<RecordingPrinter>(QStringLiteral("Other"))});
    }
    void TearDown() override
    {
        installPrinters({});
        setShellFolderPath(CSIDL_APPDATA, QString());
    }

    QTemporaryDir dir{test::sandboxRoot() + QStringLiteral("/forms-XXXXXX")};
    std::shared_ptr<RecordingPrinter> device;
};

TEST_F(FormsTest, FormsAreNumberedFrom256AndJoinTheirPrintersPapers)
{
    // Sizes are in thousandths of a millimetre, width first, although this name gives the height
    // first.
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), QStringLiteral("Envelope 241.3 x 104.775 mm"),
                             QSize(104775, 241300)),
              FormOutcome::Added);
    EXPECT_EQ(addPrinterForm(QStringLiteral("Other"), QStringLiteral("Card"), QSize(76200, 127000)),
              FormOutcome::Added);
    // The printer's name matches whatever its case: this form must turn up among the papers of
    // "Recorder".
    EXPECT_EQ(addPrinterForm(QStringLiteral("RECORDER"), QStringLiteral("Tag"), QSize(50000, 90000)),
              FormOutcome::Added);
    EXPECT_TRUE(QFile::exists(printerFormsFile()));

    const QList<PrinterPaper> papers = printer().papers();
    ASSERT_EQ(papers.size(), 4);  // Letter, envelope #10, then the two forms
    EXPECT_EQ(papers[2].number, 256);
    EXPECT_EQ(papers[2].name, u"Envelope 241.3 x 104.775 mm");
    // Rounded to tenths of a millimetre: 104775 becomes 1047.75, then 1048.
    EXPECT_EQ(papers[2].tenthsMm, QSize(1048, 2413));
    EXPECT_EQ(papers[3].number, 258);  // 257 went to the other printer
    EXPECT_EQ(printerForms(QStringLiteral("Other")).first().number, 257);

    // A form is a paper like any other.
    printer().setPaperSize(256);
    // Twips from the exact size, not from the rounded tenths: 104.775 mm is 4.125 inches, times
    // 1440 is 5940, where 104.8 mm would give 5941.
    EXPECT_EQ(printer().Width(), 5940);
    EXPECT_EQ(printer().Height(), 13680);
    printer().Print(QStringLiteral("x"));
    printer().EndDoc();
    const QPageSize page = device->documents.first().pages.first().setup.pageSize;
    EXPECT_EQ(page.name(), u"Envelope 241.3 x 104.775 mm");
    EXPECT_NEAR(page.size(QPageSize::Millimeter).height(), 241.3, 0.1);
}

TEST_F(FormsTest, AddingAgainKeepsOneFormAndANameKeepsItsSize)
{
    const QString name = QStringLiteral("Envelope 100 x 50 mm");
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), name, QSize(50000, 100000)), FormOutcome::Added);
    // The same name and size again counts as success but stores nothing more.
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), name, QSize(50000, 100000)), FormOutcome::Added);
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), name, QSize(50000, 99000)),
              FormOutcome::NameTaken);
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), QString(), QSize(1, 1)), FormOutcome::Failed);
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), QStringLiteral("Flat"), QSize(0, 1)),
              FormOutcome::Failed);
    EXPECT_EQ(printerForms(QStringLiteral("Recorder")).size(), 1);
}

TEST_F(FormsTest, AListThatCannotBeWrittenOrReadRefusesAndIsLeftAsItWas)
{
    // The data folder is blocked by a file.
    QFile blocker(dir.filePath(QStringLiteral("appdata")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), QStringLiteral("Card"), QSize(76200, 127000)),
              FormOutcome::AccessDenied);
    EXPECT_TRUE(printerForms(QStringLiteral("Recorder")).isEmpty());

    // A damaged list is never written over.
    setShellFolderPath(CSIDL_APPDATA, dir.filePath(QStringLiteral("damaged")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("damaged/pendrel"))));
    // The path follows the data folder, so it is asked for only after the folder has changed.
    QFile damaged(printerFormsFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"forms\": [ cut short");
    damaged.close();
    // The file opens well enough here; content that cannot be parsed gives the same outcome as a
    // blocked folder.
    EXPECT_EQ(addPrinterForm(QStringLiteral("Recorder"), QStringLiteral("Card"), QSize(76200, 127000)),
              FormOutcome::AccessDenied);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("{\"forms\": [ cut short"));
    // Only the printer's own two papers remain, so a damaged list does not stop them from being
    // listed.
    EXPECT_EQ(printer().papers().size(), 2);
}

} // namespace
