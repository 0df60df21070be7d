#pragma once

#include <QString>

namespace vulbl {

// The decimal separator of the user's locale: the second character of 0.5
// as the locale writes it ("." or ",").
QString GetDecimalSeparator();

// The library's trace hook: its procedures hand it what they are doing
// (viewport steps, item layout, paper checks); nothing is shown or kept.
void DebugTrace(const QString& text);

// The category of a stock: the first comma-separated field of its entry in
// the stock catalogue ("Envelopes" for envelope stock), the whole entry when
// it has no comma, "" when the catalogue has no entry for it.
QString GetPieceCatalogField(const QString& pieceName);

// The path of a shell folder by number (pendrel::CSIDL_*), ending in a
// separator; "" when there is none. 41 is the folder of the stock catalogues.
QString GetSpecialFolder(int folder);

// The value of a key in a section of a profile file in the folder (the
// library's own folder when it is ""): "" when the file, the section or the
// key is missing; at most length - 1 characters.
QString ReadFromINI(const QString& section, const QString& key, const QString& fileName,
                    int length, const QString& folder);

// Takes one trailing separator, and the blanks before it, off the path; the
// argument holds the result too.
QString TrimSlashFromPath(QString& path);

} // namespace vulbl
