/*
 * Searches the loaded forms for a name, lower-casing both sides and stopping at the first match.
 * The result starts as false and only a match changes it, so an empty list gives false.
 */
#include "foundation/common/isloaded.h"

#include "foundation/errors/steps.h"
#include "platform/forms/forms.h"

namespace pendrel {

bool IsLoaded(const QString& formName)
{
    bool loaded = false;
    runProcedure(u"IsLoaded", u"Common", [&](Steps& step) {
        QString wanted;
        step(10, [&] { wanted = formName.trimmed().toLower(); });
        QList<Form*> forms;
        step(20, [&] { forms = Forms::loaded(); });
        for (Form* form : forms) {
            if (step.test(30, [&] { return form->name().toLower() == wanted; })) {
                loaded = true;
                break;
            }
        }
    });
    return loaded;
}

} // namespace pendrel
