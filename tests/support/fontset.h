#pragma once

// The fonts a test program sees, pinned to a font set of tests/data/fonts
// whatever the machine has installed: "installed.conf" holds the fonts
// `make deps` installs, "scripts.conf" those and small fonts for the scripts
// they lack and for colour emoji, "symbols.conf" those and a black-and-white
// symbol font offered first. Fontconfig reads the set when the
// application starts, so a test file names it in a static initializer:
//
//     const bool pinned = pendrel::test::useFontSet("scripts.conf");

#include <QByteArray>

namespace pendrel::test {

inline bool useFontSet(const char* conf)
{
    qputenv("FONTCONFIG_PATH", PENDREL_TESTDATA "/fonts");
    qputenv("FONTCONFIG_FILE", conf);
    return true;
}

} // namespace pendrel::test
