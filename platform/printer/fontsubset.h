#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRawFont>

namespace pendrel {

// The face's font program rebuilt from the tables a PDF reader draws with
// (outlines, metrics, hinting; no layout tables); empty for a face that has
// no outlines.
QByteArray fontProgram(const QRawFont& face);

// A font program cut down to some of its glyphs.
struct FontSubset
{
    // The glyphs asked for, the empty one and whatever glyphs they are built
    // of, numbered anew from 0; the whole program where it cannot be cut.
    // Either way a reader finds each glyph by its number: CFF outlines that
    // are CID-keyed have their CIDs made the glyphs' numbers.
    QByteArray program;
    bool cut = false;  // false where it is the whole program
    // Each glyph asked for, by its number in the whole font: its number in
    // the program (0, the empty glyph, for one the font does not have).
    QHash<quint32, quint32> numbers;
};

FontSubset subsetProgram(const QByteArray& program, const QList<quint32>& glyphs);

} // namespace pendrel
