// Taking paths apart: ParseDir by keyword, TrimSlashFromPath and TrimNull.

#include "foundation/files/files.h"
#include "foundation/files/inifile.h"

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

struct Part
{
    const char* path;
    const char* keyword;
    const char* expected;
};

TEST(ParseDir, KeywordsGiveTheirPart)
{
    const Part cases[] = {
        // A name with two dots in a folder.
        {"/home/ann/Data/letter.old.txt", "dir", "/home/ann/Data/"},
        {"/home/ann/Data/letter.old.txt", "nameonly", "letter"},
        {"/home/ann/Data/letter.old.txt", "name", "letter.old.txt"},
        {"/home/ann/Data/letter.old.txt", "filename", "letter.old.txt"},
        {"/home/ann/Data/letter.old.txt", "ext", "old.txt"},
        {"/home/ann/Data/letter.old.txt", "extension", "old.txt"},
        {"/home/ann/Data/letter.old.txt", "prevdir", "/home/ann/Data/"},
        {"/home/ann/Data/letter.old.txt", "previousdir", "/home/ann/Data/"},
        // A folder path with its trailing separator.
        {"/home/ann/Data/Sub/", "dir", "/home/ann/Data/Sub/"},
        {"/home/ann/Data/Sub/", "name", ""},
        {"/home/ann/Data/Sub/", "nameonly", ""},
        {"/home/ann/Data/Sub/", "prevdir", "/home/ann/Data/"},
        // A bare name.
        {"readme.txt", "dir", ""},
        {"readme.txt", "name", "readme.txt"},
        {"readme.txt", "prevdir", "readme.txt"},
        // Dots in folder names are never seen.
        {"/srv/Old.Data/readme", "nameonly", "readme"},
        {"/srv/Old.Data/readme", "ext", ""},
        {"/srv/Old.Data/readme", "dir", "/srv/Old.Data/"},
        // A name that ends in a dot, a name that starts with one.
        {"/srv/file.", "nameonly", "file"},
        {"/srv/file.", "ext", ""},
        {"/srv/.profile", "nameonly", ""},
        {"/srv/.profile", "ext", "profile"},
        // The root and the empty path.
        {"/", "dir", "/"},
        {"/", "name", ""},
        {"/qlnpnd.mdb", "dir", "/"},
        {"", "dir", ""},
        {"", "name", ""},
        {"", "prevdir", ""},
        // Keywords in any case; unknown keywords give nothing.
        {"/a/b.c", "Dir", "/a/"},
        {"/a/b.c", "FileName", "b.c"},
        {"/a/b.c", "NAMEONLY", "b"},
        {"/a/b.c", "folder", ""},
        {"/a/b.c", "", ""},
        // Stored texts with backslashes come back with "/".
        {"\\\\server\\share\\qlnpnd.mdb", "dir", "//server/share/"},
        {"C:\\Data\\letter.txt", "name", "letter.txt"},
        {"C:\\Data\\Sub\\", "prevdir", "C:/Data/"},
        // A colon is part of a name here.
        {"/srv/notes:2024.txt", "name", "notes:2024.txt"},
    };
    for (const Part& c : cases) {
        EXPECT_EQ(ParseDir(QString::fromUtf8(c.path), QString::fromUtf8(c.keyword)),
                  QString::fromUtf8(c.expected))
            << c.path << " / " << c.keyword;
    }
}

TEST(TrimSlashFromPath, RemovesOneTrailingSeparatorAndBlanksBeforeIt)
{
    const struct { const char* path; const char* expected; } cases[] = {
        {"/home/ann/Data/", "/home/ann/Data"},
        {"/home/ann/Data//", "/home/ann/Data/"},
        {"/home/ann/Data", "/home/ann/Data"},
        {"C:\\Data\\", "C:\\Data"},
        {"C:\\", "C:"},
        {"/home/ann/Data  /", "/home/ann/Data"},
        {"/home/ann/Data  ", "/home/ann/Data  "},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimSlashFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected))
            << c.path;
    }
}

TEST(TrimNull, CutsAtTheFirstNul)
{
    EXPECT_EQ(TrimNull(QStringLiteral("abc") + QChar(0) + QStringLiteral("junk")),
              QStringLiteral("abc"));
    EXPECT_EQ(TrimNull(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(TrimNull(QString(QChar(0))), QString());
}

} // namespace
