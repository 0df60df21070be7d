#pragma once

// Reports printed to PDF through "Print to PDF", beside a recording printer
// with Letter and A4, on a fixed print date; pdfinfo reads the result.

#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/report/reportdesign.h"
#include "platform/runtime/clock.h"
#include "tests/support/outcomes.h"
#include "tests/support/printers.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace pendrel::test {

class PdfReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Qt::StringLiterals;
        ASSERT_TRUE(dir.isValid());
        pdf = std::make_shared<PdfPrinter>();
        recorder = std::make_shared<RecordingPrinter>();
        recorder->paperList = {paper(1, u"Letter"_s, 2159, 2794), paper(9, u"A4"_s, 2100, 2970)};
        installPrinters({pdf, recorder});
        setFixedNow(QDateTime(QDate(2026, 3, 9), QTime(10, 0), QTimeZone::utc()));
    }
    void TearDown() override
    {
        installPrinters({});
        setFixedNow(std::nullopt);
    }

    // Writes a design to a PDF file (named after the design unless named).
    QString writePdf(report::ReportDesign& design, const QString& name = QString())
    {
        using namespace Qt::StringLiterals;
        const QString path = dir.filePath(name.isEmpty() ? design.name() + u".pdf"_s : name);
        pdf->setOutputFile(path);
        design.SelectPrinter(QString(), pdf->deviceName(), QString());
        design.PrintOut(false);
        return path;
    }

    // One line of pdfinfo's answer, such as "Pages" or "Page size".
    QString info(const QString& path, const QString& key)
    {
        using namespace Qt::StringLiterals;
        const QRegularExpression line(u"^"_s + key + u":\\s*(.*)$"_s,
                                      QRegularExpression::MultilineOption);
        return line.match(outputOf(u"pdfinfo"_s, {path})).captured(1).trimmed();
    }

    QTemporaryDir dir;
    std::shared_ptr<PdfPrinter> pdf;
    std::shared_ptr<RecordingPrinter> recorder;
};

} // namespace pendrel::test
