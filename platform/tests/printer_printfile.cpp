// Printing to a file: every document goes to a file the user chose for it,
// proposed under a name no file has yet, and a file that is there is
// replaced only after the user says so.

#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/printfile.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "platform/shellfolders/shellfolders.h"
#include "platform/tests/report_fixture.h"
#include "platform/tests/report_pdffixture.h"
#include "tests/support/outcomes.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/shellfolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;
using test::scriptedPrompts;
using Kind = test::ScriptedPrompts::Asked::Kind;

namespace {

class PrintFile : public test::PdfReportTest
{
protected:
    void SetUp() override
    {
        PdfReportTest::SetUp();
        test::pointShellFoldersAt(dir.filePath(u"shell"_s));
        documents = shellFolderPath(CSIDL_PERSONAL);
        out = dir.filePath(u"out"_s);
        ASSERT_TRUE(QDir().mkpath(out));
    }
    void TearDown() override
    {
        test::restoreShellFolders();
        PdfReportTest::TearDown();
    }

    // One page with one line on the current printer, as the label control
    // prints.
    static void printDirectly(const QString& text)
    {
        printer().Print(text);
        printer().EndDoc();
    }

    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static QString pdfText(const QString& path)
    {
        return test::outputOf(u"pdftotext"_s, {path, u"-"_s});
    }

    static QList<Kind> kindsAsked()
    {
        QList<Kind> kinds;
        for (const auto& asked : scriptedPrompts().asked)
            kinds.append(asked.kind);
        return kinds;
    }

    QString documents;
    QString out;
};

TEST_F(PrintFile, TheProposedNameIsOneNoFileHasYet)
{
    const struct
    {
        QStringList existing;
        QString stem;
        QString proposed;
    } cases[] = {
        {{}, u"Labels"_s, u"Labels.pdf"_s},
        {{u"Labels.pdf"_s}, u"Labels"_s, u"Labels (2).pdf"_s},
        {{u"Labels.pdf"_s, u"Labels (2).pdf"_s}, u"Labels"_s, u"Labels (3).pdf"_s},
        {{u"Labels (2).pdf"_s}, u"Labels"_s, u"Labels.pdf"_s},
        {{u"Envelopes.pdf"_s}, u"Labels"_s, u"Labels.pdf"_s},
        {{}, u"Birthday/Anniversary"_s, u"Birthday-Anniversary.pdf"_s},
        {{}, QString(), u"Pendrel.pdf"_s},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString folder = dir.filePath(u"case%1"_s.arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : c.existing)
            writeFile(folder + u'/' + name, "taken");
        EXPECT_EQ(newPrintFileName(folder, c.stem), folder + u'/' + c.proposed)
            << c.existing.join(u", ").toStdString();
    }
}

TEST_F(PrintFile, EachDocumentAsksAndGoesOnlyToTheFileChosen)
{
    const QString first = out + u"/first.pdf"_s;
    scriptedPrompts().answerFile(first);
    printDirectly(u"One"_s);

    ASSERT_EQ(kindsAsked(), QList<Kind>{Kind::SaveFile});
    const FileChoice shown = scriptedPrompts().asked[0].file;
    EXPECT_EQ(shown.title, u"Print to PDF");
    // Nothing chosen before: a new name in the documents folder.
    EXPECT_EQ(shown.fileName, documents + u"/Pendrel.pdf"_s);
    EXPECT_TRUE(pdfText(first).contains(u"One"_s));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{u"first.pdf"_s});
    EXPECT_TRUE(QDir(documents).entryList(QDir::Files).isEmpty());

    // The next document asks again, in the folder chosen last, and the first
    // file stays as it was.
    const QByteArray firstBytes = bytes(first);
    const QString second = out + u"/second.pdf"_s;
    scriptedPrompts().answerFile(second);
    printDirectly(u"Two"_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[1].file.fileName, out + u"/Pendrel.pdf"_s);
    EXPECT_EQ(bytes(first), firstBytes);
    EXPECT_TRUE(pdfText(second).contains(u"Two"_s));
}

TEST_F(PrintFile, AnExistingFileIsReplacedOnlyAfterYes)
{
    const QByteArray kept = "a file of the user's";
    const struct
    {
        const char* name;
        bool yes;
        bool thenOther;  // after No: another, new file; else Cancel
    } cases[] = {
        {"No, then Cancel", false, false},
        {"No, then another file", false, true},
        {"Yes", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPrompts().asked.clear();
        const QString existing = out + u"/existing.pdf"_s;
        const QString other = out + u"/other.pdf"_s;
        QFile::remove(other);
        writeFile(existing, kept);

        scriptedPrompts().answerFile(existing);
        scriptedPrompts().answer(c.yes ? vbYes : vbNo);
        if (!c.yes)
            scriptedPrompts().answerFile(c.thenOther ? std::optional<QString>(other) : std::nullopt);
        EXPECT_EQ(test::raisedBy([] { printDirectly(u"Printed"_s); }), 0);

        ASSERT_GE(scriptedPrompts().asked.size(), 2);
        const auto& question = scriptedPrompts().asked[1];
        EXPECT_EQ(question.text, existing + u"\r\nThis file already exists.\r\n\r\nReplace existing file?"_s);
        EXPECT_EQ(question.title, u"Print to PDF");
        EXPECT_EQ(question.style & 0x7, vbYesNo);
        EXPECT_TRUE(question.style & vbDefaultButton2);  // No unless the user says otherwise
        if (c.yes) {
            EXPECT_TRUE(pdfText(existing).contains(u"Printed"_s));
        } else {
            // No goes back to the save dialog; the file is untouched.
            EXPECT_EQ(kindsAsked(), (QList<Kind>{Kind::SaveFile, Kind::Box, Kind::SaveFile}));
            EXPECT_EQ(bytes(existing), kept);
            EXPECT_EQ(QFile::exists(other), c.thenOther);
            if (c.thenOther) {
                EXPECT_TRUE(pdfText(other).contains(u"Printed"_s));
            }
        }
        EXPECT_FALSE(printer().printing());
    }
}

TEST_F(PrintFile, CancelWritesNothingAndTheNextDocumentAsksAgain)
{
    const std::string before = test::folderListing(dir.path());
    scriptedPrompts().answerFile(std::nullopt);
    EXPECT_EQ(test::raisedBy([] {
                  printer().Print(u"Dropped"_s);
                  printer().NewPage();
                  printer().Print(u"Still dropped"_s);
                  printer().EndDoc();
              }),
              0);
    // One question for the document, however much it draws.
    EXPECT_EQ(kindsAsked(), QList<Kind>{Kind::SaveFile});
    EXPECT_FALSE(printer().printing());
    EXPECT_EQ(test::folderListing(dir.path()), before);

    const QString chosen = out + u"/chosen.pdf"_s;
    scriptedPrompts().answerFile(chosen);
    printDirectly(u"Kept"_s);
    EXPECT_TRUE(pdfText(chosen).contains(u"Kept"_s));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{u"chosen.pdf"_s});
}

TEST_F(PrintFile, TheReportDialogProposesANewFileAndAsksBeforeReplacingIt)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 20);
    auto design = test::listDesign(data);
    design->SelectPrinter(QString(), pdf->deviceName(), QString());
    const QString existing = documents + u"/List.pdf"_s;
    const QByteArray kept = "last year's list";
    writeFile(existing, kept);

    // The box shows a name not taken; the user types the one that is, says
    // No and is back in the dialog as it was left, then cancels.
    PrintChoice typed;
    typed.printerName = pdf->deviceName();
    typed.outputFile = existing;
    scriptedPrompts().answerPrint(typed);
    scriptedPrompts().answer(vbNo);
    scriptedPrompts().answerPrint(std::nullopt);
    design->PrintOut(true);
    ASSERT_EQ(kindsAsked(), (QList<Kind>{Kind::PrintDialog, Kind::Box, Kind::PrintDialog}));
    EXPECT_EQ(scriptedPrompts().asked[0].print.outputFile, documents + u"/List (2).pdf"_s);
    EXPECT_EQ(scriptedPrompts().asked[1].text,
              existing + u"\r\nThis file already exists.\r\n\r\nReplace existing file?"_s);
    EXPECT_EQ(scriptedPrompts().asked[2].print.outputFile, existing);
    EXPECT_EQ(bytes(existing), kept);
    EXPECT_EQ(QDir(documents).entryList(QDir::Files), QStringList{u"List.pdf"_s});

    // Yes replaces it.
    scriptedPrompts().asked.clear();
    scriptedPrompts().answerPrint(typed);
    scriptedPrompts().answer(vbYes);
    design->PrintOut(true);
    EXPECT_EQ(info(existing, u"Title"_s), u"List"_s);

    // A bare name goes to the folder of the proposal.
    scriptedPrompts().asked.clear();
    typed.outputFile = u"Mine.pdf"_s;
    scriptedPrompts().answerPrint(typed);
    design->PrintOut(true);
    EXPECT_EQ(kindsAsked(), QList<Kind>{Kind::PrintDialog});
    EXPECT_EQ(info(documents + u"/Mine.pdf"_s, u"Title"_s), u"List"_s);
}

TEST_F(PrintFile, AFileChosenForAReportServesThatReportAlone)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 20);
    auto design = test::listDesign(data);
    design->SelectPrinter(QString(), pdf->deviceName(), QString());
    const QString report = out + u"/report.pdf"_s;
    PrintChoice choice;
    choice.printerName = pdf->deviceName();
    choice.outputFile = report;
    scriptedPrompts().answerPrint(choice);
    design->PrintOut(true);
    const QByteArray reportBytes = bytes(report);
    ASSERT_FALSE(reportBytes.isEmpty());

    // Labels printed next ask for their own file, proposed beside the
    // report's under a new name; the report is not touched.
    scriptedPrompts().asked.clear();
    const QString labels = out + u"/labels.pdf"_s;
    scriptedPrompts().answerFile(labels);
    printDirectly(u"Labels"_s);
    ASSERT_EQ(kindsAsked(), QList<Kind>{Kind::SaveFile});
    EXPECT_EQ(scriptedPrompts().asked[0].file.fileName, out + u"/Pendrel.pdf"_s);
    EXPECT_EQ(bytes(report), reportBytes);
    EXPECT_TRUE(pdfText(labels).contains(u"Labels"_s));

    // A report printed without a file in the box, or without the dialog,
    // asks with the save dialog too; Cancel there prints nothing.
    const QString listing = QString::fromStdString(test::folderListing(dir.path()));
    scriptedPrompts().asked.clear();
    choice.outputFile.clear();
    scriptedPrompts().answerPrint(choice);
    scriptedPrompts().answerFile(std::nullopt);
    design->PrintOut(true);
    scriptedPrompts().answerFile(std::nullopt);
    design->PrintOut(false);
    EXPECT_EQ(kindsAsked(), (QList<Kind>{Kind::PrintDialog, Kind::SaveFile, Kind::SaveFile}));
    EXPECT_EQ(scriptedPrompts().asked[1].file.fileName, out + u"/List.pdf"_s);
    EXPECT_EQ(QString::fromStdString(test::folderListing(dir.path())), listing);
    EXPECT_EQ(bytes(report), reportBytes);
}

} // namespace
