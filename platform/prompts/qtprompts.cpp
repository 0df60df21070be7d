#include "platform/prompts/qtprompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pendrel {

QString QtPrompts::msgBox2(const QString& text, const QString& buttons, const QString& title,
                           int /*helpContextId*/, bool& showAgain)
{
    QMessageBox box(QMessageBox::NoIcon, title, text);
    const QStringList captions = buttons.split(u',');
    QList<QAbstractButton*> made;
    for (const QString& caption : captions)
        made.append(box.addButton(caption, QMessageBox::ActionRole));
    box.exec();
    showAgain = true;
    const qsizetype index = made.indexOf(box.clickedButton());
    return index >= 0 ? captions.at(index) : captions.value(0);
}

int QtPrompts::msgBox(const QString& text, int style, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    QMessageBox box(QMessageBox::NoIcon, caption, text);
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }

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
    default: choices = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice& c : choices)
        set |= c.button;
    box.setStandardButtons(set);
    const int defaultIndex = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices.at(defaultIndex).button);

    const int clicked = box.exec();
    for (const Choice& c : choices)
        if (c.button == clicked)
            return c.result;
    return choices.size() > 1 && choices.last().result == vbCancel ? vbCancel : choices.first().result;
}

QString QtPrompts::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QStringList QtPrompts::openFiles(const QString& title, const QString& folder,
                                 const QStringList& filters, int chosenFilter)
{
    QFileDialog dialog(QApplication::activeWindow(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    if (chosenFilter >= 0 && chosenFilter < filters.size())
        dialog.selectNameFilter(filters.at(chosenFilter));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace pendrel
