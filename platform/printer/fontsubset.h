#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>

namespace pendrel {

// The face's font program rebuilt from the tables a PDF reader draws with
// (outlines, metrics, hinting; no layout tables); empty for a face that has
// no outlines.
QByteArray fontProgram(const QRawFont& face);

// The program cut down to those glyphs and the empty one: the glyphs keep
// their numbers, the others are left without outlines, and CFF outlines
// that are CID-keyed have their CIDs made the glyphs' numbers. Empty when it
// cannot be cut.
QByteArray subsetProgram(const QByteArray& program, const QList<quint32>& glyphs);

} // namespace pendrel
