#include "platform/textdriver/delimitedreader.h"
#include "tests/support/outcomes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// Writes the bytes as the file "data.txt" of the folder, replacing it;
// returns its path.
QString writeData(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(u"data.txt"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Null values show as <null>, so that a test tells them from "".
QList<QStringList> readAll(const QByteArray& bytes, QChar delimiter = u',')
{
    QTemporaryDir dir;
    const QString path = writeData(dir, bytes);
    DelimitedReader reader(delimiter);
    reader.open(path);
    QList<QStringList> records;
    QStringList values;
    while (reader.readRecord(values)) {
        for (QString& value : values)
            if (value.isNull())
                value = u"<null>"_s;
        records.append(values);
    }
    return records;
}

TEST(DelimitedReader, ReadsTheGrammar)
{
    struct Case { const char* name; QByteArray bytes; QList<QStringList> records; };
    const QList<Case> cases = {
        {"plain", "a,b,c\r\nd,e,f\r\n", {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s, u"e"_s, u"f"_s}}},
        {"LF and CR line ends, no end at the last line", "a\nb\rc",
         {{u"a"_s}, {u"b"_s}, {u"c"_s}}},
        {"blank lines are no records", "a\r\n\r\n\nb\r\n", {{u"a"_s}, {u"b"_s}}},
        {"quoted delimiter, doubled quote, quoted empty", "\"x,y\",\"say \"\"hi\"\"\",\"\"\n",
         {{u"x,y"_s, u"say \"hi\""_s, u""_s}}},
        {"line breaks inside quotes belong to the value", "\"one\r\ntwo\",3\r\n",
         {{u"one\r\ntwo"_s, u"3"_s}}},
        {"unquoted empty values are null", "a,,b,\n", {{u"a"_s, u"<null>"_s, u"b"_s, u"<null>"_s}}},
        {"text after a closing quote stays", "\"ab\"cd,e\n", {{u"abcd"_s, u"e"_s}}},
        {"blanks before a quote", "  \"q\" ,x\n", {{u"q "_s, u"x"_s}}},
        {"a quote inside an unquoted value is text", "ab\"c,d\n", {{u"ab\"c"_s, u"d"_s}}},
        {"an unclosed quote takes the rest of the file", "a,\"open\nb,c\nd\n",
         {{u"a"_s, u"open\nb,c\nd\n"_s}}},
        {"NUL and control bytes are characters", QByteArray("a\0b,\x01\n", 6),
         {{QString(u"a\0b"_s), u"\x01"_s}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.bytes), c.records) << c.name;
}

TEST(DelimitedReader, OtherDelimiters)
{
    EXPECT_EQ(readAll("a\tb,c\n", u'\t'), (QList<QStringList>{{u"a"_s, u"b,c"_s}}));
    EXPECT_EQ(readAll("a;\"b;c\"\n", u';'), (QList<QStringList>{{u"a"_s, u"b;c"_s}}));
    // a file with another delimiter read as comma-separated: one value a line
    EXPECT_EQ(readAll("a;b\nc;d\n"), (QList<QStringList>{{u"a;b"_s}, {u"c;d"_s}}));
}

TEST(DelimitedReader, SettlesTheEncoding)
{
    const QString name = u"Zoë Øster"_s;
    struct Case { const char* name; QByteArray bytes; };
    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    for (const QChar c : name + u'\n') {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const QList<Case> cases = {
        {"UTF-8 without mark", name.toUtf8() + '\n'},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + name.toUtf8() + '\n'},
        {"UTF-16 LE", utf16le},
        {"UTF-16 BE", utf16be},
        {"Windows-1252", name.toLatin1() + '\n'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.bytes), (QList<QStringList>{{name}})) << c.name;

    // The code page's own letters, and a UTF-8 sequence cut off at the end
    // of the file, which makes the whole file 8-bit.
    EXPECT_EQ(readAll("\x80\x93x\x94\n"), (QList<QStringList>{{u"€“x”"_s}}));
    EXPECT_EQ(readAll("caf\xC3\xA9,\xC3"), (QList<QStringList>{{u"cafÃ©"_s, u"Ã"_s}}));
}

// Valid and invalid sequences after ASCII runs of every length (which are
// passed over a word at a time) and split at every point between two chunks.
TEST(Utf8Check, JudgesASequenceWhereverItFalls)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"ASCII only", "", true},
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"overlong", "\xC0\xAF", false},
        {"overlong of three", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lone continuation byte", "\x80", false},
        {"continuation missing", "\xE2\x82", false},
    };
    for (const auto& c : cases)
        for (int lead = 0; lead <= 9; ++lead) {
            const QByteArray bytes = QByteArray(lead, 'a') + c.bytes + QByteArray(9, 'b');
            for (qsizetype split = 0; split <= bytes.size(); ++split) {
                Utf8Check check;
                check.feed(bytes.first(split));
                check.feed(bytes.sliced(split));
                EXPECT_EQ(check.valid(), c.valid) << c.name << ", lead " << lead << ", split " << split;
            }
        }
}

// What open() settles before any record: the encoding of a file without a
// mark, whether it is text at all, and how many lines hold bytes that are
// not UTF-8 in a file that is UTF-8 otherwise.
TEST(DelimitedReader, TellsEncodingTextAndUnreadableLines)
{
    const QString names = u"Zoë,Øster\r\n王,Ærø\r\n"_s;
    QByteArray le, be;
    for (const QChar c : names) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QByteArray random(4096, '\0');
    quint32 seed = 12345;
    for (char& byte : random) {
        seed = seed * 1103515245 + 12345;
        byte = char(seed >> 16);
    }
    const QByteArray utf8 = names.toUtf8();
    const QByteArray cp1252 = QByteArray("Zo\xEB,\xD8ster\r\nW\xE9,\xC6r\xF8\r\n");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        bool notText;
        qint64 unreadableLines;
        QString firstValue;   // null: not checked
    };
    const QList<Case> cases = {
        {"UTF-16 LE without mark", le, TextEncoding::Utf16LE, false, 0, u"Zoë"_s},
        {"UTF-16 BE without mark", be, TextEncoding::Utf16BE, false, 0, u"Zoë"_s},
        {"UTF-8", utf8, TextEncoding::Utf8, false, 0, u"Zoë"_s},
        {"UTF-8 with bad bytes on two lines",
         "Zo\xC3\xAB,\xC3\x98ster\r\nW\xC3\xA9,x\xFF\r\nok\r\n\xC3\x86r\xC3\xB8,\x80\x80\r\n",
         TextEncoding::Utf8, false, 2, u"Zoë"_s},
        {"UTF-8 with a bad byte, with mark", "\xEF\xBB\xBFZo\xC3\xAB,\xE9\n", TextEncoding::Utf8,
         false, 1, u"Zoë"_s},
        {"Windows-1252 throughout", cp1252, TextEncoding::Windows1252, false, 0, u"Zoë"_s},
        {"Windows-1252 with one chance UTF-8 pair", "Zo\xEB,\xC3\xA9,\xE9\n",
         TextEncoding::Windows1252, false, 0, u"Zoë"_s},
        {"random bytes", random, TextEncoding::Windows1252, true, 0, QString()},
        {"a NUL in 8-bit text", QByteArray("a\0b,c\n", 7), TextEncoding::Windows1252, true, 0,
         QString()},
        {"a NUL character in UTF-16", QByteArray("\xFF\xFE" "a\0\0\0,\0b\0", 10),
         TextEncoding::Utf16LE, true, 0, QString()},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelimitedReader reader;
        reader.open(writeData(dir, c.bytes));
        EXPECT_EQ(reader.encoding(), c.encoding);
        EXPECT_EQ(reader.notText(), c.notText);
        EXPECT_EQ(reader.unreadableLines(), c.unreadableLines);
        if (!c.firstValue.isNull()) {
            QStringList values;
            ASSERT_TRUE(reader.readRecord(values));
            EXPECT_EQ(values.value(0), c.firstValue);
        }
    }
}

// The line a quote that never closes opened on, however lines end and
// however many line breaks quoted values before it hold.
TEST(DelimitedReader, TellsTheLineOfAQuoteThatNeverCloses)
{
    const QByteArray far(70000, 'x');   // past the first read chunk
    const struct
    {
        const char* name;
        QByteArray bytes;
        qint64 line;
    } cases[] = {
        {"closed quotes", "a,\"b\r\nc\"\r\nd,\"e\"\r\n", 0},
        {"a quote closed at the very end", "a,\"b\"", 0},
        {"on the first line", "\"a,b\nc,d\n", 1},
        {"after CR LF lines", "a,b\r\nc,d\r\ne,\"f\r\ng,h\r\n", 3},
        {"after a quoted line break", "a,\"b\r\nc\"\nd\re,\"f\ng\n", 4},
        {"after blank lines", "a\n\n\n  \"b\n", 4},
        {"far into the file", far + "\n" + far + "\r\n\"open\n" + far, 3},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DelimitedReader reader;
        reader.open(writeData(dir, c.bytes));
        QStringList values;
        while (reader.readRecord(values)) {
        }
        EXPECT_EQ(reader.unclosedQuoteLine(), c.line);
    }
}

// Faults are counted past the first, with the lines that hold them, and
// a fault is told from a sound sequence wherever the chunks split them.
TEST(Utf8Check, CountsFaultsSequencesAndFaultyLines)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        qint64 faults, sequences, lines;
    } cases[] = {
        {"sound", "caf\xC3\xA9\nna\xC3\xAFve\n", 0, 2, 0},
        {"two faults on one line", "a\xFF b\xFE\nc\n", 2, 0, 1},
        {"one fault on each of three lines", "\xFF\n\x80\r\n\xC0\xAF\n", 4, 0, 3},
        {"a cut sequence before a line break", "a\xE2\x82\nb\xC3\xA9\n\xFF", 2, 1, 2},
        {"cut off at the end", "ok\xC3\xA9\n\xE2\x82", 1, 1, 1},
    };
    for (const auto& c : cases)
        for (qsizetype split = 0; split <= c.bytes.size(); ++split) {
            Utf8Check check;
            check.feed(c.bytes.first(split));
            check.feed(c.bytes.sliced(split));
            check.finish();
            EXPECT_EQ(check.faults(), c.faults) << c.name << ", split " << split;
            EXPECT_EQ(check.sequences(), c.sequences) << c.name << ", split " << split;
            EXPECT_EQ(check.faultyLines(), c.lines) << c.name << ", split " << split;
        }
}

TEST(DelimitedReader, LargeValuesCrossTheReadChunks)
{
    const QByteArray big(200000, 'x');
    const auto records = readAll("\"" + big + "\"\"" + big + "\",é\n" + big + "\n");
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0][0].size(), 400001);
    EXPECT_EQ(records[0][1], u"é"_s);
    EXPECT_EQ(records[1][0].size(), 200000);
}

// A doubled quote, a delimiter or a line end split by the edge of a read
// chunk (64 KiB) reads as in the middle of one.
TEST(DelimitedReader, QuotesAndDelimitersAtTheEdgeOfAReadChunk)
{
    for (int shift = -2; shift <= 1; ++shift) {
        const QByteArray pad(65535 + shift - 1, 'y');   // after the opening quote
        const auto records = readAll("\"" + pad + "\"\"z\",a," + pad + "\r\nb\n");
        ASSERT_EQ(records.size(), 2) << shift;
        EXPECT_EQ(records[0].size(), 3) << shift;
        EXPECT_EQ(records[0][0], QString::fromLatin1(pad) + u"\"z"_s) << shift;
        EXPECT_EQ(records[0][1], u"a"_s) << shift;
        EXPECT_EQ(records[0][2].size(), pad.size()) << shift;
        EXPECT_EQ(records[1], QStringList{u"b"_s}) << shift;
    }
}

TEST(DelimitedReader, AMissingFileIsFileNotFound)
{
    DelimitedReader reader;
    EXPECT_EQ(test::raisedBy([&] { reader.open(u"/nonexistent/file.csv"_s); }), 53);
}

} // namespace
} // namespace pendrel
