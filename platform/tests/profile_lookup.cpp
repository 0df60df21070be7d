// The profile reader: Windows lookup rules on small catalogue files.

#include "platform/profile/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

// A catalogue with the traps of hand-edited profile files.
const char kCatalogue[] =
    "; stock catalogue\r\n"
    "Orphan=before any section\r\n"
    "[Details]\r\n"
    "5264 - Shipping=Labels,3.33,4,2,0.5\r\n"
    "  Spaced Key  \t=  \tpadded value \t \r\n"
    "Quoted=\"Size 10 - Envelope\"\r\n"
    "Single='single'\r\n"
    "Mixed=\"left only\r\n"
    "Mismatched=\"a'\r\n"
    "Doubled=\"\"twice\"\"\r\n"
    "Inner=a \"quoted\" word\r\n"
    "Comment=value ; not a comment\r\n"
    ";Hidden=commented out\r\n"
    "Empty=\r\n"
    "Bare\r\n"
    "Twice=first\r\n"
    "twice=second\r\n"
    "Equals=a=b\r\n"
    "[ Other ]\r\n"
    "Twice=other section\r\n"
    "OnlyHere=in other\r\n"
    "[details]\r\n"
    "Late=in the second Details\r\n";

// Google Test builds a new fixture for each test, so every test starts with its own folder and a
// freshly written catalogue, and files one test adds are not seen by another.
class ProfileLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no lookup is tried against
        // a folder that could not be made.
        ASSERT_TRUE(folder.isValid());
        path = folder.path() + QStringLiteral("/envix.cfg");
        // The QByteArray built from the literal ends at its terminating NUL, so that byte does not
        // reach the file.
        write(path, QByteArray(kCatalogue));
    }

    // Must return void, because ASSERT_TRUE leaves the function with a plain return. That return
    // ends only this helper: the caller carries on, with the failure recorded.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        // Opened without the Text flag, so the line endings under test land in the file byte for
        // byte; an earlier file of that name is emptied first.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The QFile closes as it goes out of scope, which flushes the bytes before a lookup opens
        // the file.
        out.write(bytes);
    }

    // Deletes the folder and what the tests wrote in it when the fixture is destroyed.
    QTemporaryDir folder;
    QString path;
};

struct Lookup
{
    const char* section;
    const char* key;
    const char* expected;
};

TEST_F(ProfileLookup, ValuesFollowTheWindowsRules)
{
    // The default "dflt" is no value in the catalogue, so it shows that a key was not found, while
    // "" shows a key that is there without a value, as with "Empty=" and the bare word "Bare".
    // Quotes go only as a matching outer pair, once: ""twice"" gives "twice" with quotes still on,
    // and "a' stays whole.
    const Lookup cases[] = {
        {"Details", "5264 - Shipping", "Labels,3.33,4,2,0.5"},
        {"DETAILS", "5264 - SHIPPING", "Labels,3.33,4,2,0.5"},  // case of both names
        {"Details", "Spaced Key", "padded value"},               // blanks and tabs trimmed
        {" Details ", " spaced key ", "padded value"},
        {"Details", "Quoted", "Size 10 - Envelope"},             // one pair of quotes goes
        {"Details", "Single", "single"},
        {"Details", "Mixed", "\"left only"},
        {"Details", "Mismatched", "\"a'"},
        {"Details", "Doubled", "\"twice\""},
        {"Details", "Inner", "a \"quoted\" word"},
        {"Details", "Comment", "value ; not a comment"},
        {"Details", "Hidden", "dflt"},                           // comment line
        {"Details", ";Hidden", "dflt"},
        {"Details", "Empty", ""},                                // present, so not the default
        {"Details", "Bare", ""},
        {"Details", "Twice", "first"},                           // first line wins
        {"Details", "Equals", "a=b"},
        {"Other", "Twice", "other section"},                     // "[ Other ]" trimmed
        {"Details", "OnlyHere", "dflt"},                         // no leaking across sections
        {"Details", "Late", "dflt"},                             // only the first Details
        {"Details", "Orphan", "dflt"},
        {"Missing", "Twice", "dflt"},
        {"Details", "Missing", "dflt"},
    };
    for (const Lookup& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                          QStringLiteral("dflt"), 255, path),
                  QString::fromUtf8(c.expected))
            << c.section << " / " << c.key;
    }
}

TEST_F(ProfileLookup, ResultFitsTheBuffer)
{
    // The length counts a terminator, so n leaves room for n - 1 characters: 5 gives the four of
    // "Size", 1 leaves none, and zero or less also gives an empty text. The quotes are gone before
    // the cut, or 19 would not hold the whole value.
    const struct { int length; const char* expected; } cases[] = {
        {255, "Size 10 - Envelope"},
        {19, "Size 10 - Envelope"},  // 18 characters and the terminator
        {18, "Size 10 - Envelop"},
        {5, "Size"},
        {2, "S"},
        {1, ""},
        {0, ""},
        {-3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Details"), QStringLiteral("Quoted"),
                                          QString(), c.length, path),
                  QString::fromUtf8(c.expected))
            << c.length;
    }
    // The default is cut the same way.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Details"), QStringLiteral("None"),
                                      QStringLiteral("abcdef"), 4, path),
              QStringLiteral("abc"));
}

TEST_F(ProfileLookup, MissingFileGivesTheDefaultWithoutTrailingBlanks)
{
    const QString missing = folder.path() + QStringLiteral("/nothing.cfg");
    // Only the end of the default is trimmed; its two leading blanks stay.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Details"), QStringLiteral("x"),
                                      QStringLiteral("  keep  "), 255, missing),
              QStringLiteral("  keep"));
    // QString compares a null and an empty string as equal, so either result passes.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Details"), QStringLiteral("x"), QString(),
                                      255, missing),
              QString());
    // A folder is not a profile file.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Details"), QStringLiteral("x"),
                                      QStringLiteral("d"), 255, folder.path()),
              QStringLiteral("d"));
}

TEST_F(ProfileLookup, FileIsFoundWithBackslashesAndInAnyCase)
{
    // SetUp wrote the file as "envix.cfg", so on a case-sensitive file system the name has to be
    // matched without regard to case. The default is empty, so a file not found could not pass for
    // "single".
    QString stored = folder.path() + QStringLiteral("\\ENVIX.CFG");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Details"), QStringLiteral("Single"),
                                      QString(), 255, stored),
              QStringLiteral("single"));
}

TEST_F(ProfileLookup, LineEndingsAndEncodings)
{
    // The byte E9 before a line feed is not valid UTF-8, yet it must read as the same é that C3 A9
    // gives. The byte order mark must not become part of the first line, or "[S]" would not be
    // seen as a section. A last line counts without a line ending, and an empty file gives the
    // default.
    const struct { const char* name; QByteArray bytes; const char* expected; } cases[] = {
        {"lf.ini", QByteArray("[S]\nK=v\n"), "v"},
        {"cr.ini", QByteArray("[S]\rK=v\r"), "v"},
        {"noend.ini", QByteArray("[S]\r\nK=v"), "v"},
        {"bom.ini", QByteArray("\xEF\xBB\xBF[S]\r\nK=v"), "v"},
        {"utf8.ini", QByteArray("[S]\nK=Caf\xC3\xA9\n"), "Caf\xC3\xA9"},
        {"latin1.ini", QByteArray("[S]\nK=Caf\xE9\n"), "Caf\xC3\xA9"},
        {"empty.ini", QByteArray(), "dflt"},
    };
    for (const auto& c : cases) {
        // A file name for each case keeps one case's bytes from standing in for another's.
        const QString file = folder.path() + u'/' + QString::fromUtf8(c.name);
        write(file, c.bytes);
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"),
                                          QStringLiteral("dflt"), 255, file),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

} // namespace
