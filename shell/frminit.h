#pragma once

#include "platform/forms/form.h"

class QLabel;

namespace pendrel {

// The start-up splash: one centred label that shows the start's progress.
// It stays above the other windows, except that it is hidden while the
// program asks anything, so that no box of the start-up lies under it; it
// comes back after the answer, once the start lets events run.
class frmInit : public Form
{
    Q_OBJECT

public:
    frmInit();
    ~frmInit() override;

    QLabel* lblInit;

private:
    // Hides the splash for a question (true) and shows it again after (false).
    void stepAside(bool asking);

    bool mAsking = false;
    bool mComeBack = false;   // shown when the question came
};

} // namespace pendrel
