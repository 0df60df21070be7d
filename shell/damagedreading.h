#pragma once

namespace pendrel {

// Tells damage that a reading of the main database meets while the program
// runs (a damaged page the start's quick look does not reach) as damage, in
// one box, and takes the start's way on for a damaged file: every window
// closes, the database is examined page by page and repaired, and the
// address book comes back on the repaired file.
void installDamagedReading();

} // namespace pendrel
