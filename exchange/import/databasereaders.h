#pragma once

#include "exchange/import/recordimporter.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

class SourceDatabase;

// An address type of the main database as the import window lists it.
struct ImportTypeChoice
{
    QString description;
    int32_t number = 0;
};

// The answer to "Import this name as:": "person", "business", "cancel", or
// the empty text when the question was closed without one; `always` when the
// answer is to hold for the remaining names of the run.
struct NameTypeAnswer
{
    QString tag;
    bool always = false;
};

// Asks how a listing without names is to be imported, showing its name and
// address lines.
using AskNameType = std::function<NameTypeAnswer(const QString& listing)>;

// Imports the households, individuals and address types of another database
// of this program, of any version. Source types are matched to `types` (the
// main database's, by description) or created, and then added to `types`.
// In the Office edition a listing that arrives with no first name, last name
// or company is asked about through `askNameType`.
void ImportPND(const QString& path, QList<ImportTypeChoice>& types, const ImportSeams& seams,
               const AskNameType& askNameType);

// Imports the players of a tournament file (version 4 or later), each with
// the address type `type` (0: none).
void ImportFX(const QString& path, int32_t type, const ImportSeams& seams);

// Imports the people of a sports-product database, each with the address
// type `type` (0: none); the opponents' row is left out.
void ImportKorvex(const QString& path, int32_t type, const ImportSeams& seams);

// The name-type question as the window "Choose Name Type" asks it.
AskNameType windowNameTypeQuestion();

// Installs the three readers in the import window.
void installDatabaseImportReaders();

// Copies the individuals of household `sourceRoofNumber` of `source` into the
// main database's household `targetRoofNumber`: a namesake there is updated,
// any other individual added. False when an individual could not be numbered
// (already reported).
bool ImportIndividual(const SourceDatabase& source, int32_t sourceRoofNumber,
                      int32_t targetRoofNumber);

// The text of "Import this name as:" for a listing, as plain text: its name,
// two address lines and the city line ("City, State Zip").
QString nameTypeListing(const QString& roofName, const QString& address1,
                        const QString& address2, const QString& city, const QString& state,
                        const QString& zip);

// The leading number of a text, as the runtime's Val reads it ("4.2a" is
// 4.2); 0 when it starts with none.
double leadingNumber(const QString& text);

} // namespace pendrel
