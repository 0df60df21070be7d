#pragma once

#include "addressbook/find/findwindow.h"

namespace pendrel {

// The Home edition's Find window: households and individuals by twelve
// fields; a hit selects the household and the individual in AddressBook.
class frmSearch : public FindWindow
{
    Q_OBJECT

public:
    frmSearch();

    void cmdSelect_Click() override;
    void cmdClose_Click() override;

protected:
    bool checkFields() override;
};

} // namespace pendrel
