/*
 * Runs the chooser to its end, then takes OK or Cancel from the form's accepted flag, not from
 * what exec returns.
 */
#include "labelctl/stock/pieceselect.h"

#include "labelctl/stock/pieceselectform.h"

#include <QApplication>

namespace vulbl {

bool ShowPieceSelect(QString& name)
{
    PieceSelectForm form(QApplication::activeWindow());
    form.setAccepted(false);
    form.setCurrentStock(name);
    form.exec();
    const bool accepted = form.accepted();
    if (accepted)
        name = form.currentStock();
    return accepted;
}

} // namespace vulbl
