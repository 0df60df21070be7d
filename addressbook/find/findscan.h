#pragma once

#include "addressbook/find/findresults.h"

#include <functional>

namespace pendrel {

// Rows of a table read per chunk: each chunk is one short read transaction,
// so that a search of a large shared book never keeps another user's save
// waiting for long.
inline constexpr int kFindChunkRows = 4096;

// Takes the lines found in one chunk, in the order found; false stops the
// search.
using FindPiece = std::function<bool(QList<FindRow>&& piece)>;

// Reads the result lines of a search on the database, households first, each
// level in the order of its rows, in chunks of `chunkRows` rows (by rowid),
// handing each chunk's lines to `piece` as soon as they are made. The
// database is only read. Lines are as findRows gives them.
void scanFindRows(dao::Database& db, FindEdition edition, const FindRequest& request,
                  const FindPiece& piece, int chunkRows = kFindChunkRows);

} // namespace pendrel
