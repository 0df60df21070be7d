#pragma once

#include "addressbook/common/listingmodel.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace pendrel {

// What the report selection dialog lists and stores, without its window.

// The rows of the name list: the households carrying any of the address
// types that are stored (0: no link to a stored type, as a household whose
// types were all deleted), each once, and for the date reports (individuals
// set) the individuals of those households, named as the edition lists them
// (FormatName: Office form 1, Home form 4) and sorted as the address book
// sorts its listing: by text as the database compares texts, equal texts by
// the entry's number, so individuals before households. An entry's number
// is the household's RoofNumber, or the individual's PersonNumber made
// negative. No types give no rows.
QList<ListingEntry> selectionEntries(const QList<int32_t>& types, bool individuals);

// The count line of the name list: "1 Name Selected", else "<n> Names Selected".
QString selectionCountText(int count);

// The string option holding the report title of a report code (5 to 10);
// 0 for any other code.
int reportTitleOption(const QString& code);

// Whether a report code selects individuals too (the date reports).
bool selectsIndividuals(const QString& code);

// Replaces the report selection of the options database with the ticked
// rows: RoofSelections always, PersonSelections too when individuals is set.
// One transaction: a failure raises and leaves the previous selection whole.
void storeSelections(const QList<int32_t>& tickedTags, bool individuals);

} // namespace pendrel
