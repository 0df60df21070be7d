/*
 * Shows a modal list of printers and turns the picked name into the program's current printer.
 * Loading the form clears the result flag and fills the list. OK hands the selected text to
 * selectPrinterByName, keeps its answer in that flag and unloads the form, while Cancel unloads it
 * with the flag still false. choosePrinterInPlaceOfGone reads the flag only after the modal
 * showing has ended, so it has to outlive the unload.
 */
#include "labels/preview/frmselectprinter.h"

#include "foundation/errors/steps.h"
#include "foundation/shellstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "labelctl/include/vulabel.h"
#include "labels/preview/frmenvix.h"
#include "platform/forms/forms.h"
#include "platform/printer/goneprinter.h"
#include "platform/printer/printer.h"
#include "platform/runtime/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {
constexpr char16_t kModule[] = u"frmSelectPrinter";
}

bool selectPrinterByName(const QString& name)
{
    for (const std::shared_ptr<PrinterDevice>& device : Printers()) {
        if (device->deviceName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        printer().setDevice(device);
        if (CurrentActivity == u"L" || CurrentActivity == u"M") {
            // The preview may not be loaded, or may have no control yet; the current printer is
            // changed either way.
            if (frmEnvix* preview = frmEnvix::loadedInstance(); preview && preview->vuLabel1)
                preview->vuLabel1->setDeviceName(device->deviceName());
        }
        return true;
    }
    return false;
}

PrinterInPlace choosePrinterInPlaceOfGone()
{
    // Taken before printerToOffer runs, so the comparison below is with the printer that was
    // current on entry. It compares pointers, not names.
    const std::shared_ptr<PrinterDevice> current = printer().device();
    const std::shared_ptr<PrinterDevice> offered = printerToOffer(current);
    if (offered == current)
        return PrinterInPlace::There;
    auto* chooser = Forms::findOrCreate<frmSelectPrinter>(u"frmSelectPrinter"_s);
    chooser->showModal();
    return chooser->chosen() ? PrinterInPlace::Chosen : PrinterInPlace::Cancelled;
}

frmSelectPrinter::frmSelectPrinter() : Form(u"frmSelectPrinter"_s)
{
    setWindowTitle(u"Select Printer"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    Frame1 = new QGroupBox(u"Printer"_s, central);
    setGeometryTwips(Frame1, 120, 120, 4815, 975);
    Label1 = new QLabel(u"Name:"_s, Frame1);
    setGeometryTwips(Label1, 120, 420, 615, 255);
    cmbPrinter = new QComboBox(Frame1);
    cmbPrinter->setObjectName(u"cmbPrinter"_s);
    setGeometryTwips(cmbPrinter, 840, 360, 3825, 315);
    cmdOK = new QPushButton(u"&OK"_s, central);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    setGeometryTwips(cmdOK, 2520, 1320, 1095, 375);
    cmdCancel = new QPushButton(u"&Cancel"_s, central);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdCancel->setAutoDefault(false);
    // Right edges line up: 3840 + 1095 = 4935 twips, the same as the frame's 120 + 4815.
    setGeometryTwips(cmdCancel, 3840, 1320, 1095, 375);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setFixedSize(twipsToPixels(5175), twipsToPixels(2220));
}

void frmSelectPrinter::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    // Reached when the focused widget has not used Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmSelectPrinter::Form_Load()
{
    // Cleared on load rather than on unload: a caller still needs the value once the window has
    // gone.
    mChosen = false;
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] {
            if (const Form* main = Forms::find(u"frmMDI"_s)) {
                const int left = (main->width() - width()) / 2;
                // Only the top is held at 0 or more: a main window 200 high and a dialog 300 high
                // give -50, raised to 0, so the dialog never starts above the main window's top.
                const int top = std::max(0, (main->height() - height()) / 2);
                move(main->geometry().topLeft() + QPoint(left, top));
            }
        });
        step(20, [&] {
            cmbPrinter->clear();
            for (const std::shared_ptr<PrinterDevice>& device : Printers())
                cmbPrinter->addItem(device->deviceName());
        });
        step(30, [&] {
            // Filling an empty combo box selects its first entry; this undoes it, so nothing is
            // selected when the current printer is not listed.
            cmbPrinter->setCurrentIndex(-1);
            const QString current = printer().device() ? printer().DeviceName() : QString();
            for (int i = 0; i < cmbPrinter->count(); ++i) {
                if (cmbPrinter->itemText(i).compare(current, Qt::CaseInsensitive) == 0) {
                    cmbPrinter->setCurrentIndex(i);
                    break;
                }
            }
        });
    });
}

void frmSelectPrinter::cmdOK_Click()
{
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        // With no printers listed OK does nothing and the dialog stays open.
        if (cmbPrinter->count() == 0)
            return;
        // If the name is no longer in the collection this is false, yet the dialog still closes,
        // and choosePrinterInPlaceOfGone reports Cancelled.
        step(20, [&] { mChosen = selectPrinterByName(cmbPrinter->currentText()); });
        step(30, [&] { Forms::unload(this); });
    });
}

void frmSelectPrinter::cmdCancel_Click()
{
    runProcedure(u"cmdCancel_Click", kModule, [&](Steps& step) {
        step(10, [&] { Forms::unload(this); });
    });
}

} // namespace pendrel
