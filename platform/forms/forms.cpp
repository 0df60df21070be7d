#include "platform/forms/forms.h"

#include <QCoreApplication>

namespace pendrel {

QList<QPointer<Form>>& Forms::registry()
{
    static QList<QPointer<Form>> forms;
    return forms;
}

void Forms::load(Form* form)
{
    if (form == nullptr || form->mLoaded)
        return;
    form->mLoaded = true;
    registry().append(form);
    form->Form_Load();
}

bool Forms::unload(Form* form, UnloadMode mode)
{
    if (form == nullptr || !form->mLoaded)
        return true;
    bool cancel = false;
    form->Form_QueryUnload(cancel, mode);
    if (cancel)
        return false;
    form->Form_Unload(cancel);
    if (cancel)
        return false;
    form->mLoaded = false;
    form->stopTimers();
    registry().removeAll(QPointer<Form>(form));
    form->hide();
    form->deleteLater();
    return true;
}

QList<Form*> Forms::loaded()
{
    QList<Form*> result;
    for (const QPointer<Form>& form : registry())
        if (form && form->mLoaded)
            result.append(form.data());
    return result;
}

Form* Forms::find(const QString& name)
{
    for (Form* form : loaded())
        if (form->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return form;
    return nullptr;
}

void Forms::clear()
{
    for (const QPointer<Form>& form : registry())
        if (form) {
            form->mLoaded = false;
            form->stopTimers();
            form->hide();
            form->deleteLater();
        }
    registry().clear();
}

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace pendrel
