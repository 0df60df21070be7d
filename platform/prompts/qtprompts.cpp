/*
 * Answers the program's questions with Qt dialogs, each run modally so that the caller waits for
 * the result. The caller's values are put into the widgets, exec() runs, and only an accepted
 * dialog is copied back, which leaves the in/out choices unchanged on cancel. Opening and saving
 * one file share one helper, and the two printer dialogs share the printer list. Lists that depend
 * on the chosen printer are filled once by hand and again whenever the printer changes.
 */
#include "platform/prompts/qtprompts.h"

#include "platform/forms/windowowner.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pendrel {

// Makes one button per comma-separated caption and answers with the caption itself. The buttons
// are kept in caption order, so the index of the clicked one leads back to its text.
QString QtPrompts::msgBox2(const QString& text, const QString& buttons, const QString& title,
                           int /*helpContextId*/, bool& showAgain)
{
    QMessageBox box(QMessageBox::NoIcon, title, text);
    const QStringList captions = buttons.split(u',');
    QList<QAbstractButton*> made;
    for (const QString& caption : captions)
        made.append(box.addButton(caption, QMessageBox::ActionRole));
    keepAboveOwner(&box);
    box.exec();
    // The box has no control for this, so it is set to true whatever the caller passed in.
    showAgain = true;
    // A box that went without a button pressed (the program ending under
    // it) is answered with its last button, the one that does nothing.
    const qsizetype index = made.indexOf(box.clickedButton());
    // split() gives at least one entry, even for an empty text, so there is a last caption to fall
    // back on.
    return index >= 0 ? captions.at(index) : captions.value(captions.size() - 1);
}

// Takes the style apart into icon, button set and default button. For 292 (4 + 32 + 256) the masks
// give 32, the question icon, and 4, Yes and No; the 256 bit makes the second button, No, the
// default.
int QtPrompts::msgBox(const QString& text, int style, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    QMessageBox box(QMessageBox::NoIcon, caption, text);
    // The icon is a number within these bits, not a set of flags: 48 is 16 + 32, so the masked
    // value has to be compared whole.
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }

    // Pairs Qt's button with the number the caller expects. The order matters: the default button
    // is counted in it, whatever order the platform shows the buttons in.
    struct Choice { QMessageBox::StandardButton button; int result; };
    QList<Choice> choices;
    switch (style & 0x7) {
    case vbOKCancel: choices = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: choices = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    // Also takes the values 6 and 7, which name no button set, so choices is never empty.
    default: choices = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice& c : choices)
        set |= c.button;
    box.setStandardButtons(set);
    // The third button is tested first, so it wins when both bits are set. An index beyond the
    // set, such as 512 with Yes and No, sets no default and leaves that to Qt.
    const int defaultIndex = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices.at(defaultIndex).button);

    keepAboveOwner(&box);
    // With standard buttons exec() returns the button's enum value, which the loop turns into the
    // result number.
    const int clicked = box.exec();
    for (const Choice& c : choices)
        if (c.button == clicked)
            return c.result;
    // A box that went without a button pressed (the program ending under
    // it) asks for nothing to be done: Cancel or No where it has them.
    for (const int safe : {vbCancel, vbNo})
        for (const Choice& c : choices)
            if (c.result == safe)
                return safe;
    // Reached by sets with neither Cancel nor No: OK alone gives vbOK, and Abort, Retry, Ignore
    // gives vbAbort.
    return choices.first().result;
}

QString QtPrompts::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // OK on an empty field and Cancel both give an empty string, so a caller testing for emptiness
    // cannot tell them apart.
    return ok ? text : QString();
}

QStringList QtPrompts::openFiles(const QString& title, const QString& folder,
                                 const QStringList& filters, int chosenFilter)
{
    QFileDialog dialog(QApplication::activeWindow(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    // The index is 0-based here, unlike FileChoice::filterIndex. One out of range leaves the
    // dialog's own choice of filter.
    if (chosenFilter >= 0 && chosenFilter < filters.size())
        dialog.selectNameFilter(filters.at(chosenFilter));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

namespace {

// Runs the dialog for one file in either direction. Nothing is written to choice before the dialog
// is accepted, which keeps the promise that a cancelled choice is unchanged.
bool askForFile(FileChoice& choice, bool save)
{
    const QFileInfo proposed(choice.fileName);
    QString folder = choice.initialFolder;
    // A whole path overrides initialFolder: "/data/a.pnd" opens in "/data" with "a.pnd" proposed,
    // while a bare "a.pnd" is proposed in initialFolder.
    if (proposed.isAbsolute())
        folder = proposed.absolutePath();
    QFileDialog dialog(QApplication::activeWindow(), choice.title, folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!save || !choice.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtNameFilters(choice.filter);
    dialog.setNameFilters(filters);
    // From the 1-based entry to the 0-based list; 0 or a number past the end selects nothing.
    if (choice.filterIndex >= 1 && choice.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(choice.filterIndex - 1));
    // Both ".pnd" and "pnd" are accepted, though FileChoice asks for the form without the dot.
    dialog.setDefaultSuffix(choice.defaultExt.startsWith(u'.') ? choice.defaultExt.mid(1)
                                                               : choice.defaultExt);
    if (!proposed.fileName().isEmpty())
        dialog.selectFile(proposed.fileName());
    // Places that are no folders are offered in a list of their own under
    // the name; the dialog is Qt's own so that it can carry one.
    QComboBox* places = nullptr;
    if (!choice.places.isEmpty()) {
        // A native dialog is not built from Qt widgets and has no layout to add a row to, so this
        // comes before layout() is used.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // If the layout is no grid, places stays null, the dialog runs without the list and place
        // comes back empty.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            places = new QComboBox(&dialog);
            places->setObjectName(QStringLiteral("places"));
            places->addItem(QStringLiteral("The folder above"));
            places->addItems(choice.places);
            // Read once, because adding the label makes the grid one row longer and a second
            // rowCount() would put the list below it.
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(QStringLiteral("Save to:"), &dialog), row, 0);
            grid->addWidget(places, row, 1, 1, grid->columnCount() - 1);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    choice.fileName = dialog.selectedFiles().constFirst();
    // Entry 0 is the folder, so the places are shifted by one: entry 2 is places.at(1).
    choice.place = places && places->currentIndex() > 0 ? choice.places.at(places->currentIndex() - 1)
                                                        : QString();
    // Back to the 1-based entry, so the first filter gives 1. A filter not found in the list
    // leaves filterIndex as it was.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        choice.filterIndex = int(chosen) + 1;
    return true;
}

} // namespace

bool QtPrompts::openFile(FileChoice& choice)
{
    return askForFile(choice, false);
}

bool QtPrompts::saveFile(FileChoice& choice)
{
    return askForFile(choice, true);
}

// Carries the choice into a QFont and back. QFontDialog offers no colour, so choice.color stays as
// it came in.
bool QtPrompts::chooseFont(FontChoice& choice)
{
    QFont initial(choice.name);
    // QFont takes only sizes above 0; for others the font keeps its default size.
    if (choice.size > 0)
        initial.setPointSizeF(choice.size);
    initial.setBold(choice.bold);
    initial.setItalic(choice.italic);
    initial.setUnderline(choice.underline);
    initial.setStrikeOut(choice.strikethrough);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
    if (!ok)
        return false;
    choice.name = font.family();
    choice.size = font.pointSizeF();
    choice.bold = font.bold();
    choice.italic = font.italic();
    choice.underline = font.underline();
    choice.strikethrough = font.strikeOut();
    return true;
}

bool QtPrompts::chooseColor(QColor& color)
{
    const QColor chosen = QColorDialog::getColor(color, QApplication::activeWindow());
    // getColor() reports a cancelled dialog by an invalid colour, so this test must come before
    // the caller's colour is overwritten.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

namespace {

// A list of the printers, the named one chosen.
QComboBox* printerList(QWidget* parent, const QString& chosen)
{
    auto* list = new QComboBox(parent);
    for (const auto& device : Printers())
        list->addItem(device->deviceName());
    // MatchFixedString alone compares without regard to case. A name not found falls back to the
    // first printer; with no printers the list stays without a current entry.
    const int at = list->findText(chosen, Qt::MatchFixedString);
    list->setCurrentIndex(at >= 0 ? at : 0);
    return list;
}

bool isPdfPrinter(const QString& name)
{
    return name.compare(PdfPrinter().deviceName(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool QtPrompts::printDialog(PrintChoice& choice)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Print"));
    auto* form = new QFormLayout(&dialog);
    QComboBox* printers = printerList(&dialog, choice.printerName);
    form->addRow(QStringLiteral("&Name:"), printers);
    // Keeps the range valid when pageCount is 0: both boxes then allow page 1 only.
    const int last = std::max(1, choice.pageCount);
    auto* from = new QSpinBox(&dialog);
    // The range goes before the value, because a spin box forces each value into the range it has
    // at that moment.
    from->setRange(1, last);
    from->setValue(choice.fromPage > 0 ? choice.fromPage : 1);
    auto* to = new QSpinBox(&dialog);
    to->setRange(1, last);
    to->setValue(choice.toPage > 0 ? choice.toPage : last);
    form->addRow(QStringLiteral("&From page:"), from);
    form->addRow(QStringLiteral("&To page:"), to);
    auto* copies = new QSpinBox(&dialog);
    copies->setRange(1, 999);
    copies->setValue(std::max(1, choice.copies));
    form->addRow(QStringLiteral("Number of &copies:"), copies);
    auto* file = new QLineEdit(choice.outputFile, &dialog);
    form->addRow(QStringLiteral("&PDF file:"), file);
    auto enableFile = [&] { file->setEnabled(isPdfPrinter(printers->currentText())); };
    // The signal comes only when the selection changes, so the state for the printer shown first
    // has to be set by hand.
    enableFile();
    QObject::connect(printers, &QComboBox::currentIndexChanged, &dialog, enableFile);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.printerName = printers->currentText();
    // The full range goes back as 0 and 0, the form for all pages. With 10 pages, 1 to 10 gives 0
    // and 0, and 3 to 5 stays 3 and 5.
    const bool all = from->value() == 1 && to->value() == last;
    choice.fromPage = all ? 0 : from->value();
    // A range typed backwards shrinks to its first page: 7 to 4 gives 7 and 7.
    choice.toPage = all ? 0 : std::max(from->value(), to->value());
    choice.copies = copies->value();
    // The field is enabled only for the PDF printer, so a file name left in it is not passed on
    // for another one.
    choice.outputFile = file->isEnabled() ? file->text() : QString();
    return true;
}

// Shows and writes back all settings but duplex and printQuality, which have no field here and
// keep the caller's values.
bool QtPrompts::printerSetup(PrinterSetupChoice& choice)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    auto* form = new QFormLayout(&dialog);
    QComboBox* printers = printerList(&dialog, choice.printerName);
    form->addRow(QStringLiteral("&Name:"), printers);
    auto* papers = new QComboBox(&dialog);
    form->addRow(QStringLiteral("Si&ze:"), papers);
    auto fillPapers = [&] {
        // Read before clear() empties the list. The first fill takes the caller's paper; later
        // ones keep the number selected at that moment, so the paper survives a change of printer
        // that offers it too.
        const int keep = papers->count() ? papers->currentData().toInt() : choice.paperSize;
        papers->clear();
        for (const auto& device : Printers()) {
            if (device->deviceName() != printers->currentText())
                continue;
            for (const PrinterPaper& paper : device->papers())
                papers->addItem(paper.name, paper.number);
            // Number 0 stands for no paper chosen and asks for the printer's default. A number the
            // printer does not offer gives -1, which the next line turns into the first paper.
            const int at = papers->findData(keep > 0 ? keep : device->defaultPaperNumber());
            papers->setCurrentIndex(std::max(0, at));
        }
    };
    fillPapers();
    QObject::connect(printers, &QComboBox::currentIndexChanged, &dialog, fillPapers);
    // The trays the chosen printer names; the row is left out for one that
    // names none. A bin it does not offer stays chosen until the user picks
    // a tray, so that OK alone never moves the job to another tray; with no
    // bin chosen yet it starts on the printer's own default.
    auto* sources = new QComboBox(&dialog);
    sources->setObjectName(QStringLiteral("paperSource"));
    form->addRow(QStringLiteral("&Source:"), sources);
    auto fillSources = [&] {
        sources->clear();
        // Starts from the caller's bin on each fill, not from the tray now selected as fillPapers
        // does with the paper.
        int shown = choice.paperSource;
        for (const auto& device : Printers()) {
            if (device->deviceName() != printers->currentText())
                continue;
            for (const PrinterBin& bin : device->paperBins())
                sources->addItem(bin.name, bin.number);
            if (shown == 0)
                shown = device->defaultBin();
        }
        // A bin not in the list gives index -1, so no tray is shown as selected.
        sources->setCurrentIndex(sources->findData(shown));
        form->setRowVisible(sources, sources->count() > 0);
    };
    // Comes after addRow(), since setRowVisible() needs the row to be in the form.
    fillSources();
    QObject::connect(printers, &QComboBox::currentIndexChanged, &dialog, fillSources);
    auto* orientation = new QComboBox(&dialog);
    // The item data holds the setting's number and is what OK reads back, so the order and wording
    // of the entries do not matter to the result.
    orientation->addItem(QStringLiteral("Portrait"), 1);
    orientation->addItem(QStringLiteral("Landscape"), 2);
    // Any value but 2 shows as Portrait, and OK then writes 1.
    orientation->setCurrentIndex(choice.orientation == 2 ? 1 : 0);
    form->addRow(QStringLiteral("&Orientation:"), orientation);
    auto* copies = new QSpinBox(&dialog);
    copies->setRange(1, 9999);
    copies->setValue(std::max(1, choice.copies));
    form->addRow(QStringLiteral("&Copies:"), copies);
    auto* colour = new QComboBox(&dialog);
    colour->addItem(QStringLiteral("Colour"), 2);
    colour->addItem(QStringLiteral("Monochrome"), 1);
    colour->setCurrentIndex(choice.colorMode == 1 ? 1 : 0);
    form->addRow(QStringLiteral("Co&lour:"), colour);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.printerName = printers->currentText();
    // An empty paper list has no current data, which toInt() turns into 0.
    choice.paperSize = papers->currentData().toInt();
    // With no tray selected the caller's bin is kept; this also covers the hidden row of a printer
    // without trays.
    if (sources->currentIndex() >= 0)
        choice.paperSource = sources->currentData().toInt();
    choice.orientation = orientation->currentData().toInt();
    choice.copies = copies->value();
    choice.colorMode = colour->currentData().toInt();
    return true;
}

} // namespace pendrel
