#include "tests/support/damagedjet.h"

#include <QFile>

#include <stdexcept>

namespace pendrel::test {

namespace {

// Pages of 2048 bytes; page 2 defines the catalogue, page 18 holds its rows,
// page 29 defines Table1 (two rows, two indexes), page 30 holds its map of
// pages.
constexpr char kJet3[] = "jackcess-testV1997.mdb";
constexpr qint64 kJet3Page = 2048;
// Pages of 4096 bytes; page 2 defines the catalogue, page 17 holds its rows,
// page 25 defines Users (three rows, one index), page 26 holds its map of
// pages.
constexpr char kJet4[] = "node-adodb.mdb";
constexpr qint64 kJet4Page = 4096;

} // namespace

const QList<DamagedJetCopy>& damagedJetCopies()
{
    static const QList<DamagedJetCopy> copies = {
        {"Jet 3: Table1's definition counts 255 indexes, not two (no list)",
         kJet3, 29 * kJet3Page + 27, '\xff', -1, LibraryFailure::None},
        {"Jet 3: Table1's definition points its map of pages at no row (no map)",
         kJet3, 29 * kJet3Page + 35, '\xff', -1, LibraryFailure::None},
        {"Jet 3: the catalogue's definition points its map of pages at no row "
         "(the library follows a null map)",
         kJet3, 2 * kJet3Page + 35, '\xff', -1, LibraryFailure::Crash},
        {"Jet 3: Table1's map of pages starts beyond the end of the file (its rows "
         "go unseen)",
         kJet3, 30 * kJet3Page + 1916, '\xff', -1, LibraryFailure::None},
        {"Jet 3: cut in the middle of a page", kJet3, -1, 0, 18 * kJet3Page + 100, LibraryFailure::None},
        {"Jet 3: cut before the catalogue's rows (no table listed)", kJet3, -1, 0,
         18 * kJet3Page, LibraryFailure::None},
        {"Jet 4: Users' definition counts more real indexes than it has (no list)",
         kJet4, 25 * kJet4Page + 51, '\xff', -1, LibraryFailure::None},
        {"Jet 4: Users' definition counts 65281 indexes (no list)", kJet4,
         25 * kJet4Page + 48, '\xff', -1, LibraryFailure::None},
        {"Jet 4: Users' definition points its map of pages at no row (no map)", kJet4,
         25 * kJet4Page + 55, '\xff', -1, LibraryFailure::None},
        {"Jet 4: the catalogue's definition points its map of pages at no row "
         "(the library follows a null map)",
         kJet4, 2 * kJet4Page + 55, '\xff', -1, LibraryFailure::Crash},
        {"Jet 4: a property record of a catalogue row claims 1 byte (the library loops, "
         "printing 'Unknown record type')",
         kJet4, 17 * kJet4Page + 2002, '\x01', -1, LibraryFailure::Flood},
        {"Jet 4: a property record of a catalogue row claims 0 bytes (the library loops "
         "without a word, allocating)",
         kJet4, 17 * kJet4Page + 1976, '\x00', -1, LibraryFailure::SilentLoop},
        {"Jet 4: Users' map of pages lists none of its pages (its rows go unseen)", kJet4,
         26 * kJet4Page + 4035, '\x00', -1, LibraryFailure::None},
        {"Jet 4: cut after three pages (the catalogue's definition runs on beyond the end)",
         kJet4, -1, 0, 3 * kJet4Page, LibraryFailure::None},
    };
    return copies;
}

const QList<DamagedJetCopy>& unconvertibleJetCopies()
{
    // Jet 4: Users' fields are described from byte 75 of page 25, 25 bytes
    // each, their type first; its rows lie on page 27, UserId (the primary
    // key) two bytes into each. Jet 3: Table1's fields are described from
    // byte 59 of page 29, 18 bytes each; their one-letter names follow from
    // byte 221, each after its length.
    static const QList<DamagedJetCopy> copies = {
        {"Jet 4: Users' text field UserName turned Binary", kJet4, 25 * kJet4Page + 100, '\x09',
         -1, LibraryFailure::None},
        {"Jet 3: Table1's text field A turned Binary", kJet3, 29 * kJet3Page + 59, '\x09', -1,
         LibraryFailure::None},
        {"Jet 3: Table1's field B renamed A (two fields of one name)", kJet3,
         29 * kJet3Page + 224, 'A', -1, LibraryFailure::None},
        {"Jet 4: Users' second row takes the first one's UserId (a duplicate primary key)",
         kJet4, 27 * kJet4Page + 4019 + 2, '\x01', -1, LibraryFailure::None},
    };
    return copies;
}

const DamagedJetCopy& memoryDependentJetCopy()
{
    static const DamagedJetCopy copy = {
        "Jet 4: a property record of a catalogue row claims more bytes than the row holds "
        "(the library loops printing 'unsupported data type 0', or reads through)",
        kJet4, 17 * kJet4Page + 2003, '\x80', -1, LibraryFailure::DependsOnMemory};
    return copy;
}

void PrintTo(const DamagedJetCopy& copy, std::ostream* out)
{
    *out << copy.damage;
}

QByteArray damagedJetBytes(const DamagedJetCopy& copy)
{
    QFile sample(QStringLiteral(PENDREL_TESTDATA "/jet/") + QString::fromLatin1(copy.sample));
    if (!sample.open(QIODevice::ReadOnly))
        throw std::runtime_error("sample missing");
    QByteArray bytes = sample.readAll();
    if (copy.offset >= 0) {
        if (bytes.at(copy.offset) == copy.byte)
            throw std::runtime_error("the byte changed holds that value already");
        bytes[copy.offset] = copy.byte;
    }
    if (copy.length >= 0)
        bytes.truncate(copy.length);
    return bytes;
}

void writeDamagedJetCopy(const DamagedJetCopy& copy, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(damagedJetBytes(copy)) < 0)
        throw std::runtime_error("cannot write the damaged copy");
}

} // namespace pendrel::test
