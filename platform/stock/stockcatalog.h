#pragma once

#include <QString>

namespace pendrel {

// The one reader of the label-stock catalogue, shared by the program and the
// label-control library.

// The main catalogue's file name, and the folder the catalogues lie in.
inline constexpr char16_t MainStockCatalogue[] = u"envix.cfg";
QString stockCatalogueFolder();

// The raw value of a stock's entry in the main catalogue's "Details" section:
// comma-separated fields, the first the stock's category ("Envelopes"); at
// most 254 characters. "" when the catalogue or the entry is missing.
QString stockDetails(const QString& stockName);

// A stock's category: the first field of its details, not trimmed (the
// whole value when it has no comma); "" when it has no entry.
QString stockCategory(const QString& stockName);

// A value of a catalogue file read as GetPrivateProfileString reads it (a
// buffer of 255 characters, the default when the file, the section or the
// key is missing). The file is read once and kept parsed until it changes
// on disk (its modification time, size or identity); whether it is there is
// asked afresh on every call.
QString stockCatalogueValue(const QString& path, const QString& section, const QString& key,
                            const QString& defaultValue = QString());

// Whether a catalogue file is there and can be read, asked afresh on every
// call with one look at the file: the answer of the permission check is kept
// with the file's stamp (a change of permissions changes it too). The next
// read of the same file takes this look as its freshness check, so a check
// followed by a read costs one look, not two.
bool stockCatalogueReadable(const QString& path);

} // namespace pendrel
