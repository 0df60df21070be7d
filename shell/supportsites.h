#pragma once

#include <QString>

namespace pendrel {

// The maker's web addresses: the home page the about box links to, and the
// technical-support page of the Help menu.
inline const QString MakerHomeAddress = QStringLiteral("https://www.korvex.example");
inline const QString TechnicalSupportAddress = MakerHomeAddress + QStringLiteral("/technicalsupport");

} // namespace pendrel
