#pragma once

#include <QString>

struct sqlite3;

namespace pendrel::dao {

// The one comparison of texts that the database and the program share. Case
// makes no difference ("Émile" equals "émile"); accented letters, and letters
// with a stroke through them (Ł, Ø, Đ, Ħ), sort with their base letter, after
// it when all else is equal ("Emile" < "Émile" < "Fred"); ß sorts as "ss".
// No locale rule applies, so the order never changes with the user's locale
// (stored indexes stay valid). Returns < 0, 0 or > 0.
int compareText(const QString& a, const QString& b);

// The letters of a text without their accents, which decide its order
// before anything else: compareText(a, b) is the case-insensitive comparison
// of textBase(a) with textBase(b), and only when they are equal that of a
// with b. A long sort makes each text's base once instead of at every
// comparison.
QString textBase(const QString& text);

// True when `text` matches the SQL LIKE `pattern` ("%" any run of characters,
// "_" one character), ignoring case as compareText does; `escape` (if not
// null) makes the next pattern character literal.
bool likeText(const QString& text, const QString& pattern, QChar escape = QChar());

// The name of the collation that text columns are created with. Their
// indexes are ordered by it, so a file is only read through Database, which
// registers it (another SQLite client cannot use these indexes).
inline constexpr const char* kTextCollation = "NOCASE_U2";

// The name text columns had before the order of compareText; a file still
// made with it is brought to kTextCollation when it is opened alone. An
// earlier version of the program knows only this name, so it cannot use an
// index on kTextCollation at all rather than write to one in another order.
inline constexpr const char* kFirstTextCollation = "NOCASE_U";

// The orders that indexes on kFirstTextCollation can be in. A file records
// the one its indexes on that name were built in as its user_version (0 and
// 1 stand for the first). Texts equal in one order are equal in the other,
// so only an index's order can go stale, never its uniqueness.
inline constexpr int kFirstTextOrder = 1;  // letters with a stroke and ß after "z"
inline constexpr int kTextOrder = 2;       // the order of compareText

// A schema statement of a file with the text collation's earlier name given
// the present one: what a copy made from that file's schema is to be made
// with, as a new file records the present order.
QString withPresentTextCollation(const QString& sql);

// Registers on a connection both collations (kTextCollation comparing as
// compareText does, kFirstTextCollation in `firstNameOrder`) and the
// case-insensitive like(). Returns the SQLite result code.
int registerTextFunctions(sqlite3* db, int firstNameOrder = kFirstTextOrder);

// Whether a connection registered by registerTextFunctions knows the
// collation of that name (SQLite's own ones included).
bool isKnownCollation(const QString& name);

} // namespace pendrel::dao
