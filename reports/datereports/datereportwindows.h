#pragma once

namespace pendrel {

// Registers the date report's design and windows (frmBDayRpt, frmPageSetup)
// and installs its label run for the label preview, its opening for the
// report dispatch and its table for the reminder alert; the program calls it
// once at start-up.
void registerDateReports();

} // namespace pendrel
