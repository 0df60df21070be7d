#pragma once

#include "platform/forms/form.h"

class QMdiArea;

namespace pendrel {

// The program's main window: the first window loaded and the last unloaded.
// Closing it ends the program.
class frmMDI : public Form
{
    Q_OBJECT

public:
    frmMDI();

    QMdiArea* mdiArea() const { return mMdiArea; }

    void mnuFileExit_Click();

protected:
    void Form_Unload(bool& cancel) override;

private:
    QMdiArea* mMdiArea;
};

} // namespace pendrel
