// The preview's File > Print and Printer Setup when the print queue they were
// to use went away while the preview was open: one box in the program's own
// words, then the printers that are (or "Print to PDF") to choose from, and
// the run printed where the user chose, or nothing when they cancel. The
// queues are a scheduler's started for the test.

#include "previewfixture.h"

#include "foundation/common/isloaded.h"
#include "labels/labelcontrol/labellibrary.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/frmprint.h"
#include "labels/preview/frmselectprinter.h"
#include "platform/printer/printer.h"
#include "tests/support/gonequeues.h"
#include "tests/support/outcomes.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

const QString& Front = FrontQueue;
const QString& Back = BackQueue;
const QString& Pdf = PdfPrinterName;

class PreviewQueueGone : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        setLabelLibraryPath(QStringLiteral(PENDREL_LABEL_LIBRARY));
        SetSOption(1, u"5160 - Address"_s);
        ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
    }
    void TearDown() override
    {
        PreviewTest::TearDown();
        installPrinters({});
        setLabelLibraryPath(QString());
    }

    void remove(const QString& queue) { ASSERT_TRUE(queues.remove(queue)); }

    frmEnvix* open(int count)
    {
        setLabels(count);
        labelRun().LabelMode = u"Labels"_s;
        frmEnvix* preview = frmEnvix::instance();
        EXPECT_NE(preview->vuLabel1, nullptr);
        preview->LoadEnvix();
        return preview;
    }

    // What the printer choice offered: the printer chosen, then the list.
    struct Offered
    {
        QString chosen;
        QStringList list;
    };

    // Picks a printer in the printer choice (empty: Cancel).
    static std::function<void(Form&)> choose(const QString& name, Offered* seen)
    {
        return [name, seen](Form& form) {
            auto& chooser = static_cast<frmSelectPrinter&>(form);
            seen->chosen = chooser.cmbPrinter->currentText();
            for (int i = 0; i < chooser.cmbPrinter->count(); ++i)
                seen->list << chooser.cmbPrinter->itemText(i);
            if (name.isEmpty()) {
                chooser.cmdCancel->click();
                return;
            }
            chooser.cmbPrinter->setCurrentIndex(chooser.cmbPrinter->findText(name));
            chooser.cmdOK->click();
        };
    }

    // OK or Cancel in the range dialog, noting the printer it names.
    static std::function<void(Form&)> range(bool ok, QString* named,
                                            std::function<void(frmPrint&)> before = {})
    {
        return [ok, named, before](Form& form) {
            auto& dialog = static_cast<frmPrint&>(form);
            *named = dialog.lblPrinter->text();
            if (before)
                before(dialog);
            (ok ? dialog.cmdOK : dialog.cmdCancel)->click();
        };
    }

    // File > Print, answering each dialog by its name as it is shown. A
    // dialog still waiting when no answer is left for it, or long after the
    // one expected should have come, is unloaded as a failure.
    static void print(frmEnvix* preview,
                      QList<std::pair<QString, std::function<void(Form&)>>> answers)
    {
        QTimer poll;
        QElapsedTimer waiting;
        waiting.start();
        QObject::connect(&poll, &QTimer::timeout, [&answers, &waiting] {
            if (!answers.isEmpty()) {
                Form* form = Forms::find(answers.first().first);
                if (form && form->isShownModally() && form->isVisible()) {
                    const auto answer = answers.takeFirst().second;
                    answer(*form);
                    waiting.restart();
                    return;
                }
            }
            if (waiting.elapsed() < 60000)
                return;
            for (const QString& name : {u"frmSelectPrinter"_s, u"frmPrint"_s})
                if (Form* stuck = Forms::find(name); stuck && stuck->isShownModally()) {
                    ADD_FAILURE() << name.toStdString() << " was left waiting";
                    Forms::unload(stuck);
                }
        });
        poll.start(0);
        preview->PrintItNow();
        poll.stop();
        EXPECT_TRUE(answers.isEmpty()) << "not shown: " << answers.first().first.toStdString();
    }

    GoneQueues queues;
};

// The default queue gone, another one, and every queue: one box, the
// printers that are offered with the one in the gone one's place chosen,
// and the run printed in full where the user picked.
TEST_F(PreviewQueueGone, PrintTellsOnceAndPrintsWhereTheUserChooses)
{
    const QTemporaryDir out;
    const struct
    {
        const char* name;
        QString current;
        QStringList removed;
        Offered offered;
        QString pick;
    } cases[] = {
        {"the default queue", Front, {Front}, {Back, {Back, Pdf}}, Back},
        {"another queue", Back, {Back}, {Front, {Front, Pdf}}, Front},
        {"every queue", Front, {Front, Back}, {Pdf, {Pdf}}, Pdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
        ASSERT_TRUE(selectPrinterByName(c.current));
        frmEnvix* preview = open(40);
        for (const QString& queue : c.removed)
            remove(queue);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        const QString file = out.filePath(QString::fromUtf8(c.name) + u".pdf"_s);
        if (c.pick == Pdf)
            scriptedPrompts().answerFile(file);
        const int before = c.pick == Pdf ? 0 : queues.scheduler.jobCount(c.pick);
        Offered offered;
        QString named;
        print(preview, {{u"frmSelectPrinter"_s, choose(c.pick, &offered)},
                        {u"frmPrint"_s, range(true, &named)}});
        EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(c.current)});
        EXPECT_EQ(offered.chosen, c.offered.chosen);
        EXPECT_EQ(offered.list, c.offered.list);
        EXPECT_EQ(named, c.pick);
        const QString document = c.pick == Pdf ? file : queues.scheduler.lastDocument(c.pick);
        if (c.pick != Pdf) {
            EXPECT_EQ(queues.scheduler.jobCount(c.pick), before + 1);
        }
        EXPECT_TRUE(outputOf(u"pdftotext"_s, {document, u"-"_s}).contains(u"Name 40"_s));

        // Said once: the next print names the printer chosen and asks nothing.
        scriptedPrompts().asked.clear();
        print(preview, {{u"frmPrint"_s, range(false, &named)}});
        EXPECT_EQ(named, c.pick);
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
        Forms::unload(preview);
        DoEvents();
    }
}

// The ways a dialog is left without its OK.
enum class Dismiss { Cancel, Escape, Close };

struct Dismissal
{
    const char* name;
    Dismiss how;
};

const Dismissal dismissals[] = {
    {"Cancel", Dismiss::Cancel},
    {"Escape", Dismiss::Escape},
    {"closed", Dismiss::Close},
};

// Leaves the dialog that way: its Cancel button, the Escape key where the
// focus is, or closing the window.
void dismiss(Form& form, QPushButton* cancel, Dismiss how)
{
    switch (how) {
    case Dismiss::Cancel:
        cancel->click();
        break;
    case Dismiss::Escape:
        QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);
        break;
    case Dismiss::Close:
        form.close();
        break;
    }
}

// The printer choice offered for a gone queue, left without OK before the
// range dialog or after it: the print is cancelled, nothing is printed, and
// the printer in the gone one's place stays current for the next print.
TEST_F(PreviewQueueGone, LeavingThePrinterChoiceCancelsThePrint)
{
    for (const bool whileOpen : {false, true})
        for (const Dismissal& d : dismissals) {
            SCOPED_TRACE(std::string(whileOpen ? "gone while the range dialog is open, "
                                               : "gone before the print, ")
                         + d.name);
            ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
            frmEnvix* preview = open(40);
            scriptedPrompts().asked.clear();
            scriptedPrompts().answer(vbOK);
            Offered offered;
            QString named;
            const auto leave = [d, &offered](Form& form) {
                auto& chooser = static_cast<frmSelectPrinter&>(form);
                for (int i = 0; i < chooser.cmbPrinter->count(); ++i)
                    offered.list << chooser.cmbPrinter->itemText(i);
                dismiss(chooser, chooser.cmdCancel, d.how);
            };
            if (whileOpen)
                print(preview, {{u"frmPrint"_s, range(true, &named, [this](frmPrint&) { remove(Front); })},
                                {u"frmSelectPrinter"_s, leave}});
            else {
                remove(Front);
                print(preview, {{u"frmSelectPrinter"_s, leave}});
            }
            EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Front)});
            EXPECT_EQ(offered.list, (QStringList{Back, Pdf}));
            EXPECT_EQ(printer().DeviceName(), Back);
            EXPECT_EQ(queues.scheduler.jobCount(Back), 0);
            EXPECT_FALSE(IsLoaded(u"frmSelectPrinter"_s));
            EXPECT_EQ(preview->LabelPagenofn->text(), u"Page 1 of 2");

            // The next print names the printer in the gone one's place.
            scriptedPrompts().asked.clear();
            print(preview, {{u"frmPrint"_s, range(false, &named)}});
            EXPECT_EQ(named, Back);
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            Forms::unload(preview);
            DoEvents();
        }
}

// The range dialog left without OK prints nothing and unloads it.
TEST_F(PreviewQueueGone, LeavingTheRangeDialogPrintsNothing)
{
    frmEnvix* preview = open(40);
    for (const Dismissal& d : dismissals) {
        SCOPED_TRACE(d.name);
        print(preview, {{u"frmPrint"_s, [d](Form& form) {
                             dismiss(form, static_cast<frmPrint&>(form).cmdCancel, d.how);
                         }}});
        EXPECT_FALSE(IsLoaded(u"frmPrint"_s));
        EXPECT_EQ(queues.scheduler.jobCount(Front), 0);
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// The queue goes while the range dialog is open: OK tells once, offers the
// printers that are, and comes back to the dialog on the one picked, with the
// range the user typed; its OK prints that range there.
TEST_F(PreviewQueueGone, AQueueGoneWhileTheRangeDialogIsOpenComesBackToIt)
{
    frmEnvix* preview = open(75);
    scriptedPrompts().answer(vbOK);
    Offered offered;
    QString first;
    QString second;
    QString from;
    print(preview,
          {{u"frmPrint"_s, range(true, &first,
                                 [this](frmPrint& dialog) {
                                     dialog.optPages->click();
                                     dialog.txtFrom->setText(u"2"_s);
                                     dialog.txtTo->setText(u"2"_s);
                                     remove(Front);
                                 })},
           {u"frmSelectPrinter"_s, choose(Back, &offered)},
           {u"frmPrint"_s, range(true, &second, [&from](frmPrint& dialog) {
                from = dialog.txtFrom->text() + u"-"_s + dialog.txtTo->text();
            })}});
    EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Front)});
    EXPECT_EQ(first, Front);
    EXPECT_EQ(offered.list, (QStringList{Back, Pdf}));
    EXPECT_EQ(second, Back);
    EXPECT_EQ(from, u"2-2");
    ASSERT_EQ(queues.scheduler.jobCount(Back), 1);
    const QString text = outputOf(u"pdftotext"_s, {queues.scheduler.lastDocument(Back), u"-"_s});
    EXPECT_TRUE(text.contains(u"Name 31"_s));
    EXPECT_TRUE(text.contains(u"Name 60"_s));
    EXPECT_FALSE(text.contains(u"Name 30"_s));
    EXPECT_FALSE(text.contains(u"Name 61"_s));
}

// Printer Setup with the queue gone: one box, and the set-up starts on the
// printer in its place; its choice is taken.
TEST_F(PreviewQueueGone, PrinterSetupTellsOnceAndStartsOnThePrinterLeft)
{
    frmEnvix* preview = open(40);
    remove(Front);
    scriptedPrompts().answer(vbOK);
    PrinterSetupChoice choice;
    choice.printerName = Pdf;
    choice.orientation = 2;
    choice.paperSource = 7;
    scriptedPrompts().answerSetup(choice);
    preview->PrintSetup();
    EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Front)});
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[1].setup.printerName, Back);
    EXPECT_EQ(printer().DeviceName(), Pdf);
    EXPECT_EQ(printer().Orientation(), 2);

    // The set-up of a queue that goes while it is open is not put on
    // another printer.
    selectPrinterByName(Back);
    choice.printerName = Back;
    scriptedPrompts().asked.clear();
    scriptedPrompts().onAsk = [this] {
        if (scriptedPrompts().asked.size() == 1)
            remove(Back);
    };
    scriptedPrompts().answerSetup(choice);
    scriptedPrompts().answer(vbOK);
    preview->PrintSetup();
    scriptedPrompts().onAsk = nullptr;
    EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Back)});
    EXPECT_EQ(printer().DeviceName(), Pdf);
    EXPECT_EQ(printer().Orientation(), 1);
}

} // namespace
} // namespace pendrel::test
