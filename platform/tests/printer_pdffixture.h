#pragma once

// "Print to PDF" in a folder of the test's own, with ways to print pages of
// texts and read them back.

#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "tests/support/pdfscripts.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"

#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pendrel::test {

class PdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        device = std::make_shared<PdfPrinter>();
        installPrinters({device});
    }
    void TearDown() override { installPrinters({}); }

    // Two pages: Letter upright with a text an inch in and two inches down,
    // then an envelope #10 turned, with a text and a box.
    void printTwoPages()
    {
        printer().setPaperSize(1);
        printer().setOrientation(1);
        printer().setFont(QFont(QStringLiteral("Liberation Sans"), 12));
        printer().setCurrentX(1440);
        printer().setCurrentY(2880);
        printer().Print(QStringLiteral("Hello"));
        printer().NewPage();
        printer().setPaperSize(20);
        printer().setOrientation(2);
        printer().setCurrentX(7200);
        printer().setCurrentY(2880);
        printer().Print(QStringLiteral("Envelope"));
        printer().Line(QPointF(720, 720), QPointF(2160, 1440), LineShape::FilledBox);
        printer().NewPage();  // ejects nothing
        printer().EndDoc();
    }

    // Texts half an inch apart from half an inch down, each in its font.
    void printLines(const QList<std::pair<QFont, QString>>& lines)
    {
        for (int i = 0; i < lines.size(); ++i) {
            printer().setFont(lines[i].first);
            printer().setCurrentX(720);
            printer().setCurrentY(720 * (i + 1));
            printer().Print(lines[i].second);
        }
        printer().EndDoc();
    }

    // Each line of the table of scripts on a page of its own, as a name on
    // an envelope, and each page reads back as its line.
    void expectEachPageReadsBackAsItsLine()
    {
        const QString target = dir.filePath(QStringLiteral("text.pdf"));
        device->setOutputFile(target);
        const QList<ScriptLine> lines = scriptLines();
        for (const ScriptLine& line : lines) {
            if (&line != &lines.first())
                printer().NewPage();
            printer().setFont(QFont(line.family, 12));
            printer().setCurrentX(720);
            printer().setCurrentY(720);
            printer().Print(line.text);
        }
        printer().EndDoc();

        const QStringList pages = pdfPageTexts(target);
        ASSERT_EQ(pages.size(), lines.size()) << pages.join(u'\n').toStdString();
        for (qsizetype i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i], lines[i].text.normalized(QString::NormalizationForm_C))
                << lines[i].what;
    }

    QTemporaryDir dir{sandboxRoot() + QStringLiteral("/pdf-XXXXXX")};
    std::shared_ptr<PdfPrinter> device;
};

} // namespace pendrel::test
