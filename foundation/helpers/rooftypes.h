#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

#include <cstdint>

class QComboBox;
class QListWidget;

namespace pendrel {

// The user's address types (table RoofType) and which households carry them
// (RoofTypeAssignment), read from the main database.

// The item data role under which a list entry keeps its RoofTypeNumber.
inline constexpr int RoofTypeNumberRole = Qt::UserRole;

// The address types of a household, their descriptions joined by ", " in
// the order the database returns them. Adds the number of types to Count
// and leaves the last type number read in LastType; both stay as they are
// for a household without rows.
QString GetTypes(int32_t RoofNumber, int32_t& LastType, int32_t& Count);

// Appends the address types in order of description to a list or combo
// box, each with its RoofTypeNumber as item data, optionally after the
// entry "No Types Assigned" (item data 0); every new list entry is selected
// when SelectAll is set, else not.
void LoadRoofTypes(QListWidget* box, bool AddNoTypes, bool SelectAll);
void LoadRoofTypes(QComboBox* box, bool AddNoTypes, bool SelectAll);

} // namespace pendrel
