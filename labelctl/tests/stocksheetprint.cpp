// Full sheets of shipped stocks printed to "Print to PDF" with the stock's
// own default layout: every label's texts land inside that label's place on
// the maker's sheet, the lowest row and the label's lower edge included.

#include "labelctl/control/vulabel.h"
#include "labelctl/tests/publishedsheets.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/fontset.h"
#include "tests/support/pdfscripts.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using namespace Qt::StringLiterals;

namespace {

// The fonts `make deps` installs, Liberation Sans among them.
[[maybe_unused]] const bool pinned = pendrel::test::useFontSet("installed.conf");

const QString kSource = QStringLiteral(PENDREL_STOCK_SOURCE);

class StockSheetPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setShellFolderPath(CSIDL_SYSTEMX86, kSource);
        pdf = std::make_shared<PdfPrinter>();
        installPrinters({pdf});
    }

    void TearDown() override
    {
        installPrinters({});
        setShellFolderPath(CSIDL_SYSTEMX86, QString());
    }

    // Prints one full sheet of the stock to a file of its own. Every label
    // carries three words naming it: "gjy" (descenders) at the foot of the
    // address box the stock's default layout gives, "Top" at the top of a
    // box the size of the label, "Low" at the foot of another such box.
    QString printSheet(const QString& stock)
    {
        const QString file = dir.filePath(QString(stock).remove(u' ').remove(u'/') + u".pdf"_s);
        pdf->setOutputFile(file);
        vuLabel label;
        label.resize(700, 450);
        label.InitProperties();
        label.setPieceName(stock);
        const SheetRef sheet = label.SheetProperties();
        auto write = [&](int n, const QString& field, vuAlignmentVertical vertical,
                         vuAlignmentHorizontal horizontal) {
            const ItemRef item = label.ItemProperties(n);
            item->setVisible(true);
            item->setTextControl(u"<<"_s + field + u">>"_s);
            item->setAlignVertical(vertical);
            item->setAlignHorizontal(horizontal);
            item->setWrap(false);
            item->Font()->setName(u"Liberation Sans"_s);
            item->Font()->setSize(10);
        };
        for (int n = 1; n <= 7; ++n)
            label.ItemProperties(n)->setVisible(false);
        label.BarCodeProperties()->setVisible(false);
        write(1, u"address"_s, vbBottom, vbLeftJustify);
        for (int n : {2, 4}) {
            const ItemRef whole = label.ItemProperties(n);
            whole->setTop(0);
            whole->setLeft1(0);
            whole->setWidth(sheet->PieceWidth());
            whole->setHeight(sheet->PieceHeight());
        }
        write(2, u"top"_s, vbTop, vbRightJustify);
        write(4, u"foot"_s, vbBottom, vbRightJustify);

        const int pieces = sheet->NumAcross() * sheet->NumDown();
        label.setRefreshOn(false);
        for (int i = 1; i <= pieces; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            label.setSubstituteText(u"address^gjy"_s + number + u"|top^Top"_s + number
                                    + u"|foot^Low"_s + number);
            label.AddPiece();
        }
        label.setRefreshOn(true);
        label.PrintRange(1, 0);
        return file;
    }

    QTemporaryDir dir{pendrel::test::sandboxRoot() + u"/stocksheets-XXXXXX"_s};
    std::shared_ptr<PdfPrinter> pdf;
};

TEST_F(StockSheetPrint, EveryLabelsTextPrintsInsideItsLabel)
{
    // How far a word's box may reach past its label: the readers' font
    // metrics differ by less than this; a label misplaced by a rounded step,
    // or a box ending 0.01 in below its label, reach further.
    constexpr double kSlack = 0.003;
    static const QRegularExpression naming(u"^(gjy|Top|Low)(\\d\\d)$"_s);
    // Long sheets of thirds of an inch, badges stepping by more than their
    // height, and post cards on a letter sheet turned on its side.
    for (const char* stock :
         {"5160 - Address", "5162 - Address", "5195 - Return Address", "5366 - File Folder",
          "5395 - Name Badge", "8387 - Post Card"}) {
        SCOPED_TRACE(stock);
        const vulbl::test::PublishedSheet* sheet =
            vulbl::test::publishedSheet(QString::fromUtf8(stock));
        ASSERT_NE(sheet, nullptr);
        const QString file = printSheet(QString::fromUtf8(stock));
        const QList<pendrel::test::PdfWord> words = pendrel::test::pdfWords(file);
        const int pieces = sheet->numAcross * sheet->numDown;
        QMap<QString, int> found;
        for (const pendrel::test::PdfWord& word : words) {
            const QRegularExpressionMatch match = naming.match(word.text);
            ASSERT_TRUE(match.hasMatch()) << word.text.toStdString();
            const int n = match.captured(2).toInt();
            ASSERT_TRUE(n >= 1 && n <= pieces) << word.text.toStdString();
            ++found[match.captured(1)];
            EXPECT_EQ(word.page, 1) << word.text.toStdString();
            const int row = (n - 1) / sheet->numAcross + 1;
            const int column = (n - 1) % sheet->numAcross + 1;
            const QRectF label(sheet->labelLeft(column), sheet->labelTop(row), sheet->width,
                               sheet->height);
            const QRectF box(word.box.left() / 72, word.box.top() / 72, word.box.width() / 72,
                             word.box.height() / 72);
            EXPECT_TRUE(label.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(box))
                << word.text.toStdString() << " (row " << row << ", column " << column
                << ") at " << box.left() << ", " << box.top() << " to " << box.right() << ", "
                << box.bottom() << " on the label at " << label.left() << ", " << label.top()
                << " to " << label.right() << ", " << label.bottom();
        }
        for (const QString& kind : {u"gjy"_s, u"Top"_s, u"Low"_s})
            EXPECT_EQ(found.value(kind), pieces) << kind.toStdString();
    }
    EXPECT_TRUE(pendrel::test::scriptedPrompts().asked.isEmpty());
}

} // namespace
