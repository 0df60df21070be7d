// A print queue's trays: the input slots it names become the bins the
// printer set-up offers, and a job hands the queue the slot of its bin.
// Most queues are described by a stand-in for the print system that keeps
// what each job hands over; the last tests read back what a scheduler of
// their own received.

#include "platform/printer/cupsprinter.h"
#include "platform/printer/cupsservice.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/prompts/qtprompts.h"
#include "tests/support/outcomes.h"
#include "tests/support/pdfscripts.h"
#include "tests/support/printers.h"
#include "tests/support/privatescheduler.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

using pendrel::test::outputOf;
using pendrel::test::PrivateScheduler;
using pendrel::test::raisedBy;

class FakeCups : public CupsService
{
public:
    struct Job
    {
        QString queue;
        QString title;
        QList<CupsOption> options;
        QByteArray document;

        // The value of an option; nullopt when the job has none of that name.
        std::optional<QByteArray> option(const QByteArray& name) const
        {
            for (const CupsOption& given : options)
                if (given.first == name)
                    return given.second;
            return std::nullopt;
        }
    };

    QList<CupsInputSlot> inputSlots(const QString& queue) override
    {
        ++asked;
        return queueSlots.value(queue);
    }

    bool submit(const QString& queue, const QString& title, const QList<CupsOption>& options,
                const QString& documentPath) override
    {
        QFile file(documentPath);
        file.open(QIODevice::ReadOnly);
        jobs.append(Job{queue, title, options, file.readAll()});
        return takes;
    }

    QHash<QString, QList<CupsInputSlot>> queueSlots;
    bool takes = true;
    int asked = 0;
    QList<Job> jobs;
};

// A page of a #10 envelope in landscape from that bin.
PageSetup envelope(int bin)
{
    PageSetup setup;
    setup.pageSize = QPageSize(QPageSize::Envelope10);
    setup.orientation = QPageLayout::Landscape;
    setup.paperNumber = 20;
    setup.bin = bin;
    return setup;
}

// One page on that queue, finished.
void printPage(CupsPrinter& queue, const PageSetup& setup)
{
    auto job = queue.startJob(u"Envelopes"_s);
    job->beginPage(setup);
    job->drawText(QPointF(1440, 1440), u"Ms. Ada Byron"_s, QFont(u"Arial"_s, 12), Qt::black);
    job->finish();
}

struct SetupSeen
{
    bool shown = false;
    QStringList trays;
    QString current;  // the tray it started on
};

// Shows the printer set-up for that choice; picks that tray when given one.
SetupSeen showSetup(PrinterSetupChoice& choice, const QString& pick = {})
{
    SetupSeen seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* trays = dialog->findChild<QComboBox*>(u"paperSource"_s);
        ASSERT_NE(trays, nullptr);
        seen.shown = trays->isVisibleTo(dialog);
        for (int i = 0; i < trays->count(); ++i)
            seen.trays << trays->itemText(i);
        seen.current = trays->currentText();
        if (!pick.isEmpty())
            trays->setCurrentIndex(trays->findText(pick));
        dialog->accept();
    });
    EXPECT_TRUE(QtPrompts().printerSetup(choice));
    return seen;
}

QList<CupsInputSlot> slotsOf(std::initializer_list<const char*> keywords)
{
    QList<CupsInputSlot> list;
    for (const char* keyword : keywords)
        list.append(CupsInputSlot{keyword, QString::fromLatin1(keyword)});
    return list;
}

QList<int> numbersOf(const QList<SlotBin>& bins)
{
    QList<int> numbers;
    for (const SlotBin& bin : bins)
        numbers.append(bin.bin.number);
    return numbers;
}

class CupsQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto service = std::make_unique<FakeCups>();
        cups = service.get();
        previous = installCupsService(std::move(service));
        cups->queueSlots.insert(u"Envelope Feeder"_s,
                           {{"Auto", u"Automatic"_s},
                            {"Tray1", u"Tray 1"_s, true},
                            {"ManualFeed", u"Manual Feed"_s},
                            {"EnvFeed", u"Envelope Feeder"_s}});
    }

    void TearDown() override
    {
        installPrinters({});
        installCupsService(std::move(previous));
    }

    void printEnvelope(CupsPrinter& queue, int bin) { printPage(queue, envelope(bin)); }

    FakeCups* cups = nullptr;
    std::unique_ptr<CupsService> previous;
};

TEST(SlotBins, SlotsTakeTheBinsTheirNamesStandForAndPlainTraysTheFreeOnes)
{
    const struct
    {
        const char* what;
        QList<CupsInputSlot> inputs;
        QList<int> bins;
    } cases[] = {
        {"named and plain", slotsOf({"Auto", "Tray1", "Tray2", "Manual", "Envelope"}), {7, 1, 2, 4, 5}},
        // A named slot late in the list keeps its bin; plain trays go round it.
        {"upper after a tray", slotsOf({"Tray1", "Tray2", "Upper"}), {2, 3, 1}},
        {"written as IPP names", slotsOf({"large-capacity", "by-pass-tray", "main"}), {11, 4, 1}},
        {"second slot of a bin", slotsOf({"Manual", "ManualFeed"}), {4, 1}},
        // Five plain bins; a sixth plain tray has none to stand for.
        {"more trays than bins", slotsOf({"Tray1", "Tray2", "Tray3", "Tray4", "Tray5", "Tray6"}),
         {1, 2, 3, 14, 15}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<SlotBin> bins = binsOfSlots(c.inputs);
        EXPECT_EQ(numbersOf(bins), c.bins);
        for (qsizetype i = 0; i < bins.size(); ++i) {
            EXPECT_EQ(bins.at(i).keyword, c.inputs.at(i).keyword);
            EXPECT_EQ(bins.at(i).bin.name, c.inputs.at(i).text);
        }
    }
}

TEST_F(CupsQueueTest, AQueueOffersTheBinsOfItsSlotsByTheirNames)
{
    CupsPrinter queue(u"Envelope Feeder"_s);
    const QList<PrinterBin> bins = queue.paperBins();
    ASSERT_EQ(bins.size(), 4);
    EXPECT_EQ(bins.at(2).number, 4);
    EXPECT_EQ(bins.at(2).name, u"Manual Feed");
    EXPECT_TRUE(queue.offersBin(4));
    EXPECT_TRUE(queue.offersBin(5));
    EXPECT_FALSE(queue.offersBin(2));
    EXPECT_EQ(queue.defaultBin(), 1);  // its own default slot
    EXPECT_EQ(cups->asked, 1);  // the queue is asked once

    CupsPrinter bare(u"Plain Laser"_s);
    EXPECT_TRUE(bare.paperBins().isEmpty());
    EXPECT_FALSE(bare.offersBin(7));
    EXPECT_EQ(bare.defaultBin(), 7);
}

TEST_F(CupsQueueTest, TheJobHandsTheQueueTheSlotOfItsBin)
{
    const struct
    {
        int bin;
        std::optional<QByteArray> slot;
    } cases[] = {{4, "ManualFeed"}, {5, "EnvFeed"}, {7, "Auto"},
                 // The queue's own default slot, no bin, a bin it has not:
                 // no slot named, so that the queue feeds as it was set up.
                 {1, std::nullopt}, {0, std::nullopt}, {2, std::nullopt}};
    CupsPrinter queue(u"Envelope Feeder"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bin);
        cups->jobs.clear();
        printEnvelope(queue, c.bin);
        ASSERT_EQ(cups->jobs.size(), 1);
        const FakeCups::Job& job = cups->jobs.first();
        EXPECT_EQ(job.queue, u"Envelope Feeder");
        EXPECT_EQ(job.title, u"Envelopes");
        EXPECT_EQ(job.option("InputSlot"), c.slot);
        EXPECT_EQ(job.option("media"), QByteArray("Env10"));
        EXPECT_TRUE(job.document.startsWith("%PDF"));
    }
}

TEST_F(CupsQueueTest, TheDocumentHandedOverHoldsItsPagesAndItsText)
{
    CupsPrinter queue(u"Envelope Feeder"_s);
    printEnvelope(queue, 4);
    ASSERT_EQ(cups->jobs.size(), 1);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"job.pdf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cups->jobs.first().document);
    file.close();
    EXPECT_TRUE(outputOf(u"pdfinfo"_s, {path}).contains(QRegularExpression(u"Pages:\\s+1\\n"_s)));
    EXPECT_TRUE(outputOf(u"pdftotext"_s, {path, u"-"_s}).contains(u"Ms. Ada Byron"));
}

// A picture drawn on many pages is stored once in the document and drawn
// from there, in the file "Print to PDF" writes and in what a queue
// receives alike; the same pixels in another image object are the same
// picture, and another picture is stored on its own.
TEST_F(CupsQueueTest, APictureDrawnOnManyPagesIsStoredOnce)
{
    QImage disc(90, 90, QImage::Format_ARGB32);
    disc.fill(Qt::white);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x)
            if ((x - 45) * (x - 45) + (y - 45) * (y - 45) < 40 * 40)
                disc.setPixel(x, y, qRgb(0, 0, 0));
    QImage stripe(30, 10, QImage::Format_RGB32);
    stripe.fill(Qt::blue);
    const QImage discAgain = disc.copy();  // as a picture loaded once more
    const QList<QList<const QImage*>> pages = {
        {&disc, &disc, &stripe}, {&discAgain, &stripe}, {&disc}};
    auto print = [&](PrinterDevice& device) {
        auto job = device.startJob(u"Labels"_s);
        for (const QList<const QImage*>& page : pages) {
            job->beginPage(envelope(1));
            for (qsizetype i = 0; i < page.size(); ++i)
                job->drawPicture(QRectF(720 + 1440 * i, 720, 1080, 1080), *page[i]);
        }
        job->finish();
    };

    QTemporaryDir folder;
    PdfPrinter file;
    file.setOutputFile(folder.filePath(u"labels.pdf"_s));
    print(file);
    CupsPrinter queue(u"Envelope Feeder"_s);
    print(queue);
    ASSERT_EQ(cups->jobs.size(), 1);
    const QString received = folder.filePath(u"job.pdf"_s);
    QFile copy(received);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(cups->jobs.first().document);
    copy.close();

    for (const QString& document : {file.outputFile(), received}) {
        SCOPED_TRACE(document.toStdString());
        const QList<test::PdfPlacedImage> placed = test::pdfImages(document);
        ASSERT_EQ(placed.size(), 6);
        // In drawing order: disc, disc, stripe; disc, stripe; disc.
        const int discObject = placed[0].object;
        const int stripeObject = placed[2].object;
        EXPECT_NE(discObject, stripeObject);
        const QList<int> pagesSeen{placed[0].page, placed[1].page, placed[2].page,
                                   placed[3].page, placed[4].page, placed[5].page};
        EXPECT_EQ(pagesSeen, (QList<int>{1, 1, 1, 2, 2, 3}));
        const QList<int> objects{placed[0].object, placed[1].object, placed[2].object,
                                 placed[3].object, placed[4].object, placed[5].object};
        EXPECT_EQ(objects, (QList<int>{discObject, discObject, stripeObject, discObject,
                                       stripeObject, discObject}));
    }
}

TEST_F(CupsQueueTest, AJobTheQueueRefusesRaisesThePrinterError)
{
    CupsPrinter queue(u"Envelope Feeder"_s);
    cups->takes = false;
    EXPECT_EQ(raisedBy([&] { printEnvelope(queue, 4); }), 482);
    EXPECT_EQ(cups->jobs.size(), 1);
}

TEST(SystemCups, AQueueThatIsNotThereOffersNoSlotsAndTakesNoJob)
{
    auto before = installCupsService(nullptr);  // the one that asks libcups
    const QString queue = u"No Such Queue 5d1c"_s;
    EXPECT_TRUE(cupsService().inputSlots(queue).isEmpty());
    QTemporaryDir folder;
    QFile document(folder.filePath(u"job.pdf"_s));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write("%PDF-1.4\n%%EOF\n");
    document.close();
    EXPECT_FALSE(cupsService().submit(queue, u"Envelopes"_s, {{"InputSlot", "Manual"}},
                                      document.fileName()));
    installCupsService(std::move(before));
}

// A queue Qt does not know, taken as present: the printer object then works
// on it as on any queue.
class PresentQueue : public CupsPrinter
{
public:
    using CupsPrinter::CupsPrinter;
    bool isUsable() const override { return true; }
};

TEST_F(CupsQueueTest, TheBinSetOnThePrinterReachesTheQueue)
{
    installPrinters({std::make_shared<PresentQueue>(u"Envelope Feeder"_s)});
    // Set up as its owner set the queue up, which names no slot; then the
    // manual feeder; then a lower tray it has not, which leaves the queue to
    // choose.
    EXPECT_EQ(printer().PaperBin(), 1);
    const struct
    {
        std::optional<int> bin;
        std::optional<QByteArray> slot;
    } cases[] = {{std::nullopt, std::nullopt}, {4, "ManualFeed"}, {2, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bin.value_or(0));
        cups->jobs.clear();
        if (c.bin)
            printer().setPaperBin(*c.bin);
        printer().Print(u"Ms. Ada Byron"_s);
        printer().EndDoc();
        ASSERT_EQ(cups->jobs.size(), 1);
        EXPECT_EQ(cups->jobs.first().option("InputSlot"), c.slot);
    }
}

// The printer set-up, as the user sees it, for a printer of those two.
class PrinterSetupTest : public CupsQueueTest
{
protected:
    void SetUp() override
    {
        CupsQueueTest::SetUp();
        installPrinters({std::make_shared<CupsPrinter>(u"Envelope Feeder"_s),
                         std::make_shared<CupsPrinter>(u"Plain Laser"_s)});
    }

};

TEST_F(PrinterSetupTest, TheSetUpOffersTheQueuesTraysAndHandsBackTheChosenBin)
{
    PrinterSetupChoice choice;
    choice.printerName = u"Envelope Feeder"_s;
    choice.paperSource = 7;
    const SetupSeen seen = showSetup(choice, u"Manual Feed"_s);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.trays, (QStringList{u"Automatic"_s, u"Tray 1"_s, u"Manual Feed"_s,
                                       u"Envelope Feeder"_s}));
    EXPECT_EQ(choice.paperSource, 4);
}

TEST_F(PrinterSetupTest, AQueueWithoutSlotsShowsNoTrayChoiceAndKeepsTheBin)
{
    PrinterSetupChoice choice;
    choice.printerName = u"Plain Laser"_s;
    choice.paperSource = 7;
    const SetupSeen seen = showSetup(choice);
    EXPECT_FALSE(seen.shown);
    EXPECT_TRUE(seen.trays.isEmpty());
    EXPECT_EQ(choice.printerName, u"Plain Laser");
    EXPECT_EQ(choice.paperSource, 7);
}

TEST_F(PrinterSetupTest, ABinTheQueueDoesNotOfferStaysUnlessATrayIsPicked)
{
    PrinterSetupChoice choice;
    choice.printerName = u"Envelope Feeder"_s;
    choice.paperSource = 2;  // a lower tray this queue has not
    showSetup(choice);
    EXPECT_EQ(choice.paperSource, 2);
}

// Queues of a scheduler started for the test on the sample drivers, asked
// through libcups as the program asks them; each job stays unprinted on its
// queue, as the scheduler received it.
class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = installCupsService(nullptr);  // the one that asks libcups
        ASSERT_TRUE(scheduler.failure().isEmpty()) << scheduler.failure().toStdString();
    }

    void TearDown() override
    {
        installPrinters({});
        installCupsService(std::move(previous));
    }

    void addQueue(const QString& name, const QString& driver)
    {
        ASSERT_TRUE(scheduler.addQueue(name, driver)) << scheduler.failure().toStdString();
    }

    PrivateScheduler scheduler;
    std::unique_ptr<CupsService> previous;
};

TEST_F(SchedulerTest, TheQueueReceivesThePaperTrayAndOrientationOfTheJob)
{
    addQueue(u"LaserJet"_s, u"laserjet.ppd"_s);
    addQueue(u"PostScript"_s, u"generic.ppd"_s);
    PageSetup letter;
    letter.pageSize = QPageSize(QPageSize::Letter);
    letter.paperNumber = 1;
    letter.bin = 2;
    PageSetup cassette = letter;
    cassette.bin = 1;
    const struct
    {
        const char* queue;
        PageSetup setup;
        QString media;
        std::optional<QString> slot;
        std::optional<QString> orientation;
    } cases[] = {
        {"LaserJet", envelope(5), u"Env10"_s, u"Envelope"_s, u"landscape"_s},
        {"LaserJet", envelope(4), u"Env10"_s, u"Manual"_s, u"landscape"_s},
        {"LaserJet", letter, u"Letter"_s, u"Tray2"_s, std::nullopt},
        {"PostScript", envelope(4), u"Env10"_s, u"Manual"_s, u"landscape"_s},
        {"PostScript", cassette, u"Letter"_s, u"Upper"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString queueName = QString::fromLatin1(c.queue);
        SCOPED_TRACE(queueName.toStdString() + " bin " + std::to_string(c.setup.bin));
        const int before = scheduler.jobCount(queueName);
        CupsPrinter queue(queueName);
        printPage(queue, c.setup);
        ASSERT_EQ(scheduler.jobCount(queueName), before + 1);
        const QHash<QString, QString> job = scheduler.lastJob(queueName);
        EXPECT_EQ(job.value(u"media"_s), c.media);
        EXPECT_EQ(job.contains(u"InputSlot"_s) ? std::optional(job.value(u"InputSlot"_s)) : std::nullopt,
                  c.slot);
        EXPECT_EQ(job.contains(u"orientation-requested"_s)
                      ? std::optional(job.value(u"orientation-requested"_s))
                      : std::nullopt,
                  c.orientation);
        // The filters would read a "landscape" of the job as its own word.
        EXPECT_FALSE(job.contains(u"landscape"_s)) << job.value(u"landscape"_s).toStdString();
    }
}

TEST_F(SchedulerTest, TheSetUpStartsOnTheQueuesDefaultTrayAndTheJobFeedsFromIt)
{
    const struct
    {
        const char* queue;
        const char* owners;  // the queue's default, set by lpadmin
        const char* users;   // the user's own, in their lpoptions
        QString shown;
        std::optional<QString> slot;  // what the job then feeds from
    } cases[] = {
        {"Owners", "Tray2", nullptr, u"Tray 2"_s, u"Tray2"_s},
        {"Users", nullptr, "Tray3", u"Tray 3"_s, u"Tray3"_s},
        {"Both", "Tray2", "Tray3", u"Tray 3"_s, u"Tray3"_s},
        // The driver's own default: no slot named, the queue chooses.
        {"Neither", nullptr, nullptr, u"Printer Default"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.queue);
        addQueue(name, u"laserjet.ppd"_s);
        if (c.owners) {
            ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-p"_s, name, u"-o"_s,
                                                       u"InputSlot-default="_s
                                                           + QString::fromLatin1(c.owners)}))
                << scheduler.failure().toStdString();
        }
        if (c.users)
            scheduler.setUserOptions(name, u"InputSlot="_s + QString::fromLatin1(c.users));
    }
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.queue);
        SCOPED_TRACE(c.queue);
        auto queue = std::make_shared<CupsPrinter>(name);
        installPrinters({queue});
        // The labels start from the printer's bin, a report from none.
        const int defaultBin = printer().PaperBin();
        for (const int bin : {defaultBin, 0}) {
            PrinterSetupChoice choice;
            choice.printerName = name;
            choice.paperSource = bin;
            EXPECT_EQ(showSetup(choice).current, c.shown) << "from bin " << bin;
            EXPECT_EQ(choice.paperSource, defaultBin);
            // A job from that bin, or one that sets none, feeds from it.
            PageSetup letter;
            letter.pageSize = QPageSize(QPageSize::Letter);
            letter.paperNumber = 1;
            letter.bin = bin;
            printPage(*queue, letter);
            const QHash<QString, QString> job = scheduler.lastJob(name);
            ASSERT_FALSE(job.isEmpty());
            EXPECT_EQ(job.contains(u"InputSlot"_s) ? std::optional(job.value(u"InputSlot"_s))
                                                   : std::nullopt,
                      c.slot)
                << "from bin " << bin;
        }
    }
}

TEST_F(SchedulerTest, TheSetUpListsEachQueuesOwnTraysAndHidesTheRowWithoutThem)
{
    addQueue(u"LaserJet"_s, u"laserjet.ppd"_s);
    addQueue(u"PostScript"_s, u"generic.ppd"_s);
    addQueue(u"Zebra"_s, u"zebra.ppd"_s);
    installPrinters({std::make_shared<CupsPrinter>(u"LaserJet"_s),
                     std::make_shared<CupsPrinter>(u"PostScript"_s),
                     std::make_shared<CupsPrinter>(u"Zebra"_s)});
    const struct
    {
        const char* queue;
        QStringList trays;
    } cases[] = {
        {"LaserJet", {u"Printer Default"_s, u"Tray 1"_s, u"Tray 2"_s, u"Tray 3"_s, u"Tray 4"_s,
                      u"Manual Feed"_s, u"Envelope Feed"_s}},
        {"PostScript", {u"Printer Default"_s, u"Cassette"_s, u"Manual Feed"_s}},
        {"Zebra", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        PrinterSetupChoice choice;
        choice.printerName = QString::fromLatin1(c.queue);
        choice.paperSource = 7;
        const SetupSeen seen = showSetup(choice);
        EXPECT_EQ(seen.shown, !c.trays.isEmpty());
        EXPECT_EQ(seen.trays, c.trays);
    }
}

TEST_F(SchedulerTest, AJobTheQueueRefusesRaisesThePrinterErrorAndIsMarkedRefused)
{
    addQueue(u"Refusing"_s, u"laserjet.ppd"_s);
    ASSERT_TRUE(scheduler.admin(u"cupsreject"_s, {u"Refusing"_s}));
    installPrinters({std::make_shared<CupsPrinter>(u"Refusing"_s)});
    printer().Print(u"Ms. Ada Byron"_s);
    EXPECT_EQ(raisedBy([] { printer().EndDoc(); }), 482);
    EXPECT_TRUE(printer().documentRefused());
    EXPECT_EQ(scheduler.jobCount(u"Refusing"_s), 0);

    // Taken again, the next document clears the mark.
    ASSERT_TRUE(scheduler.admin(u"cupsaccept"_s, {u"Refusing"_s}));
    printer().Print(u"Ms. Ada Byron"_s);
    EXPECT_EQ(raisedBy([] { printer().EndDoc(); }), 0);
    EXPECT_FALSE(printer().documentRefused());
    EXPECT_EQ(scheduler.jobCount(u"Refusing"_s), 1);
}

// The queue is asked whether it is still there before a document begins,
// not at every drawing of one: a document whose queue went away meanwhile
// is drawn to its end and refused once, when it is handed over.
TEST_F(SchedulerTest, AQueueThatGoesAwayDuringADocumentRefusesItOnceAtTheEnd)
{
    addQueue(u"Leaving"_s, u"laserjet.ppd"_s);
    installPrinters({std::make_shared<CupsPrinter>(u"Leaving"_s)});
    printer().Print(u"Ms. Ada Byron"_s);
    ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-x"_s, u"Leaving"_s}));
    EXPECT_EQ(raisedBy([] { printer().Print(u"12 Oak Street"_s); }), 0);
    EXPECT_EQ(raisedBy([] { printer().EndDoc(); }), 482);
    EXPECT_TRUE(printer().documentRefused());
    // With no document open the queue is asked again, and is not there.
    EXPECT_EQ(raisedBy([] { printer().Print(u"Ms. Ada Byron"_s); }), 482);
}

// A turned envelope lands on the queue's paper where it landed when Qt's
// own engine drew the page for the queue: the paper as it lies, the text an
// inch from the corner of the printable area (51 by 102 points in).
TEST_F(SchedulerTest, ATurnedEnvelopeLandsWhereItAlwaysHas)
{
    addQueue(u"LaserJet"_s, u"laserjet.ppd"_s);
    CupsPrinter queue(u"LaserJet"_s);
    printPage(queue, envelope(5));
    const QString document = scheduler.lastDocument(u"LaserJet"_s);
    EXPECT_TRUE(outputOf(u"pdfinfo"_s, {document})
                    .contains(QRegularExpression(u"Page size:\\s+684 x 297 pts"_s)));
    const struct
    {
        QString word;
        double xMin, yMin, xMax, yMax;
    } landed[] = {{u"Ms."_s, 123.000, 174.000, 142.332, 187.407},
                  {u"Ada"_s, 145.001, 174.000, 166.350, 187.407},
                  {u"Byron"_s, 169.685, 174.000, 201.029, 187.407}};
    for (const auto& was : landed) {
        SCOPED_TRACE(was.word.toStdString());
        const QRectF box = test::pdfWordBox(document, was.word);
        EXPECT_NEAR(box.left(), was.xMin, 0.1);
        EXPECT_NEAR(box.top(), was.yMin, 0.1);
        EXPECT_NEAR(box.right(), was.xMax, 0.1);
        EXPECT_NEAR(box.bottom(), was.yMax, 0.1);
    }
}

} // namespace
