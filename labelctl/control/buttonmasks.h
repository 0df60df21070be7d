#pragma once

#include <QString>
#include <QStringList>

namespace vulbl {

// The captions of the bar's right-hand side when none usable are given:
// four buttons, the zoom box and the view-mode box.
inline const QString DefaultRightButtons = QStringLiteral("Layout|Select|Pr Sheet|Pr All|%|Piece,Sheet,Both");

// A show mask of n flags: a short one is filled up with "1", one of the
// right length has every flag but "0" turned to "1", a long one shows all.
QString NormalizeMask(const QString& mask, int length);

// Whether the flag at a 1-based position is set: anything but "0", and a
// position past the end counts as set.
bool MaskFlag(const QString& mask, int position);

// Splits the right-hand captions into six entries (captions gets them) and
// gives the mask of the entries that are not empty. A text of neither five
// nor six entries is replaced (in place) by the default captions.
QString ParseRightButtons(QString& captionsText, QStringList& captions);

} // namespace vulbl
