// Formatting of names and address blocks over a list of 100,000 households,
// as a listing, a report or a label run does it.

#include "addressbook/names/addressblock.h"
#include "addressbook/names/formatname.h"
#include "foundation/names/parsename.h"
#include "addressbook/records/row.h"
#include "foundation/edition/edition.h"
#include "platform/shellfolders/shellfolders.h"
#include "foundation/programstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

using namespace pendrel;

namespace {

// Both the length of the household list and the number of calls in the loops that cycle through
// samples; the item rates multiply by it, so the three must agree.
constexpr int RowCount = 100000;

// Built on the first call and kept until exit, so both editions format the same rows.
const std::vector<RecordRow>& households()
{
    static const std::vector<RecordRow> rows = [] {
        // Six first names against five last names give 30 different pairs before they repeat. The
        // moduli below must match the array lengths. Row 27 takes the empty entry of both (27 % 6
        // = 3, 27 % 5 = 2), so its RoofName is empty after trimming.
        const char* firsts[] = {"John", "Ann", "Maria", "", "Chris", "J."};
        const char* lasts[] = {"Smith", "De La Cruz", "", "O' Brien", "Public"};
        std::vector<RecordRow> list;
        list.reserve(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            const QString first = QString::fromLatin1(firsts[i % 6]);
            const QString last = QString::fromLatin1(lasts[i % 5]);
            // The optional columns are filled at different intervals, so rows mix present, empty
            // and null values. Row 0 has a null sortName, a middle name, a company and a second
            // address line; row 1 has only the sortName, "De La Cruz".
            list.push_back(RecordRow{
                {QStringLiteral("RoofNumber"), i + 1},
                {QStringLiteral("RoofName"), QString(first + u' ' + last).trimmed()},
                {QStringLiteral("sortName"), i % 3 ? last : QVariant()},
                {QStringLiteral("FirstName"), first},
                {QStringLiteral("MiddleName"), i % 4 ? QString() : QStringLiteral("Q")},
                {QStringLiteral("LastName"), last},
                {QStringLiteral("COMPANY"), i % 7 ? QVariant() : QStringLiteral("Acme Widgets")},
                {QStringLiteral("Address1"), QString::number(i) + QStringLiteral(" Oak St")},
                {QStringLiteral("Address2"), i % 5 ? QString() : QStringLiteral("Suite 200")},
                {QStringLiteral("Address3"), QVariant()},
                {QStringLiteral("City"), QStringLiteral("Springfield")},
                {QStringLiteral("State"), QStringLiteral("IL")},
                {QStringLiteral("Zip"), QStringLiteral("62704")},
            });
        }
        return list;
    }();
    return rows;
}

// Decides the edition as start-up does, from a folder with or without the
// marker file.
void startEdition(bool office)
{
    // Removed with its marker on return, so the edition must be decided before then.
    QTemporaryDir folder;
    if (office) {
        QFile marker(QDir(folder.path()).filePath(QStringLiteral("oe.INI")));
        // Opening for writing creates the file; it stays empty, as only its presence is wanted.
        marker.open(QIODevice::WriteOnly);
    }
    setProgramFolder(folder.path());
    StartupInProgress = true;
    // Called for the decision it makes while the start-up flag is set; the result itself is
    // dropped.
    IsThisOfficeEdition();
    StartupInProgress = false;
    // The temporary folder is about to vanish, so the program folder must not go on naming it.
    setProgramFolder(QString());
}

// One name in the sort form and one address block for every household.
void formatAll(benchmark::State& state, bool office)
{
    // Fetched before the timed loop, which keeps building the list out of the measurement.
    const auto& rows = households();
    startEdition(office);
    const QString roof = QStringLiteral("roof");
    for (auto _ : state) {
        qsizetype total = 0;
        for (const RecordRow& row : rows) {
            total += FormatName(row, 1, roof).size();
            // The edition is passed here as well as set by startEdition; both come from the same
            // flag, so they cannot disagree.
            total += BuildRoofAddress(row, office, false, false, false).size();
        }
        // Using the summed lengths keeps the compiler from discarding the formatting as unused
        // work.
        benchmark::DoNotOptimize(total);
    }
    // An item is a household, not a text: ten iterations count 1,000,000 items for 2,000,000
    // formatted texts.
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_NamesAndAddressesHome(benchmark::State& state)
{
    formatAll(state, false);
}

void BM_NamesAndAddressesOffice(benchmark::State& state)
{
    formatAll(state, true);
}

// Splitting 100,000 typed names, as converting an older database does.
void BM_ParseNames(benchmark::State& state)
{
    // Each of the five forms is parsed 20,000 times per iteration.
    const QString names[] = {
        QStringLiteral("Mr. and Mrs. John Smith"), QStringLiteral("Smith, John"),
        QStringLiteral("Dr. John Q. Public Jr."), QStringLiteral("Maria De La Cruz"),
        QStringLiteral("John Smith and family"),
    };
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < RowCount; ++i)
            total += ParseName(names[i % 5]).storedLastName.size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

// The company form of Office individual rows, which have no company column:
// the missing column must cost little.
void BM_OfficeIndividualsCompanyForm(benchmark::State& state)
{
    startEdition(true);
    // MiddleName is present but null, whereas the company column is absent altogether, which is
    // the case being timed.
    const RecordRow row{{QStringLiteral("LastName"), QStringLiteral("Smith")},
                        {QStringLiteral("FirstName"), QStringLiteral("Ann")},
                        {QStringLiteral("MiddleName"), QVariant()}};
    const QString person = QStringLiteral("person");
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < RowCount; ++i)
            total += FormatName(row, 3, person).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

} // namespace

// Times are per pass over 100,000 items, so 1 ms means 10 ns an item.
BENCHMARK(BM_NamesAndAddressesHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesAndAddressesOffice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfficeIndividualsCompanyForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNames)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
