// The one text comparison that SQL (collation, like(), DISTINCT, unique
// indexes) and the program share: case-insensitive over all of Unicode.

#include "dao_fixture.h"

#include "platform/dao/textcompare.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

using namespace pendrel;
using namespace pendrel::dao;
using namespace pendrel::dao::test;

namespace {

int sign(int n)
{
    return (n > 0) - (n < 0);
}

TEST(DaoTextCompare, IgnoresCaseOverAllOfUnicode)
{
    const struct
    {
        QString a, b;
        int order;
    } cases[] = {
        {u"Émile"_s, u"émile"_s, 0},
        {u"ÜNAL"_s, u"ünal"_s, 0},
        {u"ΣΟΦΙΑ"_s, u"σοφια"_s, 0},
        {u"Smith"_s, u"SMITH"_s, 0},
        {u"a"_s, u"B"_s, -1},
        {u"B"_s, u"a"_s, 1},
        {u""_s, u"a"_s, -1},
        {u"Smith"_s, u"Smithe"_s, -1},
        {u"émile"_s, u"emile"_s, 1},   // accents count, after all else
        {u"Émile"_s, u"Fred"_s, -1},   // an accented letter sorts with its base letter
        {u"Émile"_s, u"Emilf"_s, -1},
        {u"Zoë"_s, u"zoe"_s, 1},
        {u"Zoë"_s, u"Zoey"_s, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sign(compareText(c.a, c.b)), c.order) << c.a.toStdString() << " "
                                                        << c.b.toStdString();
}

// Letters with a stroke, which have no decomposition, sort with their base
// letter as accented letters do; ß sorts as "ss".
TEST(DaoTextCompare, LettersWithAStrokeSortWithTheirBaseLetters)
{
    const QStringList sorted{
        u"Abel"_s,   u"Åberg"_s,   u"Ahn"_s,     u"Cedric"_s,  u"Çelik"_s,  u"Czar"_s,
        u"Dora"_s,   u"Đorđe"_s,   u"Dorn"_s,    u"Ħal"_s,     u"Hamid"_s,  u"Lukas"_s,
        u"Łukasz"_s, u"Luz"_s,     u"Olsen"_s,   u"Ørsted"_s,  u"Otto"_s,
        u"Strasse"_s, u"Straße"_s, u"Strasser"_s, u"Strauss"_s, u"Strazny"_s, u"Zoltan"_s,
    };
    QStringList shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::stable_sort(shuffled.begin(), shuffled.end(),
                     [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    EXPECT_EQ(shuffled, sorted);
    EXPECT_EQ(compareText(u"łukasz"_s, u"ŁUKASZ"_s), 0);
    EXPECT_EQ(compareText(u"STRASSE"_s, u"strasse"_s), 0);
    EXPECT_NE(compareText(u"Straße"_s, u"Strasse"_s), 0);
}

// The comparison spelled out the long way: whole texts decomposed, marks
// dropped, compared ignoring case; ties broken by the texts themselves. The
// layer looks letters up instead of normalizing, and must agree exactly.
int referenceCompare(const QString& a, const QString& b)
{
    const auto ascii = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (ascii(a) && ascii(b))
        return QString::compare(a, b, Qt::CaseInsensitive);
    // Letters of kWideLetters that have no decomposition yet sort with a
    // base.
    static const QHash<QChar, QString> ownBases{
        {u'Ł', u"L"_s}, {u'ø', u"o"_s}, {u'ß', u"ss"_s}, {u'ẞ', u"SS"_s}, {u'ı', u"i"_s}};
    const auto base = [](const QString& text) {
        QString result;
        for (const QChar c : text.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
                result.append(ownBases.value(c, QString(c)));
        return result;
    };
    const int byBase = QString::compare(base(a), base(b), Qt::CaseInsensitive);
    return byBase != 0 ? byBase : QString::compare(a, b, Qt::CaseInsensitive);
}

// Letters from every branch of the lookup: ASCII, Latin letters with one or
// more accents, letters that are their own base (Greek, Cyrillic, CJK, ß),
// lone combining and enclosing marks, characters whose decomposition leaves
// more than one letter (Hangul) or only marks, compatibility characters that
// stay as they are, signs that decompose to a letter (Kelvin, Ångström), and
// characters outside the BMP.
const QString kWideLetters = u"aAeEkKsSzZ 1éÉèËőŁøÆœǅſßẞΣσςάΆЖжёЁ日本한국̧́̈"
                             "⃝҈ệỰﬁKÅİıΐǗཱི̈́𝐀😀"_s;

TEST(DaoTextCompare, LookedUpBaseLettersAgreeWithNormalizing)
{
    const struct
    {
        QString a, b;
    } cases[] = {
        {u"Σοφία"_s, u"ΣΟΦΙΑ"_s},      // Greek: accent on one side only
        {u"Жанна"_s, u"жанна"_s},      // Cyrillic, its own base
        {u"Ёлка"_s, u"Елка"_s},        // Cyrillic with a diaeresis
        {u"東京"_s, u"京都"_s},        // CJK
        {u"한국"_s, u"한글"_s},        // Hangul syllables decompose to several letters
        {u"Strauß"_s, u"STRAUSS"_s},   // ß sorts as "ss"
        {u"Łódź"_s, u"Lodz"_s},        // a stroke and accents
        {u"émile"_s, u"émile"_s},   // combining mark against the composed letter
        {u"́"_s, u""_s},           // a lone mark
        {u"Ké"_s, u"Ke"_s},  // Kelvin sign decomposes to K
        {u"Ångström"_s, u"Ångström"_s},
        {u"Müller5"_s, u"Müller12"_s},  // a shared non-ASCII start
        {u"Smithé"_s, u"Smithe"_s},     // ASCII start, accent after
        {u"Smithé"_s, u"Smithé"_s},
        {u"Nguyễn"_s, u"Nguyen"_s},     // two accents on one letter
        {u"ﬁle"_s, u"file"_s},          // a ligature stays one letter
        {u"𝐀bc"_s, u"Abc"_s},  // outside the BMP
        {u"Zoë😀"_s, u"zoe"_s},
        {u"İstanbul"_s, u"istanbul"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareText(c.a, c.b)), sign(referenceCompare(c.a, c.b)))
            << c.a.toStdString() << " " << c.b.toStdString();
        EXPECT_EQ(sign(compareText(c.b, c.a)), sign(referenceCompare(c.b, c.a)))
            << c.b.toStdString() << " " << c.a.toStdString();
    }

    QRandomGenerator random(7);
    const QList<uint> letters = kWideLetters.toUcs4();
    const auto randomText = [&] {
        QList<uint> text;
        for (int n = int(random.bounded(7)); n > 0; --n)
            text.append(letters[random.bounded(int(letters.size()))]);
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()),
                                 text.size());
    };
    // A sort that makes each text's base once orders as the comparison does.
    const auto byBases = [](const QString& a, const QString& b) {
        const int byBase = QString::compare(textBase(a), textBase(b), Qt::CaseInsensitive);
        return byBase != 0 ? byBase : QString::compare(a, b, Qt::CaseInsensitive);
    };
    for (int i = 0; i < 5000; ++i) {
        const QString a = randomText(), b = randomText();
        ASSERT_EQ(sign(compareText(a, b)), sign(referenceCompare(a, b)))
            << a.toStdString() << " " << b.toStdString();
        ASSERT_EQ(sign(byBases(a, b)), sign(referenceCompare(a, b)))
            << a.toStdString() << " " << b.toStdString();
    }
}

TEST(DaoTextCompare, LikeMatchesPercentAndUnderscoreIgnoringCase)
{
    const struct
    {
        QString text, pattern;
        bool match;
    } cases[] = {
        {u"Émile"_s, u"é%"_s, true},
        {u"émile"_s, u"_MILE"_s, true},
        {u"日本語"_s, u"日_語"_s, true},
        {u"abc"_s, u"a%c"_s, true},
        {u"abc"_s, u"a%d"_s, false},
        {u"abc"_s, u"%"_s, true},
        {u""_s, u"%"_s, true},
        {u"x"_s, u""_s, false},
        {u"abc"_s, u"a*c"_s, false},   // no other wildcards
        {u"a*c"_s, u"A*C"_s, true},
        {u"aXbXc"_s, u"%x%x%"_s, true},
        {u"ab"_s, u"%b%b"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(likeText(c.text, c.pattern), c.match) << c.text.toStdString() << " LIKE "
                                                        << c.pattern.toStdString();
    EXPECT_TRUE(likeText(u"100%"_s, u"100!%"_s, u'!'));
    EXPECT_FALSE(likeText(u"1000"_s, u"100!%"_s, u'!'));
}

class DaoTextSql : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        mDb = open();
        SchemaEditor(mDb).createTable({u"People"_s, {{u"Name"_s, FieldType::Text, 50, false, true}}});
    }

    QStringList names(const QString& sql, const QList<Value>& params = {})
    {
        QStringList result;
        Recordset rs(mDb, sql, RecordsetType::Snapshot, params);
        for (; !rs.eof(); rs.moveNext())
            result.append(rs.field(u"Name"_s).toString());
        return result;
    }

    Database mDb;
};

TEST_F(DaoTextSql, OrderDistinctEqualityAndLikeAgreeWithCompareText)
{
    for (const QString& name : {u"émile"_s, u"Zoë"_s, u"Émile"_s, u"adam"_s, u"ZOË"_s, u"Adam"_s})
        mDb.execute(u"insert into People values (?)"_s, {name});

    EXPECT_EQ(names(u"select distinct Name from People"_s).size(), 3);
    EXPECT_EQ(names(u"select Name from People where Name = ?"_s, {u"ÉMILE"_s}).size(), 2);
    EXPECT_EQ(names(u"select Name from People where Name like ?"_s, {u"É%"_s}).size(), 2);
    EXPECT_EQ(names(u"select Name from People where Name like ?"_s, {u"_oë"_s}).size(), 2);
    EXPECT_EQ(names(u"select Name from People where Name like ? escape '!'"_s, {u"!_%"_s}).size(),
              0);
    EXPECT_EQ(names(u"select Name from People where Name in (select upper(Name) from People)"_s)
                  .size(),
              6);

    const QStringList ordered = names(u"select Name from People order by Name"_s);
    EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
        return compareText(a, b) < 0;
    })) << ordered.join(u' ').toStdString();
    EXPECT_EQ(compareText(ordered[0], u"adam"_s), 0);

    mDb.execute(u"delete from People"_s);
    SchemaEditor(mDb).createIndex(u"People"_s, {u"ByName"_s, {u"Name"_s}, false, true});
    mDb.execute(u"insert into People values ('Émile')"_s);
    EXPECT_EQ(errorOf([&] { mDb.execute(u"insert into People values ('ÉMILE')"_s); }), 3022);
}

TEST_F(DaoTextSql, NamesWithAStrokeSortWithTheirBaseLettersInAnIndex)
{
    SchemaEditor(mDb).createIndex(u"People"_s, {u"ByName"_s, {u"Name"_s}, false, false});
    const QStringList sorted{u"Åberg"_s, u"Çelik"_s, u"Lukas"_s, u"Łukasz"_s, u"Luz"_s,
                             u"Ørsted"_s, u"Otto"_s, u"Straße"_s, u"Strauss"_s, u"Zoltan"_s};
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        mDb.execute(u"insert into People values (?)"_s, {*it});
    EXPECT_EQ(names(u"select Name from People order by Name"_s), sorted);
    EXPECT_EQ(names(u"select Name from People where Name > 'L' and Name < 'M'"_s),
              (QStringList{u"Lukas"_s, u"Łukasz"_s, u"Luz"_s}));
}

TEST_F(DaoTextSql, TheCollationOrdersMixedTextsAsCompareTextDoes)
{
    // Texts mixing ASCII and other letters, so that both paths of the
    // collation meet each other.
    const QString letters = u"aAbBéÉzZ 1ßΣσ"_s;
    QRandomGenerator random(42);
    QStringList texts;
    mDb.beginTrans();
    for (int i = 0; i < 400; ++i) {
        QString text;
        for (int n = int(random.bounded(6)); n > 0; --n)
            text += letters[random.bounded(int(letters.size()))];
        texts.append(text);
        mDb.execute(u"insert into People values (?)"_s, {text});
    }
    mDb.commitTrans();

    const QStringList ordered = names(u"select Name from People order by Name"_s);
    ASSERT_EQ(ordered.size(), texts.size());
    for (int i = 1; i < ordered.size(); ++i)
        ASSERT_LE(compareText(ordered[i - 1], ordered[i]), 0)
            << ordered[i - 1].toStdString() << " before " << ordered[i].toStdString();

    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    const auto classes = std::unique(texts.begin(), texts.end(), [](const QString& a,
                                                                     const QString& b) {
        return compareText(a, b) == 0;
    }) - texts.begin();
    EXPECT_EQ(names(u"select distinct Name from People"_s).size(), classes);
}

TEST_F(DaoTextSql, TheCollationOrdersTextsOfEveryScriptAsCompareTextDoes)
{
    // Shared starts of ASCII and of other letters, then any letter: the
    // collation skips the equal ASCII start (long ones a word at a time) and
    // reads the rest itself.
    const QStringList starts{u""_s,
                             u"Smith"_s,
                             u"SMITH "_s,
                             u"Müller"_s,
                             u"e"_s,
                             u"Imported Smith "_s,
                             u"imported SMITH"_s,
                             u"Familie Müller"_s,
                             u"FAMILIE MÜLLER "_s};
    const QList<uint> letters = kWideLetters.toUcs4();
    QRandomGenerator random(11);
    QStringList texts;
    mDb.beginTrans();
    for (int i = 0; i < 600; ++i) {
        QString text = starts[random.bounded(int(starts.size()))];
        for (int n = int(random.bounded(4)); n > 0; --n) {
            const char32_t letter = letters[random.bounded(int(letters.size()))];
            text += QString::fromUcs4(&letter, 1);
        }
        if (text.size() > 50)
            continue;
        texts.append(text);
        mDb.execute(u"insert into People values (?)"_s, {text});
    }
    mDb.commitTrans();

    const QStringList ordered = names(u"select Name from People order by Name"_s);
    ASSERT_EQ(ordered.size(), texts.size());
    for (int i = 1; i < ordered.size(); ++i)
        ASSERT_LE(compareText(ordered[i - 1], ordered[i]), 0)
            << ordered[i - 1].toStdString() << " before " << ordered[i].toStdString();
    for (const QString& text : texts)
        EXPECT_GE(names(u"select Name from People where Name = ?"_s, {text}).size(), 1)
            << text.toStdString();
}

// A file whose indexes were built in the first order of text: writes made
// there by an earlier version of the program.
class DaoTextOrder : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        registerTextFunctions(db, kFirstTextOrder);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE People (Name TEXT COLLATE NOCASE_U);"
                               "CREATE INDEX ByName ON People (Name)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO People VALUES (?)", -1, &insert, nullptr);
        for (const QString& name : mNames) {
            const QByteArray text = name.toUtf8();
            sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    static int storedOrder(Database& db)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db.connection()->handle(), "PRAGMA user_version", -1, &statement,
                           nullptr);
        const int order = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0)
                                                                : -1;
        sqlite3_finalize(statement);
        return order;
    }

    // Whether the index is sound for the connection and finds every name.
    bool indexServes(Database& db) const
    {
        QStringList problems;
        if (!db.integrityCheck(&problems)) {
            ADD_FAILURE() << problems.join(u' ').toStdString();
            return false;
        }
        for (const QString& name : mNames) {
            Recordset rs(db, u"select Name from People indexed by ByName where Name = ?"_s,
                         RecordsetType::Snapshot, {name});
            if (rs.eof()) {
                ADD_FAILURE() << name.toStdString() << " not found";
                return false;
            }
        }
        return true;
    }

    QStringList mNames = [] {
        QStringList names;
        for (const QString& start : {u"Ła"_s, u"La"_s, u"Ør"_s, u"Or"_s, u"Straß"_s, u"Stras"_s,
                                     u"Đo"_s, u"Zo"_s, u"Ma"_s})
            for (int i = 0; i < 20; ++i)
                names.append(start + QString::number(i));
        return names;
    }();
};

TEST_F(DaoTextOrder, AFileInTheFirstOrderIsReindexedWhenOpenedAlone)
{
    {
        Database db = open();
        EXPECT_EQ(storedOrder(db), kTextOrder);
        EXPECT_TRUE(indexServes(db));
        Recordset rs(db, u"select Name from People order by Name"_s, RecordsetType::Snapshot);
        EXPECT_EQ(rs.field(u"Name"_s).toString(), u"Đo0"_s);  // with D, not after Z
    }
    // Once is enough.
    Database again = open();
    EXPECT_EQ(storedOrder(again), kTextOrder);
    EXPECT_TRUE(indexServes(again));
}

TEST_F(DaoTextOrder, AFileThatIsNotToBeChangedIsReadInItsOwnOrder)
{
    OpenOptions readOnly;
    readOnly.readOnly = true;
    OpenOptions untouched;
    untouched.untouched = true;
    OpenOptions looked;   // as a file is looked at before the program takes it
    looked.keepJournalMode = true;
    for (const OpenOptions& options : {readOnly, untouched, looked}) {
        Database db = open(options);
        EXPECT_EQ(storedOrder(db), kFirstTextOrder);
        EXPECT_TRUE(indexServes(db));
    }

    // Someone else has it open: it goes on in its order until it is opened
    // alone, and a write then keeps the index sound for both.
    {
        Database reader = open(readOnly);
        Database writer = open();
        EXPECT_EQ(storedOrder(writer), kFirstTextOrder);
        writer.execute(u"insert into People values ('Łb')"_s);
        mNames.append(u"Łb"_s);
        EXPECT_TRUE(indexServes(writer));
        EXPECT_TRUE(indexServes(reader));
    }
    Database alone = open();
    EXPECT_EQ(storedOrder(alone), kTextOrder);
    EXPECT_TRUE(indexServes(alone));
}

} // namespace
