// A printer that went away while the program was open: the dialog about to
// offer it is told once, the collection is found again and the current
// printer gives way to the first printer left.

#include "platform/printer/goneprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/prompts/qtprompts.h"
#include "tests/support/gonequeues.h"
#include "tests/support/printers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

using pendrel::test::boxesShown;
using pendrel::test::scriptedPrompts;

QStringList namesOf(const QList<std::shared_ptr<PrinterDevice>>& devices)
{
    QStringList names;
    for (const auto& device : devices)
        names << device->deviceName();
    return names;
}

// The printer the real print dialog starts on, and those it lists.
QStringList printDialogList(PrintChoice& choice)
{
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* printers = dialog->findChild<QComboBox*>();
        ASSERT_NE(printers, nullptr);
        seen << printers->currentText();
        for (int i = 0; i < printers->count(); ++i)
            seen << printers->itemText(i);
        dialog->reject();
    });
    QtPrompts().printDialog(choice);
    return seen;
}

class GonePrinter : public ::testing::Test
{
protected:
    void TearDown() override
    {
        installPrinters({});
        scriptedPrompts().asked.clear();
    }
};

// Printers installed by hand (no system behind them): the one a dialog would
// offer, the current one, or both gone.
TEST_F(GonePrinter, TheOfferedPrinterGoneIsToldOnceAndTheFirstLeftTakesItsPlace)
{
    const struct
    {
        const char* offered;  // nullptr: the current printer
        QList<bool> usable;   // Desk, Hall, PDF
        QString result;
        QStringList told;
        QStringList left;
    } cases[] = {
        {nullptr, {true, true, true}, u"Desk"_s, {}, {u"Desk"_s, u"Hall"_s, u"Print to PDF"_s}},
        {nullptr,
         {false, true, true},
         u"Hall"_s,
         {u"Printer Not Available: The printer 'Desk' is no longer available. Choose another "
          u"printer."_s},
         {u"Hall"_s, u"Print to PDF"_s}},
        // A report's own printer gone: the current one is offered.
        {"Hall",
         {true, false, true},
         u"Desk"_s,
         {u"Printer Not Available: The printer 'Hall' is no longer available. Choose another "
          u"printer."_s},
         {u"Desk"_s, u"Print to PDF"_s}},
        // Only the current printer gone: it gives way without a word.
        {"Hall", {false, true, true}, u"Hall"_s, {}, {u"Hall"_s, u"Print to PDF"_s}},
        {nullptr,
         {false, false, true},
         u"Print to PDF"_s,
         {u"Printer Not Available: The printer 'Desk' is no longer available. Choose another "
          u"printer."_s},
         {u"Print to PDF"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.toStdString() + " " + std::to_string(c.told.size()));
        auto desk = std::make_shared<RecordingPrinter>(u"Desk"_s);
        auto hall = std::make_shared<RecordingPrinter>(u"Hall"_s);
        auto pdf = std::make_shared<PdfPrinter>();
        installPrinters({desk, hall, pdf});
        desk->usable = c.usable[0];
        hall->usable = c.usable[1];
        scriptedPrompts().asked.clear();
        for (qsizetype i = 0; i < c.told.size(); ++i)
            scriptedPrompts().answer(vbOK);
        const auto offered = printerToOffer(c.offered ? hall : nullptr);
        ASSERT_NE(offered, nullptr);
        EXPECT_EQ(offered->deviceName(), c.result);
        EXPECT_EQ(boxesShown(), c.told);
        if (!c.told.isEmpty()) {
            EXPECT_EQ(scriptedPrompts().asked[0].style, vbOKOnly | vbExclamation);
        }
        EXPECT_EQ(namesOf(Printers()), c.left);
        EXPECT_TRUE(printer().device()->isUsable());
        // Said once: the next dialog finds every printer there.
        EXPECT_EQ(printerToOffer(), printer().device());
        EXPECT_EQ(boxesShown(), c.told);
    }
}

// The system's queues: a queue deleted, the default among them, and one
// added since; "Print to PDF" and the queues still there keep their objects.
TEST_F(GonePrinter, TheSystemsQueuesAreFoundAgainAndTheDialogListsThem)
{
    test::PrivateScheduler scheduler;
    ASSERT_TRUE(scheduler.failure().isEmpty()) << scheduler.failure().toStdString();
    for (const QString& name : {u"Front"_s, u"Back"_s})
        ASSERT_TRUE(scheduler.addQueue(name, u"laserjet.ppd"_s)) << scheduler.failure().toStdString();
    ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-d"_s, u"Front"_s}));
    resetPrinters();
    ASSERT_EQ(namesOf(Printers()), (QStringList{u"Front"_s, u"Back"_s, u"Print to PDF"_s}));
    const auto back = Printers().at(1);
    const auto pdf = Printers().at(2);
    EXPECT_EQ(printer().DeviceName(), u"Front");

    ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-x"_s, u"Front"_s}));
    ASSERT_TRUE(scheduler.addQueue(u"Upstairs"_s, u"laserjet.ppd"_s));
    scriptedPrompts().answer(vbOK);
    const auto offered = printerToOffer();
    EXPECT_EQ(boxesShown(), QStringList{u"Printer Not Available: The printer 'Front' is no longer "
                                   u"available. Choose another printer."_s});
    EXPECT_EQ(offered, back);
    EXPECT_EQ(printer().device(), back);
    EXPECT_EQ(namesOf(Printers()), (QStringList{u"Back"_s, u"Upstairs"_s, u"Print to PDF"_s}));
    EXPECT_EQ(Printers().at(2), pdf);

    PrintChoice choice;
    choice.printerName = offered->deviceName();
    EXPECT_EQ(printDialogList(choice),
              (QStringList{u"Back"_s, u"Back"_s, u"Upstairs"_s, u"Print to PDF"_s}));

    // No queue left: "Print to PDF" is offered in the place of the last.
    ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-x"_s, u"Back"_s}));
    ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-x"_s, u"Upstairs"_s}));
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);
    EXPECT_EQ(printerToOffer(), pdf);
    EXPECT_EQ(boxesShown(), QStringList{u"Printer Not Available: The printer 'Back' is no longer "
                                   u"available. Choose another printer."_s});
    EXPECT_EQ(namesOf(Printers()), QStringList{u"Print to PDF"_s});
}

} // namespace
