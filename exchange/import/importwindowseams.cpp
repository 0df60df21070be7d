#include "exchange/import/frmduplicatewarning.h"
#include "exchange/import/frmimportprogress.h"
#include "exchange/import/recordimporter.h"

#include "platform/forms/forms.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pendrel {

ImportSeams windowImportSeams()
{
    ImportSeams seams;
    seams.askDuplicate = [](const QString& warning) {
        auto* dialog = Forms::findOrCreate<frmDuplicateWarning>(u"frmDuplicateWarning"_s);
        dialog->LabelWarningText->setText(warning);
        // A showing that ends without an answer stops the run.
        dialog->Tag.clear();
        const QPointer<frmDuplicateWarning> shown(dialog);
        dialog->showModal();
        return shown ? shown->Tag : QString();
    };
    seams.progress = [](int32_t row, int32_t count) {
        Forms::findOrCreate<frmImportProgress>(u"frmImportProgress"_s)->showRow(row, count);
    };
    seams.yield = [] { DoEvents(); };
    return seams;
}

} // namespace pendrel
