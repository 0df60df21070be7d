/*
 * Registers the import window's three database readers and supplies the question window for
 * listings without names. A reader takes the path from the window when it runs, and the two
 * simpler ones add the chosen type. The Pendrel reader also passes in the window's type list and
 * adds the new types to it afterwards. The question window keeps its tick between the names of one
 * run.
 */
#include "exchange/import/databasereaders.h"
#include "exchange/import/frmimport.h"
#include "exchange/import/frmnametype.h"

#include "platform/forms/forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pendrel {

AskNameType windowNameTypeQuestion()
{
    return [](const QString& listing) {
        if (Form* progress = Forms::find(u"frmImportProgress"_s))
            progress->hide();
        // A window left over from an earlier name is used again with its tick, so just the answer
        // is cleared before asking.
        auto* question = Forms::findOrCreate<frmNameType>(u"frmNameType"_s);
        question->lblName->setText(listing);
        question->Tag.clear();
        const QPointer<frmNameType> shown(question);
        question->showModal();
        // Closed without an answer: the window is gone, and with it the tick.
        if (!shown || shown->Tag.isEmpty())
            return NameTypeAnswer{};
        return NameTypeAnswer{shown->Tag, shown->CheckDoAlways->isChecked()};
    };
}

void installDatabaseImportReaders()
{
    setImportReader(ImportSource::Pendrel, [](frmImport& window) {
        // Every run starts with no answer and no tick.
        if (auto* question = dynamic_cast<frmNameType*>(Forms::find(u"frmNameType"_s))) {
            question->Tag.clear();
            question->CheckDoAlways->setChecked(false);
        }
        QList<ImportTypeChoice> types;
        QComboBox* list = window.ComboCategory;
        // The first entry is "No Types Assigned", which no source type matches.
        for (int i = 1; i < list->count(); ++i)
            types.append({list->itemText(i), list->itemData(i).toInt()});
        const qsizetype listed = types.size();
        // The import window may be destroyed during the run, and its combo box with it.
        const QPointer<frmImport> shown(&window);
        ImportPND(window.TextFileLocation->text(), types, windowImportSeams(),
                  windowNameTypeQuestion());
        // New types are appended: with 4 listed and 6 afterwards, entries 4 and 5 go in.
        if (shown)
            for (qsizetype i = listed; i < types.size(); ++i)
                list->addItem(types.at(i).description, types.at(i).number);
    });
    setImportReader(ImportSource::Fixturon, [](frmImport& window) {
        ImportFX(window.TextFileLocation->text(), window.chosenType(), windowImportSeams());
    });
    setImportReader(ImportSource::Korvex, [](frmImport& window) {
        ImportKorvex(window.TextFileLocation->text(), window.chosenType(), windowImportSeams());
    });
}

} // namespace pendrel
