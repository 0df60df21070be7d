#pragma once

#include "addressbook/find/findwindow.h"

namespace pendrel {

// The Office edition's Find window: households and individuals by 22
// fields; a hit selects its household in AddressBookOE.
class frmSearchOE : public FindWindow
{
    Q_OBJECT

public:
    frmSearchOE();

    void cmdSelect_Click() override;
    void cmdClose_Click() override;
};

} // namespace pendrel
