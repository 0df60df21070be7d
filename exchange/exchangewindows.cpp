/*
 * Fills the forms catalog with the import, export, backup viewer, CD and upload windows, and
 * connects two services the windows depend on. A catalog entry pairs a name with a function that
 * supplies the window when called, so registering creates none of them. Some of these functions
 * look for an existing window first, while others make a new one at each call.
 */
#include "exchange/exchangewindows.h"

#include "exchange/backup/frmshowdata.h"
#include "exchange/cd/cdbackup.h"
#include "exchange/cd/frmcd.h"
#include "exchange/export/frmexport.h"
#include "exchange/import/databasereaders.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/frmcsvhelp.h"
#include "exchange/import/frmduplicatewarning.h"
#include "exchange/import/frmimport.h"
#include "exchange/import/frmimportprogress.h"
#include "exchange/upload/frmuploaddatabase.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerExchangeWindows()
{
    // findOrCreate hands back a window already loaded under this name, so opening it again does
    // not add a second one.
    FormCatalog::add({u"frmImport"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(Forms::findOrCreate<frmImport>(u"frmImport"_s)); },
                      {}});
    FormCatalog::add({u"frmCSVHelp"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(Forms::findOrCreate<frmCSVHelp>(u"frmCSVHelp"_s)); },
                      {}});
    // A file in use ends the window during its own load: then there is none
    // to show.
    FormCatalog::add({u"frmCommaDelimitedImport"_s, FormEditions::Both,
                      []() -> Form* {
                          // Uses create, so each call loads a new window; the null result tells
                          // the caller that the load ended it.
                          auto* window = Forms::create<frmCommaDelimitedImport>();
                          return window->isFormLoaded() ? window : nullptr;
                      },
                      {}});
    FormCatalog::add({u"frmDuplicateWarning"_s, FormEditions::Both,
                      [] {
                          return static_cast<Form*>(
                              Forms::findOrCreate<frmDuplicateWarning>(u"frmDuplicateWarning"_s));
                      },
                      {}});
    FormCatalog::add({u"frmImportProgress"_s, FormEditions::Both,
                      [] {
                          return static_cast<Form*>(
                              Forms::findOrCreate<frmImportProgress>(u"frmImportProgress"_s));
                      },
                      {}});
    // Each viewer has a database object of its own, so a new one shows nothing until ViewData
    // opens a file in it.
    FormCatalog::add(
        {u"frmShowData"_s, FormEditions::Both, [] { return Forms::create<frmShowData>(); }, {}});
    FormCatalog::add(
        {u"frmExport"_s, FormEditions::Both, [] { return Forms::create<frmExport>(); }, {}});
    // Loaded by the backup onto a CD, which unloads it again.
    FormCatalog::add({u"FrmCD"_s, FormEditions::Both, [] { return static_cast<Form*>(Forms::create<FrmCD>()); },
                      {}});
    // From here on a backup path counts as a CD target when the part before its last slash is the
    // address of a writer found by the latest scan. The backup then creates FrmCD directly,
    // without going through the catalog entry above.
    installCdBackup();
    installDatabaseImportReaders();
    // Loaded once per run: what was typed stays for the next opening.
    FormCatalog::add({u"frmUploadDatabase"_s, FormEditions::Both,
                      [] {
                          return static_cast<Form*>(
                              Forms::findOrCreate<frmUploadDatabase>(u"frmUploadDatabase"_s));
                      },
                      {}});
}

} // namespace pendrel
