// A design whose groups each begin a page while its parameter says so.

#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/reportrenderer.h"
#include "platform/tests/report_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;

namespace {

// The households' names on each page, in the order drawn.
QList<QStringList> namesByPage(ReportRenderer& renderer)
{
    renderer.layoutAll();
    QList<QStringList> pages;
    for (int p = 0; p < renderer.pageCount(); ++p) {
        QStringList names;
        for (const PageOp& op : renderer.pageOps(p))
            if (op.kind == PageOp::Text && op.text.startsWith(u"Row "_s))
                names.append(op.text);
        pages.append(names);
    }
    return pages;
}

TEST(ReportPageBreak, EachGroupBeginsAPageOnlyWhileTheParameterIsTrue)
{
    QTemporaryDir dir;
    installPrinters({std::make_shared<PdfPrinter>()});
    const QString data = test::makeHouseholds(QDir(dir.path()), 9);   // cities 0 to 6
    auto design = test::listDesign(data, {1, 1, 2});
    design->setQuery(u"select RoofName, City from Roof order by City, RoofNumber"_s);
    design->addParameter(u"Break"_s);
    design->setPageBreakGroup({u"city"_s, 6, u"Break"_s});

    for (const QVariant& off : {QVariant(), QVariant(false)}) {
        design->ParameterFields().GetItemByName(u"Break"_s).setCurrentValue(off);
        ReportRenderer renderer(*design);
        EXPECT_EQ(namesByPage(renderer).size(), 1);
    }

    design->ParameterFields().GetItemByName(u"Break"_s).AddCurrentValue(true);
    ReportRenderer renderer(*design);
    // Rows 7 and 8 share "City 0" and "City 1" with rows 7 and 1: one page
    // per city, even where two columns would have room.
    EXPECT_EQ(namesByPage(renderer),
              (QList<QStringList>{{u"Row 0007"_s}, {u"Row 0001"_s, u"Row 0008"_s},
                                  {u"Row 0002"_s, u"Row 0009"_s}, {u"Row 0003"_s},
                                  {u"Row 0004"_s}, {u"Row 0005"_s}, {u"Row 0006"_s}}));
}

} // namespace
