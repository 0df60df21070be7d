#include "foundation/names/parsename.h"

#include "foundation/names/trimspaces.h"
#include "foundation/errors/steps.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <vector>

namespace pendrel {

namespace {

// Joins the words of a particle or phrase so that it travels as one word;
// turned back into a space at the end.
const QString JoinMarker = QStringLiteral("#$");

struct CoupleForm
{
    QStringView lowerForm;
    QStringView title;
};

// Tested in this order at the start of the lower-cased name.
constexpr std::array<CoupleForm, 7> CoupleForms = {{
    {u"mr. and mrs.", u"Mr. and Mrs."},
    {u"mr. and mrs", u"Mr. and Mrs"},
    {u"mr and mrs.", u"Mr and Mrs."},
    {u"mr. & mrs.", u"Mr. & Mrs."},
    {u"mr and mrs", u"Mr and Mrs"},
    {u"mr & mrs", u"Mr & Mrs"},
    {u"mr&mrs", u"Mr&Mrs"},
}};

// The most characters a couple title takes at the start of a name.
constexpr qsizetype kLongestCoupleForm = [] {
    qsizetype longest = 0;
    for (const CoupleForm& form : CoupleForms)
        longest = std::max(longest, form.lowerForm.size());
    return longest;
}();

struct Joiner
{
    QStringView found;
    QStringView joined;
};

// Surname particles, family phrases and connectors, applied in this order,
// each to the result of the ones before (case-sensitive, inside words too).
constexpr std::array<Joiner, 16> Joiners = {{
    {u"Van ", u"Van#$"},
    {u"Van De ", u"Van#$De#$"},
    {u"De ", u"De#$"},
    {u"St ", u"St#$"},
    {u"St. ", u"St.#$"},
    {u"La ", u"La#$"},
    {u"De La ", u"De#$La#$"},
    {u"O' ", u"O'#$"},
    {u" and family", u"#$and#$family"},
    {u" & family", u"#$&#$family"},
    {u" and Family", u"#$and#$Family"},
    {u" & Family", u"#$&#$Family"},
    {u" family", u"#$family"},
    {u" Family", u"#$Family"},
    {u" & ", u"#$&#$"},
    {u" and ", u"#$and#$"},
}};

// The ASCII characters that a text holds; a text lacking one of those of a
// particle cannot hold the particle, and is not searched for it.
struct AsciiSet
{
    quint64 low = 0;    // 0 to 63
    quint64 high = 0;   // 64 to 127

    explicit AsciiSet(QStringView text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 64)
                low |= quint64(1) << u;
            else if (u < 128)
                high |= quint64(1) << (u - 64);
        }
    }
    bool holdsAll(const AsciiSet& other) const
    {
        return (other.low & ~low) == 0 && (other.high & ~high) == 0;
    }
};

// Searched as whole texts, not split into words: any piece of them counts.
constexpr QStringView TitleListLower = u"mr,mrs,ms,mr.mrs.ms.dr.rev.miss,sir";
constexpr QStringView SuffixListLower =
    u"jr.sr.ii,iii,iv,viii,ix,xiii,phd,md,junior,family,2nd,3rd,4th,2d,3d,2nd.,3rd.,4th.";

// Whether a word is an initial such as "J.".
bool isInitial(const QString& word)
{
    return word.size() == 2 && word.at(1) == u'.';
}

// Whether the word, lower-cased, stands anywhere in the list. A word of
// ASCII letters is lower-cased without making a new text: the lists are
// searched for every name of a large address book.
bool lowerWordIn(QStringView list, const QString& word)
{
    QVarLengthArray<char16_t, 32> lower;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return list.contains(word.toLower());
        lower.append(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    }
    return list.contains(QStringView(lower.constData(), lower.size()));
}

void unjoin(QString& text)
{
    text.replace(JoinMarker, QStringLiteral(" "));
}

} // namespace

QString CutWord(QString text, QString& remainder)
{
    QString word;
    QString rest;
    runProcedure(u"CutWord", u"MISC", [&](Steps& step) {
        step(10, [&] { text = trimSpaces(text); });
        step(20, [&] {
            const qsizetype space = text.indexOf(u' ');
            if (space < 0) {
                word = text;
            } else {
                word = text.left(space);
                rest = trimSpaces(text.mid(space + 1));
            }
        });
    });
    remainder = rest;
    return word;
}

QString CutLastWord(QString text, QString& remainder)
{
    QString word;
    QString rest;
    runProcedure(u"CutLastWord", u"MISC", [&](Steps& step) {
        step(10, [&] { text = trimSpaces(text); });
        step(20, [&] {
            const qsizetype space = text.lastIndexOf(u' ');
            if (space < 0) {
                word = text;
            } else {
                word = text.mid(space + 1);
                rest = trimSpaces(text.left(space));
            }
        });
    });
    remainder = rest;
    return word;
}

ParsedName ParseName(const QString& name)
{
    ParsedName parts;
    runProcedure(u"ParseName", u"MISC", [&](Steps& step) {
        QString work;
        step(10, [&] { work = trimSpaces(name); });

        // A couple title at the very start; the rest keeps its leading space.
        step(20, [&] {
            // Only the start can hold a couple title: a long name is not
            // lower-cased whole for it, once per household of an address book.
            const QString lower = work.left(kLongestCoupleForm).toLower();
            for (const CoupleForm& form : CoupleForms) {
                if (lower.startsWith(form.lowerForm)) {
                    parts.title = form.title.toString();
                    work.remove(0, form.title.size());
                    break;
                }
            }
        });

        step(30, [&] {
            static const auto needs = [] {
                std::vector<AsciiSet> sets;
                for (const Joiner& joiner : Joiners)
                    sets.emplace_back(joiner.found);
                return sets;
            }();
            AsciiSet holds(work);
            for (std::size_t i = 0; i < Joiners.size(); ++i) {
                const Joiner& joiner = Joiners[i];
                if (holds.holdsAll(needs[i]) && work.contains(joiner.found)) {
                    work.replace(joiner.found.toString(), joiner.joined.toString());
                    holds = AsciiSet(work);
                }
            }
        });

        // A title word in front replaces a couple title; initials never count.
        step(40, [&] {
            QString rest;
            const QString word = CutWord(work, rest);
            work = rest;
            if (!isInitial(word) && word.size() > 1 && lowerWordIn(TitleListLower, word))
                parts.title = word;
            else
                work = word + u' ' + work;
        });

        step(50, [&] {
            const qsizetype comma = work.indexOf(u',');
            if (comma >= 0) {
                parts.afterComma = trimSpaces(work.mid(comma + 1));
                work = trimSpaces(work.left(comma));
            }
        });

        step(60, [&] {
            QString rest;
            const QString word = CutLastWord(work, rest);
            work = rest;
            if (lowerWordIn(SuffixListLower, word))
                parts.suffix = word;
            else
                work = work + u' ' + word;
        });

        step(70, [&] {
            QString rest;
            parts.lastName = CutLastWord(work, rest);
            parts.firstName = CutWord(rest, rest);
            parts.middleName = trimSpaces(rest);
        });

        step(80, [&] {
            unjoin(parts.title);
            unjoin(parts.lastName);
            unjoin(parts.firstName);
            unjoin(parts.middleName);
            unjoin(parts.afterComma);
            unjoin(parts.suffix);
        });

        // "Smith, John": what follows the comma is the first name.
        step(90, [&] {
            if (parts.firstName.isEmpty() && !parts.afterComma.isEmpty()) {
                parts.firstName = parts.afterComma;
                parts.afterComma.clear();
            }
        });

        step(100, [&] {
            parts.storedLastName = parts.lastName;
            if (!parts.suffix.isEmpty())
                parts.storedLastName += u' ' + parts.suffix;
            if (!parts.afterComma.isEmpty())
                parts.storedLastName += QStringLiteral(", ") + parts.afterComma;
        });
    });
    return parts;
}

} // namespace pendrel
