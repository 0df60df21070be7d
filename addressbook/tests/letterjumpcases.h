#pragma once

// Listings with letters beyond A-Z and the line each letter button goes to,
// shared by the address-book windows of both editions.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace pendrel::test {

struct LetterJump
{
    QChar letter;
    QString line;   // the line the button selects
};

struct LetterJumpListing
{
    QStringList names;   // in the listing's order
    QList<LetterJump> jumps;
};

inline QList<LetterJumpListing> letterJumpListings()
{
    using namespace Qt::StringLiterals;
    return {
        // Ç among the C's, Ł among the L's, Ø among the O's; Æ is a letter of
        // its own and sorts after Z.
        {{u"Adams"_s, u"Çelik, Chloé"_s, u"Cole"_s, u"Dunn"_s, u"Łukasz"_s, u"Miller"_s,
          u"Ørsted"_s, u"Young"_s, u"Æbeltoft"_s},
         {{u'A', u"Adams"_s},
          {u'C', u"Çelik, Chloé"_s},
          {u'D', u"Dunn"_s},
          {u'E', u"Łukasz"_s},   // no E: where it would be
          {u'L', u"Łukasz"_s},
          {u'M', u"Miller"_s},
          {u'N', u"Ørsted"_s},
          {u'O', u"Ørsted"_s},
          {u'P', u"Young"_s},
          {u'Z', u"Æbeltoft"_s}}},
        // Nothing but such letters, and one before every letter.
        {{u"_Club"_s, u"Łódź"_s, u"Øby"_s, u"Æsir"_s},
         {{u'A', u"Łódź"_s},
          {u'L', u"Łódź"_s},
          {u'M', u"Øby"_s},
          {u'P', u"Æsir"_s},
          {u'Z', u"Æsir"_s}}},
        // Plain names only; after the last letter, the last line.
        {{u"Baker"_s, u"Nolan"_s},
         {{u'A', u"Baker"_s}, {u'M', u"Nolan"_s}, {u'Z', u"Nolan"_s}}},
    };
}

} // namespace pendrel::test
