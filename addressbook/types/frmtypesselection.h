#pragma once

#include "platform/forms/form.h"

#include <QList>

#include <cstdint>

class QLabel;
class QPushButton;

namespace pendrel {

class TickList;

// The type picker "Select Types": one tick per address type. One instance
// serves both address-book windows; while a household is edited it stays
// loaded, mostly hidden, and its ticks are the household's pending types.
class frmTypesSelection : public Form
{
    Q_OBJECT

public:
    frmTypesSelection();

    // OK: hides the picker (ending its modal show), after asking when
    // nothing is ticked.
    void OKButton_Click();
    // Opens the types editor, then rebuilds the list and the ticks: the
    // preset type and the household's stored types.
    void cmdEditTypes_Click();

    // Empties the list and fills it with the types, ticking the preset type.
    void fillTypes();

    QLabel* lblDName = nullptr;
    TickList* lstTypes = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* cmdEditTypes = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The picker, loaded (hidden) first when it is not loaded.
frmTypesSelection* typesSelection();
// The loaded picker, or nullptr.
frmTypesSelection* loadedTypesSelection();
// Unloads the picker when it is loaded, dropping its ticks.
void unloadTypesSelection();

} // namespace pendrel
