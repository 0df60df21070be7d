#pragma once

#include "foundation/fonts/fontrecord.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace pendrel {

// The stored fonts and long texts of the user's options database.
//
// Table Font holds one row per font slot (FontSlots: 1 return address,
// 2 delivery address, 3 address report, 4 phone report, 5 detail report,
// 6 custom report, 7 date report, 9 reminder report); table MemoOptions one
// row per long text (1 the return address). Both are made the first time
// they are found missing. Nothing is cached.

// The working font: what the font tools load a slot into, change and store
// back (frmMDI.PictureFont). The main window's hidden picture box mirrors it.
inline FontRecord PictureFont;

// Stores Target as font slot ID; does nothing while the options database is
// closed.
void SaveFont(int32_t ID, const FontRecord& Target);
// Stores a widget's font as font slot ID.
void SaveFont(int32_t ID, const QWidget* Target);

// Gives Target the stored font of slot ID. A missing slot is first written
// from the working font set to Arial 10. A bad stored font shows the reset
// message and resets every slot to Arial 10; a failure of that reset passes
// to the caller, as does a disk without room for a missing font table, which
// resets nothing.
void LoadFont(int32_t ID, FontRecord& Target);
// Gives a widget the stored font of slot ID.
void LoadFont(int32_t ID, QWidget* Target);

// Stores Text as long text OptionNumber; the table refuses the empty text.
void SaveMemo(int32_t OptionNumber, const QString& Text);

// The long text OptionNumber, or "" when it was never stored.
QString LoadMemo(int32_t OptionNumber);

// The text of the message shown before every font slot is reset.
QString fontResetMessage();

} // namespace pendrel
