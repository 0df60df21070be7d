#pragma once

#include "platform/forms/form.h"

namespace pendrel {

// The hidden, zero-size window that owns the colour dialog of the font-colour
// commands.
class frmCommonDialog : public Form
{
    Q_OBJECT

public:
    frmCommonDialog();

    // The loaded window, loaded when it is not.
    static frmCommonDialog* instance();

    // Asks for a colour starting from `initial`; an invalid colour when the
    // user cancels.
    QColor chooseColor(const QColor& initial);

protected:
    void Form_Load() override;
};

} // namespace pendrel
