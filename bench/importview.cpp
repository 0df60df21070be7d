// The windows that list a file's values, with values and rows no list can
// show whole: from the load to the first painting done.
//
// BM_CommaDelimitedListShows: the comma-delimited window over a file of a
// few short rows and one that holds a field of range(0) characters of the
// kind range(1) (TextKind), from the staging to the first painting.
// BM_CommaDelimitedWideListShows: the same over 300 rows of the most
// columns a list takes (4,096).
// BM_CommaDelimitedLongValuesListShows: the same over 2,000 rows of 20
// values of some 300 characters each.
// BM_StageWideRow: staging alone, for a file of one row of range(0)
// columns (all past the 4,096th dropped).
// BM_BackupViewerShows: the backup viewer over a database whose one
// household has a note of range(0) characters of the kind range(1).
//
// Goals: every list that shows is shown within 1 s; a row of 400,000
// columns is staged within 1 s.

#include "bench/freshdatabases.h"
#include "data/schema/schema.h"
#include "exchange/backup/frmshowdata.h"
#include "exchange/exchangewindows.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/textdriver/schemaini.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

QTemporaryDir& benchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Answers every prompt with its first button.
class FirstButtonPrompts : public Prompts
{
public:
    QString msgBox2(const QString&, const QString& buttons, const QString&, int, bool&) override
    {
        return buttons.section(u',', 0, 0);
    }
    int msgBox(const QString&, int style, const QString&) override
    {
        return (style & 7) == vbYesNo ? vbYes : vbOK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }
};

// The kinds of long text a field holds.
enum TextKind { Words, OneWord, Lines, Scripts };

// UTF-8 text of about `characters` characters of that kind: words of a few
// letters between blanks, one word without a blank, short lines, or words of
// several scripts.
QByteArray longText(qsizetype characters, int kind = Words)
{
    static const QByteArray kPieces[] = {
        "lorem ipsum dolor sit amet consectetur adipiscing elit ",
        "loremipsumdolorsitametconsecteturadipiscingelit",
        "lorem ipsum dolor\r\n",
        "lorem \xD0\xB6\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C \xE7\x8E\x8B\xE5\xB0\x8F "
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xF0\x9F\x98\x80 ",
    };
    const QByteArray& piece = kPieces[kind];
    QByteArray text;
    text.reserve(characters + piece.size());
    while (text.size() < characters)
        text += piece;
    return text;
}

QString writeSource(const QString& name, const QByteArray& bytes)
{
    const QString path = benchFolder().filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Loads the comma-delimited window over `source` as the import window opens
// it, shows it and paints it once; the milliseconds that took.
double showCommaDelimitedWindow(const QString& source, benchmark::State& state)
{
    Form* opener = FormCatalog::create(u"frmImport"_s, false);
    opener->Tag = source;
    const Clock::time_point start = Clock::now();
    auto* window = static_cast<frmCommaDelimitedImport*>(
        FormCatalog::create(u"frmCommaDelimitedImport"_s, false));
    if (!window) {
        state.SkipWithError("the window did not load the file");
        return 0;
    }
    window->show();
    window->grab();
    const double ms = msSince(start);
    if (window->ListView1->model()->rowCount() == 0)
        state.SkipWithError("the list is empty");
    Forms::unload(window);
    Forms::unload(opener);
    return ms;
}

// Shows the window over `source` once per iteration; reports the slowest.
void showCommaDelimitedWindows(const QString& source, benchmark::State& state)
{
    double slowest = 0;
    for (auto _ : state)
        slowest = std::max(slowest, showCommaDelimitedWindow(source, state));
    state.counters["slowest_show_ms"] = slowest;
}

void BM_CommaDelimitedListShows(benchmark::State& state)
{
    QByteArray text = "Name,Notes,City\r\n";
    for (int i = 0; i < 20; ++i)
        text += "Ann " + QByteArray::number(i) + ",short note,Oslo\r\n";
    text += "Bo,\"" + longText(state.range(0), int(state.range(1))) + "\",Bergen\r\n";
    showCommaDelimitedWindows(writeSource(u"long.csv"_s, text), state);
}

void BM_CommaDelimitedWideListShows(benchmark::State& state)
{
    QByteArray text;
    for (int row = 0; row < 300; ++row) {
        for (int column = 0; column < kMaxTextColumns; ++column)
            text += (column ? "," : "") + QByteArray::number(row * 10 + column % 10);
        text += "\r\n";
    }
    showCommaDelimitedWindows(writeSource(u"wide.csv"_s, text), state);
}

void BM_CommaDelimitedLongValuesListShows(benchmark::State& state)
{
    const QByteArray value = longText(300);
    QByteArray text;
    for (int row = 0; row < 2000; ++row) {
        for (int column = 0; column < 20; ++column)
            text += (column ? ",\"" : "\"") + QByteArray::number(row) + value + "\"";
        text += "\r\n";
    }
    showCommaDelimitedWindows(writeSource(u"values.csv"_s, text), state);
}

void BM_StageWideRow(benchmark::State& state)
{
    QByteArray row;
    for (qint64 column = 0; column < state.range(0); ++column)
        row += (column ? "," : "") + QByteArray::number(column % 100);
    const QString source = writeSource(u"widerow.csv"_s, row + "\r\n");
    const QString staging = benchFolder().filePath(u"staging"_s);
    QDir().mkpath(staging);
    for (auto _ : state) {
        const CsvRows rows = stageCsvFile(source, staging, {});
        if (rows.columns != kMaxTextColumns)
            state.SkipWithError("the row was not listed to its most columns");
    }
}

void BM_BackupViewerShows(benchmark::State& state)
{
    const QString path = benchFolder().filePath(u"longnote.pnd"_s);
    {
        QFile::remove(path);
        dao::Database db = dao::Database::create(path);
        schema::createMainDatabase(db);
        db.execute(u"insert into Roof (RoofNumber, RoofName, sortName, Notes) values (?,?,?,?)"_s,
                   {1, u"Ann Lee"_s, u"Lee, Ann"_s, QString::fromUtf8(longText(state.range(0), int(state.range(1))))});
    }
    double slowest = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto* viewer = Forms::create<frmShowData>();
        viewer->ViewData(path, {QString(), u"Roof"_s, u"Person"_s},
                         {QString(), u"Households"_s, u"Individuals"_s});
        viewer->show();
        viewer->grab();
        slowest = std::max(slowest, msSince(start));
        if (viewer->rows->rowCount() != 1)
            state.SkipWithError("the household is not listed");
        viewer->cmdClose_Click();
    }
    state.counters["slowest_show_ms"] = slowest;
}

BENCHMARK(BM_CommaDelimitedListShows)
    ->ArgsProduct({{1 << 20}, {Words, OneWord, Lines, Scripts}})
    ->Args({4 << 20, Words})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_CommaDelimitedWideListShows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_CommaDelimitedLongValuesListShows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_StageWideRow)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupViewerShows)
    ->ArgsProduct({{4000000}, {Words, OneWord, Lines, Scripts}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless asked to draw on a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installPrompts(std::make_unique<FirstButtonPrompts>());
    registerExchangeWindows();
    StartupInProgress = false;
    bench::openFreshDatabases(benchFolder().path(), false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}
