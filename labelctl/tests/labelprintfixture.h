#pragma once

// A 5160 sheet of address labels (two across, four down) whose first item
// shows each piece's text in Liberation Sans 11, with a bar code below it,
// printed to "Print to PDF" in a folder of the test's own.

#include "fakestocks.h"
#include "labelctl/control/vulabel.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "tests/support/pdfscripts.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vulbl::test {

class LabelPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        installStockServices(&stocks);
        pdf = std::make_shared<pendrel::PdfPrinter>();
        pdf->setOutputFile(dir.filePath(u"labels.pdf"_qs));
        pendrel::installPrinters({pdf});
        label = std::make_unique<vuLabel>();
        label->resize(700, 450);
        label->InitProperties();
        const SheetRef sheet = label->SheetProperties();
        sheet->setPieceName(u"5160 - Address"_qs);
        sheet->setWidth(8.5f);
        sheet->setHeight(11);
        sheet->setNumAcross(2);
        sheet->setNumDown(4);
        sheet->setMarginleft(0.5f);
        sheet->setMarginTop(0.5f);
        sheet->setPiecePitchAcross(4);
        sheet->setPiecePitchDown(2.5f);
        sheet->setPieceWidth(3.75f);
        sheet->setPieceHeight(2.25f);
        sheet->setOrientation(1);
        // The address in item 1, the others hidden; the bar code below it.
        for (int n = 1; n <= 7; ++n)
            label->ItemProperties(n)->setVisible(n == 1);
        const ItemRef address = label->ItemProperties(1);
        address->setTextControl(u"<<thedata>>"_qs);
        address->setLeft1(0.25f);
        address->setTop(0.25f);
        address->setWidth(3.25f);
        address->setHeight(1.25f);
        address->setAlignHorizontal(vbLeftJustify);
        address->setAlignVertical(vbTop);
        address->Font()->setName(u"Liberation Sans"_qs);
        address->Font()->setSize(11);
        address->Font()->setWeight(400);
        const BarCodeRef bar = label->BarCodeProperties();
        bar->setVisible(true);
        bar->setLeft1(0.25f);
        bar->setTop(1.6f);
        bar->setWidth(3);
        bar->setHeight(0.25f);
    }

    void TearDown() override
    {
        label.reset();
        installStockServices(nullptr);
        pendrel::installPrinters({});
    }

    void addAddresses(int count)
    {
        label->setRefreshOn(false);
        for (int i = 1; i <= count; ++i) {
            label->BarCodeProperties()->setValue(QStringLiteral("4540%1").arg(i % 10));
            label->setSubstituteText(QStringLiteral("thedata^Household %1\r\n%1 Oak Street\r\nDayton, OH")
                                         .arg(i, 2, 10, QLatin1Char('0')));
            label->AddPiece();
        }
        label->setRefreshOn(true);
    }

    // A label for each line of the table of scripts, in the item's font
    // at a size at which the widest (boxes, where no font has its script)
    // keeps to one line: the sheets read back as the lines, whatever the
    // fonts draw them with.
    void expectTheScriptLinesReadBack()
    {
        const QList<pendrel::test::ScriptLine> lines = pendrel::test::scriptLines();
        label->ItemProperties(1)->Font()->setSize(9);
        label->setRefreshOn(false);
        for (const pendrel::test::ScriptLine& line : lines) {
            label->setSubstituteText(u"thedata^"_qs + line.text);
            label->AddPiece();
        }
        label->setRefreshOn(true);
        label->PrintRange(1, 0);

        const QString text = pendrel::test::pdfReadingText(dir.filePath(u"labels.pdf"_qs))
                                 .normalized(QString::NormalizationForm_C);
        for (const pendrel::test::ScriptLine& line : lines)
            EXPECT_TRUE(text.contains(line.text.normalized(QString::NormalizationForm_C)))
                << line.what << "\n" << text.toStdString();
    }

    QTemporaryDir dir{pendrel::test::sandboxRoot() + u"/labels-XXXXXX"_qs};
    FakeStocks stocks;
    std::shared_ptr<pendrel::PdfPrinter> pdf;
    std::unique_ptr<vuLabel> label;
};

} // namespace vulbl::test
