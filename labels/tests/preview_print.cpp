// Printing from the preview: the print range dialog, copies as jobs (each
// asking for its file on a printer that writes files), the envelope feed, the
// printer set-up and the printer selection dialog.

#include "previewfixture.h"

#include "foundation/common/isloaded.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/frmprint.h"
#include "labels/preview/frmselectprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/layoutcheck.h"

#include <QComboBox>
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

// Drives the preview form and its print dialogs against recording printers and a fake label
// control, then checks what reached the control and the shared printer. A test installs its
// printers, opens a preview on a number of labels, queues the user's answers and calls the form's
// print or set-up method. Answers have to be queued first, because those calls return only when
// the dialog has been dealt with. The printer, the options and the loaded forms are shared state
// that outlives a single call, which is why later steps can see what earlier ones left.
class PreviewPrint : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        first = std::make_shared<RecordingPrinter>(u"Office Laser"_s);
        second = std::make_shared<RecordingPrinter>(u"Label Writer"_s);
        second->bins = {4, 7};
        installPrinters({first, second});
        // The factory has to be in place before a preview is created, because fake() casts the
        // form's control to FakeLabel without a check.
        frmEnvix::setControlFactory([](QWidget* parent) { return new FakeLabel(parent); });
        SetSOption(1, u"8160 - Address"_s);
    }
    void TearDown() override
    {
        PreviewTest::TearDown();
        frmEnvix::setControlFactory({});
        installPrinters({});
        // Going through PrintSetup turns default tracking off, even on Cancel. The printer object
        // is shared, so it is turned on again here for the tests that follow.
        printer().setTrackDefault(true);
    }

    // Valid only for a preview whose control came from the factory set in SetUp; the static_cast
    // would not notice another type.
    static FakeLabel& fake(frmEnvix* preview) { return *static_cast<FakeLabel*>(preview->vuLabel1); }

    // The labels are set before LoadEnvix so that the form loads with that count. Calls recorded
    // during loading are dropped, so a test's expected list holds only what it caused itself.
    frmEnvix* open(int count)
    {
        setLabels(count);
        frmEnvix* preview = frmEnvix::instance();
        preview->LoadEnvix();
        fake(preview).calls.clear();
        return preview;
    }

    // Prints with the user's answer in the range dialog given by `answer`.
    static void printWith(frmEnvix* preview, std::function<void(frmPrint&)> answer)
    {
        // The timer is queued before PrintItNow and fires from the event loop that runs while the
        // dialog is open. The answer must close or hide the dialog, or PrintItNow would not
        // return. A failed ASSERT here leaves only the lambda, not the test.
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<frmPrint*>(Forms::find(u"frmPrint"_s));
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
        });
        preview->PrintItNow();
    }

    std::shared_ptr<RecordingPrinter> first;
    std::shared_ptr<RecordingPrinter> second;
};

TEST_F(PreviewPrint, CancelPrintsNothingAndTouchesNothing)
{
    frmEnvix* preview = open(75);
    FakeLabel& label = fake(preview);
    // Position 5 and bin 3 are set by hand so that the checks at the end can tell "left alone"
    // from "written again".
    label.setEnvelopePosition(5);
    label.SheetProperties()->setPaperBinNum(3);
    printWith(preview, [](frmPrint& dialog) {
        EXPECT_EQ(dialog.lblPrinter->text(), u"Office Laser");
        EXPECT_TRUE(dialog.optAll->isChecked());
        EXPECT_FALSE(dialog.txtFrom->isEnabled());
        EXPECT_EQ(dialog.txtFrom->text(), u"1");
        // The last page follows from 30 labels to a sheet: 75 labels fill two sheets and put 15 on
        // a third.
        EXPECT_EQ(dialog.txtTo->text(), u"3");
        EXPECT_EQ(dialog.txtCopies->text(), u"1");
        dialog.cmdCancel->click();
    });
    // Cancel unloads the dialog, whereas OK only hides it and keeps its contents for the next
    // print.
    EXPECT_FALSE(IsLoaded(u"frmPrint"_s));
    EXPECT_TRUE(label.calls.isEmpty());
    EXPECT_EQ(label.EnvelopePosition(), 5);
    EXPECT_EQ(label.SheetProperties()->PaperBinNum(), 3);
}

// Enter in the range dialog presses OK, the button drawn as the default,
// wherever the focus is; a range at fault is told once, as OK tells it.
TEST_F(PreviewPrint, EnterPressesOk)
{
    frmEnvix* preview = open(75);
    FakeLabel& label = fake(preview);
    bool printedByEnter = false;
    printWith(preview, [&](frmPrint& dialog) {
        EXPECT_TRUE(dialog.cmdOK->isDefault());
        dialog.txtCopies->setText(u"2"_s);
        // The focus is put on a radio button, away from OK, so the key press has to reach OK as
        // the default button.
        dialog.optAll->setFocus();
        QTest::keyClick(dialog.optAll, Qt::Key_Return);
        printedByEnter = !dialog.isVisible();
        // If Enter did not close the dialog, Cancel does, so that PrintItNow returns and the test
        // fails on its check instead of hanging.
        if (!printedByEnter)
            dialog.cmdCancel->click();
    });
    EXPECT_TRUE(printedByEnter);
    EXPECT_EQ(label.calls, (QStringList{u"PrintRange 1 75"_s, u"PrintRange 1 75"_s}));

    label.calls.clear();
    // Just one answer is queued, for the one message that a single press should bring.
    scriptedPrompts().answer(vbOK);
    printWith(preview, [&](frmPrint& dialog) {
        dialog.txtCopies->setText(u"0"_s);
        // The keypad key is a separate key code in Qt, Key_Enter as against Key_Return, so it is
        // tried as well.
        QTest::keyClick(dialog.txtCopies, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(dialog.isVisible()) << "one press, one check";
        dialog.cmdCancel->click();
    });
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(scriptedPrompts().asked.last().text, u"Number of Copies must be 1 or greater"_s);
    EXPECT_TRUE(label.calls.isEmpty());
}

TEST_F(PreviewPrint, CopiesAreSeparateJobsOfTheChosenRange)
{
    // Three different values, so that a mix-up would show: they come out below as envelope
    // position 4, offset 2 and automatic feed off.
    SetNOption(400, 4);
    SetNOption(401, 2);
    SetNOption(402, 0);
    frmEnvix* preview = open(75);
    printWith(preview, [](frmPrint& dialog) {
        dialog.optPages->click();
        EXPECT_TRUE(dialog.txtFrom->isEnabled());
        dialog.txtFrom->setText(u"2"_s);
        dialog.txtTo->setText(u"3"_s);
        dialog.txtCopies->setText(u"3"_s);
        dialog.cmdOK->click();
    });
    FakeLabel& label = fake(preview);
    // Pages become label numbers. Page 2 starts at (2 - 1) * 30 + 1 = 31, and page 3 would end at
    // 90 but is cut to the 75 labels there are. Three copies give three equal calls, not one call
    // with a count.
    EXPECT_EQ(label.calls, (QStringList{u"PrintRange 31 75"_s, u"PrintRange 31 75"_s,
                                        u"PrintRange 31 75"_s}));
    EXPECT_EQ(label.EnvelopePosition(), 4);
    EXPECT_EQ(label.EnvelopeOffset(), 2);
    EXPECT_FALSE(label.EnvelopeAuto());
    EXPECT_EQ(label.SheetProperties()->PaperBinNum(), 7);
    // OK hides the dialog; it stays loaded with what the user chose.
    ASSERT_TRUE(IsLoaded(u"frmPrint"_s));
    auto* dialog = qobject_cast<frmPrint*>(Forms::find(u"frmPrint"_s));
    EXPECT_FALSE(dialog->isVisible());

    // Next time: Pages and From as left, To and its bound renewed; "All"
    // then prints every sheet, whatever the disabled From box holds.
    setLabels(95);
    preview->LoadEnvix();
    label.calls.clear();
    printWith(preview, [](frmPrint& dialog) {
        EXPECT_TRUE(dialog.optPages->isChecked());
        EXPECT_EQ(dialog.txtFrom->text(), u"2");
        // 95 labels at 30 to a sheet need four sheets, so To moves from 3 to 4 while From keeps
        // the user's 2.
        EXPECT_EQ(dialog.txtTo->text(), u"4");
        EXPECT_EQ(dialog.txtToTag, u"4");
        EXPECT_EQ(dialog.txtCopies->text(), u"3");
        dialog.optAll->click();
        dialog.txtCopies->setText(u"1"_s);
        dialog.cmdOK->click();
    });
    EXPECT_EQ(label.calls, QStringList{u"PrintRange 1 95"_s});
}

// Works on the dialog alone, without a preview, so the highest page is set by hand through
// txtToTag. Each case has one fault and expects one message, the focus on the box named, and the
// dialog still open.
TEST_F(PreviewPrint, RangeDialogMessagesPutTheFocusOnTheBoxAtFault)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* copies;
        const char* message;
        const char* focus;
        const char* copiesAfter;
    };
    const Case cases[] = {
        {"3", "2", "1", "Ending Page must be equal to or larger than Starting Page", "txtTo", "1"},
        {"abc", "2", "1", "Starting Page must be between 1 and 5", "txtFrom", "1"},
        {"1", "9", "1", "Ending Page must be between 1 and 5", "txtTo", "1"},
        {"1", "2", "0", "Number of Copies must be 1 or greater", "txtCopies", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto* dialog = Forms::findOrCreate<frmPrint>(u"frmPrint"_s);
        dialog->show();
        dialog->txtToTag = u"5"_s;
        dialog->optPages->click();
        dialog->txtFrom->setText(QString::fromUtf8(c.from));
        dialog->txtTo->setText(QString::fromUtf8(c.to));
        dialog->txtCopies->setText(QString::fromUtf8(c.copies));
        // Cleared for each case, so that a size of 1 below counts this case's messages alone.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        dialog->cmdOK->click();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Print Error");
        EXPECT_EQ(scriptedPrompts().asked[0].style, vbOKOnly);
        // QWidget::focusWidget gives the child that last took the focus within this window, so the
        // check does not need the window to be active.
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName(), QString::fromUtf8(c.focus));
        EXPECT_EQ(dialog->txtCopies->text(), QString::fromUtf8(c.copiesAfter));
        EXPECT_TRUE(dialog->isVisible());
        // The dialog is found by name and reused while loaded, so it is unloaded here and pending
        // events are run before the next case asks for it.
        Forms::unload(dialog);
        DoEvents();
    }
}

TEST_F(PreviewPrint, PrinterSetupTakesTheChosenPrinterAndSettings)
{
    frmEnvix* preview = open(3);
    // Cancel: nothing changes, but the printer no longer follows the default.
    scriptedPrompts().answerSetup(std::nullopt);
    preview->PrintSetup();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const PrinterSetupChoice shown = scriptedPrompts().asked[0].setup;
    EXPECT_EQ(shown.printerName, u"Office Laser");
    EXPECT_EQ(shown.paperSource, 7);
    EXPECT_EQ(shown.copies, 1);
    EXPECT_EQ(printer().device(), first);
    EXPECT_FALSE(printer().TrackDefault());

    // OK on the other printer, named in another case.
    PrinterSetupChoice choice;
    choice.printerName = u"label writer"_s;
    choice.orientation = 2;
    // Bin 4 is one of the two bins SetUp gave to the second printer.
    choice.paperSource = 4;
    choice.duplex = 2;
    choice.copies = 2;
    choice.colorMode = 1;
    choice.printQuality = 300;
    scriptedPrompts().answerSetup(choice);
    preview->PrintSetup();
    EXPECT_EQ(printer().device(), second);
    EXPECT_EQ(printer().Orientation(), 2);
    EXPECT_EQ(printer().PaperBin(), 4);
    EXPECT_EQ(printer().Duplex(), 2);
    EXPECT_EQ(printer().Copies(), 2);
    EXPECT_EQ(printer().ColorMode(), 1);
    EXPECT_EQ(printer().PrintQuality(), 300);

    // The printer already current keeps its place and takes the settings.
    choice.printerName = u"LABEL WRITER"_s;
    // Only the copies differ from the round before, 2 to 5, so the last check shows that settings
    // are applied even when the printer does not change.
    choice.copies = 5;
    scriptedPrompts().answerSetup(choice);
    preview->PrintSetup();
    EXPECT_EQ(printer().device(), second);
    EXPECT_EQ(printer().Copies(), 5);
    // Every scripted answer was used, so each PrintSetup call did ask.
    EXPECT_TRUE(scriptedPrompts().pending() == 0);
}

TEST_F(PreviewPrint, PrinterSelectionDialog)
{
    // The current printer is found without regard to case.
    auto odd = std::make_shared<RecordingPrinter>(u"OFFICE LASER"_s);
    installPrinters({second, odd});
    printer().setDevice(odd);
    auto* dialog = Forms::create<frmSelectPrinter>();
    EXPECT_EQ(dialog->cmbPrinter->count(), 2);
    // The current printer stands second in the list, so a dialog that just selected the first
    // entry would fail here.
    EXPECT_EQ(dialog->cmbPrinter->currentText(), u"OFFICE LASER");
    Forms::unload(dialog);
    DoEvents();

    // OK points the preview's control at the printer only in "L" or "M".
    frmEnvix* preview = open(2);
    for (const char* activity : {"M", "L", "B"}) {
        SCOPED_TRACE(activity);
        // Each pass starts again from the other printer and a cleared device name; otherwise the
        // result of the pass before could satisfy the checks.
        printer().setDevice(odd);
        fake(preview).setDeviceName(QString());
        CurrentActivity = QString::fromUtf8(activity);
        dialog = Forms::create<frmSelectPrinter>();
        // Index 0 is "Label Writer", following the order given to installPrinters.
        dialog->cmbPrinter->setCurrentIndex(0);
        dialog->cmdOK->click();
        DoEvents();
        EXPECT_EQ(printer().device(), second);
        // The shared printer changes in all three activities, but under "B" the control's device
        // name stays as it was reset.
        EXPECT_EQ(fake(preview).DeviceName(),
                  QString::fromUtf8(activity) == u"B" ? QString() : u"Label Writer"_s);
        EXPECT_FALSE(IsLoaded(u"frmSelectPrinter"_s));
    }

    // No printers: OK does nothing and the dialog stays.
    installPrinters({});
    dialog = Forms::create<frmSelectPrinter>();
    EXPECT_EQ(dialog->cmbPrinter->count(), 0);
    dialog->cmdOK->click();
    EXPECT_TRUE(IsLoaded(u"frmSelectPrinter"_s));
    dialog->cmdCancel->click();
    DoEvents();
    EXPECT_FALSE(IsLoaded(u"frmSelectPrinter"_s));
    // With no printer to choose, OK is ignored silently: no message was asked for.
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PreviewPrint, TheRangeDialogShowsThePrinterApartFromItsCaption)
{
    auto pdf = std::make_shared<PdfPrinter>();
    installPrinters({pdf});
    auto* dialog = Forms::findOrCreate<frmPrint>(u"frmPrint"_s);
    dialog->show();
    DoEvents();
    ASSERT_EQ(dialog->lblPrinter->text(), u"Print to PDF");
    EXPECT_EQ(dialog->Label1->text(), u"Printer:");
    // The caption's text fits its label, and a gap lies before the name.
    const int caption = dialog->Label1->fontMetrics().horizontalAdvance(dialog->Label1->text());
    EXPECT_LE(caption, dialog->Label1->contentsRect().width());
    // QRect::right() is left + width - 1, so right() + 1 is the first column past the caption.
    // With left 10 and width 50 that is 60, and the name must start at 61 or later.
    EXPECT_LT(dialog->Label1->geometry().right() + 1, dialog->lblPrinter->geometry().left());
    EXPECT_LT(dialog->lblPrinter->geometry().right(), dialog->cmdOK->geometry().left());
    // The faults are joined into one string, so a failure prints them instead of only a count.
    EXPECT_EQ(layoutFaults(dialog).join(u'\n'), QString());
    Forms::unload(dialog);
}

TEST_F(PreviewPrint, EachCopyToAFileAsksForItsFileBeforeItPrintsAndCancelStopsTheRest)
{
    auto pdf = std::make_shared<PdfPrinter>();
    installPrinters({pdf});
    const QTemporaryDir out;
    // The label mode supplies the suggested file name, "Envelopes.pdf", checked below.
    labelRun().LabelMode = u"Envelopes"_s;
    frmEnvix* preview = open(75);
    FakeLabel& label = fake(preview);
    QList<int> printedBeforeAsking;
    // Notes how many print calls had been made at each question. The result 0, 1, 2 proves that
    // each file is asked for just before its own copy, not all at the start.
    scriptedPrompts().onAsk = [&] { printedBeforeAsking.append(int(label.calls.size())); };
    scriptedPrompts().answerFile(out.filePath(u"first.pdf"_s));
    scriptedPrompts().answerFile(out.filePath(u"second.pdf"_s));
    // The third question is cancelled, so of three copies only two are printed.
    scriptedPrompts().answerFile(std::nullopt);
    printWith(preview, [](frmPrint& dialog) {
        dialog.txtCopies->setText(u"3"_s);
        dialog.cmdOK->click();
    });
    // The callback refers to locals of this test and must not outlive them.
    scriptedPrompts().onAsk = nullptr;
    EXPECT_EQ(label.calls, (QStringList{u"PrintRange 1 75"_s, u"PrintRange 1 75"_s}));
    EXPECT_EQ(printedBeforeAsking, (QList<int>{0, 1, 2}));
    ASSERT_EQ(scriptedPrompts().asked.size(), 3);
    EXPECT_EQ(scriptedPrompts().asked[0].file.fileName,
              shellFolderPath(CSIDL_PERSONAL) + u"/Envelopes.pdf"_s);
    // The second suggestion moves to the folder of the first chosen file but keeps the name from
    // the label mode, not "first.pdf".
    EXPECT_EQ(scriptedPrompts().asked[1].file.fileName, out.filePath(u"Envelopes.pdf"_s));
    // The fake control prints nothing, and no file chosen for it is kept
    // for a later document: that one asks.
    scriptedPrompts().answerFile(std::nullopt);
    EXPECT_FALSE(pdf->chooseNextFile(u"Labels"_s));
    // The count going from 3 to 4 shows that the refusal came from a fresh question.
    EXPECT_EQ(scriptedPrompts().asked.size(), 4);
}

} // namespace
} // namespace pendrel::test
