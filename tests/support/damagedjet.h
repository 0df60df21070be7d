#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <ostream>

namespace pendrel::test {

// What libmdb itself does with a damaged copy.
enum class LibraryFailure {
    None,         // reads it, or tells what it could not read
    Crash,        // follows a null pointer
    Flood,        // loops for ever, printing
    SilentLoop,   // loops for ever without a word
    // reads on beyond a record into what memory holds: loops printing, or
    // reads the file through, by what it finds there
    DependsOnMemory,
};

// A copy of one of the legacy Jet samples in tests/data/jet with one kind of
// damage: a byte changed, or the file cut short.
struct DamagedJetCopy
{
    const char* damage;   // what it breaks
    const char* sample;   // the sample's file name
    qint64 offset;        // the byte changed, -1 for none
    char byte;            // its new value
    qint64 length;        // where the file is cut, -1 for not at all
    // Anything but None: only a process of its own may read it.
    LibraryFailure failure;
};

// The damaged copies the tests read: each one crashed or hung the program,
// or lost rows unseen, before legacy files were read in a process of their
// own.
const QList<DamagedJetCopy>& damagedJetCopies();

// Copies that read through whole, so that they pass the start's check, but
// cannot be converted into a database of the program: a field turned Binary,
// two fields of one name, a unique index over rows that share its key.
const QList<DamagedJetCopy>& unconvertibleJetCopies();

// A copy whose outcome in the library depends on what memory holds beyond
// a record, so no table of expected answers can hold it: the damage lies in
// a property of a catalogue row, which the program never reads, so reading
// it through gives the sample's tables whole.
const DamagedJetCopy& memoryDependentJetCopy();

// Shows a copy by its damage in test output.
void PrintTo(const DamagedJetCopy& copy, std::ostream* out);

// The bytes of the copy.
QByteArray damagedJetBytes(const DamagedJetCopy& copy);

// Writes the copy at `path`.
void writeDamagedJetCopy(const DamagedJetCopy& copy, const QString& path);

} // namespace pendrel::test
