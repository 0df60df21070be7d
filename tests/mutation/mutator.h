#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <random>

namespace pendrel::mutation {

// A stretch of a file where damage matters most (a file format's
// definitions, catalogue, maps), as [begin, end).
struct Stretch
{
    qint64 begin = 0;
    qint64 end = 0;
};

// Makes damaged copies of a file: one to four edits each, the same for the
// same seed. Half of the byte edits fall into the given stretches.
class Mutator
{
public:
    explicit Mutator(std::uint64_t seed) : mRandom(seed) {}

    // `text`: edits that suit a text file too (characters that mean
    // something to a delimited reader, runs inserted and removed).
    QByteArray mutate(const QByteArray& original, const QList<Stretch>& hot, bool text);

private:
    qint64 below(qint64 bound) { return bound <= 0 ? 0 : qint64(mRandom() % quint64(bound)); }
    qint64 position(const QByteArray& bytes, const QList<Stretch>& hot);
    char interestingByte();
    QByteArray interestingText();

    std::mt19937_64 mRandom;
};

} // namespace pendrel::mutation
