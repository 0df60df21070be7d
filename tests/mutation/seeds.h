#pragma once

#include "tests/mutation/mutator.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pendrel::mutation {

// A sound file that the run damages copies of, and where damage matters.
struct Seed
{
    QString name;
    QByteArray bytes;
    QList<Stretch> hot;
};

// The two legacy Jet samples; hot: the pages of table definitions, the
// catalogue's rows and the maps of pages.
QList<Seed> jetSeeds();

// Comma-delimited files: a header row and quoted values with commas, quotes
// and line breaks; as UTF-8, UTF-8 with a mark, UTF-16 and without a header.
QList<Seed> csvSeeds();

// A Schema.ini describing the staged copy, as a user may keep one.
Seed schemaSeed();

// A database of the program's own layout at the current version, with
// households, individuals and address types; hot: every page but the first
// (the first holds SQLite's header, whose damage is only "not a database").
Seed ownDatabaseSeed(const QString& folder);

} // namespace pendrel::mutation
