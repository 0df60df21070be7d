#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class QWidget;

namespace pendrel {

namespace dao {
class Connection;
}

struct LabelRun;

// The order of the Office address book's sort ("City") in front of the
// sort name: a column list ending with ", ", or nothing for the name sort
// and any text it does not know.
QString officeSortPrefix(const QString& sortText);

// The keys of the selected rows of an address-book list, in list order.
QList<int32_t> selectedHouseholds(QWidget* list);

// The label sources of the households `keys` in the order of the address
// book: each household, then, when `withIndividuals`, its individuals in
// last-name, first-name order as negative ids. `orderPrefix` goes before the
// sort name (see officeSortPrefix). The keys are bound as one parameter, so
// any number of them can be asked for.
QList<int32_t> clipboardLabelSources(dao::Connection& connection, const QList<int32_t>& keys,
                                     const QString& orderPrefix, bool withIndividuals);

// The labels of a run as one text: the lines of a label apart by CR, labels
// apart by CR LF, nothing after the last.
QString clipboardText(const LabelRun& run);

// The message after a copy: "3 listings were copied to the clipboard."
QString copiedMessage(int32_t labels);

// Edit > Copy to Clipboard: the selected listings of the edition's address
// book on the clipboard as their label texts, with a message of how many.
// A list without items, or none selected, does nothing.
void copyListingsToClipboard();

} // namespace pendrel
