#pragma once

#include "platform/forms/form.h"

class QLabel;

namespace pendrel {

// The start-up splash: one centred label that shows the start's progress.
class frmInit : public Form
{
    Q_OBJECT

public:
    frmInit();

    QLabel* lblInit;
};

} // namespace pendrel
