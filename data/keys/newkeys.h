#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

// New record keys of the main database (MainDatabase, which must be open): the
// largest key in use plus one, so a deleted largest key is handed out again
// and gaps below it are never filled. Each routine writes the key it hands out
// as its counter option (64 households, 65 individuals, 66 address types).
//
// The forms that take `storeRow` compute the key and run storeRow(key), which
// adds (or changes) the caller's row with that key, inside one write
// transaction, so two users can never receive one key. Inside a transaction
// that is already open they join it as a savepoint. storeRow reports a
// failure by throwing (an AppError); the routine then undoes everything it
// did and reports the failure through the error handler under its own name
// (module "MISC"). They return the key, or 0 when nothing was stored.
//
// The forms without arguments only compute the key and write the counter:
// they serve a caller that already holds a transaction in which it stores the
// row. 0 means that they failed.
//
// A largest key equal to the largest 32-bit value cannot be followed: the
// overflow (error 6) is reported like any other failure.

using StoreKeyedRow = std::function<void(int32_t key)>;

int32_t NextRoofNumber(const StoreKeyedRow& storeRow);
int32_t NextPerson(const StoreKeyedRow& storeRow);
int32_t NextRoofTypeNumber(const StoreKeyedRow& storeRow);

int32_t NextRoofNumber();
int32_t NextPerson();
int32_t NextRoofTypeNumber();

// The counter options of the three keys.
inline constexpr int32_t kRoofNumberCounterOption = 64;
inline constexpr int32_t kPersonNumberCounterOption = 65;
inline constexpr int32_t kRoofTypeNumberCounterOption = 66;

// The text with every apostrophe doubled, for an SQL string literal delimited
// by apostrophes.
QString FixApostrophes(const QString& text);

} // namespace pendrel
