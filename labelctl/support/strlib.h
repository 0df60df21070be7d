#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vulbl {

// A piece's data travels as a substitution list: entries "name^value" joined
// by "|" (the separators are arguments). Item texts take the values through
// placeholders "<<name>>". Names and values are used exactly as written, and
// every comparison here is exact and case-sensitive.

// Fills the placeholders of a text from a substitution list. Entries act in
// list order and each searches the whole current text, values inserted by
// earlier entries included; the first entry of a name wins; a placeholder
// without an entry stays as written; an entry without the name separator
// carries nothing.
QString SubstituteFields(QString text, const QString& list, const QString& nameSeparator,
                         const QString& entrySeparator);

// Splits a list at a one-character delimiter into pieces (pieces[0] is the
// first). A trailing delimiter adds no empty piece; an empty text gives one
// empty piece. An empty delimiter is guessed from the text and handed back;
// guessing on an empty text raises error 5.
void SplitList(const QString& text, QStringList& pieces, QString& delimiter);

// The delimiter a list most likely uses: its last character when that is one
// of | ~ ^ \ ` / , else the most frequent of them (the earlier on a tie), else
// a space. Error 5 for an empty text.
QString GuessDelimiter(const QString& text);

// Occurrences of a text, overlapping ones included.
int CountOccurrences(const QString& text, const QString& sought);

// The text before / after the first delimiter; StrBefore gives the whole
// text and StrAfter an empty one when the delimiter does not occur.
QString StrBefore(const QString& text, const QString& delimiter);
QString StrAfter(const QString& text, const QString& delimiter);
// The text after the last delimiter; the whole text when there is none.
QString StrAfterLast(const QString& text, const QString& delimiter);

// The text without spaces at either end (tabs and line breaks stay).
QString trimSpaces(const QString& text);

// Numbers as the catalogues and the layout editor write them: "." reads as
// the decimal point in every locale; whatever does not read is 0.
double StrToDouble(const QString& text);
double StrToSingle(const QString& text);
// A whole number under the locale's rules, halves to the even neighbour; 0
// for a text that is not numeric, error 6 outside -32768..32767.
int16_t StrToInt(const QString& text);

} // namespace vulbl
