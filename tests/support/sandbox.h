#pragma once

#include <QString>

namespace pendrel::test {

// The fresh folder under which every folder the program uses lies during a
// test run (home, XDG folders, temporary files).
QString sandboxRoot();

// Points HOME, the XDG folders and TMPDIR into a fresh sandbox; call before
// the application object is created.
void enterSandbox();

} // namespace pendrel::test
