// The set-up of a database whose individuals the Office edition has not
// shown yet (a Home edition database): the Office edition converts them,
// once, also when two programs start on the shared database at one instant;
// the Home edition leaves them as they are.

#include "data/tests/setupfixture.h"

#include "data/startup/setup.h"
#include "foundation/debuglog/debuglog.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"

#include <QThread>

#include <chrono>

#include <sys/wait.h>
#include <unistd.h>

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Individuals, each with a work text and a work phone as the Home edition
// stores them.
constexpr int kIndividuals = 3000;

class OfficeIndividuals : public SetupTest
{
protected:
    // The shared folder's database: a Home edition database with its
    // individuals; `office` sets the edition up to use it.
    void placeHomeDatabase(bool office)
    {
        useEdition(office);
        shipStartingFiles();
        const QString path = office ? at(u"server/qlnpnd.mdb"_s) : dataFolder() + u"qlnpnd.mdb"_s;
        if (office)
            placeUserOptions(at(u"server/"_s));
        placeMain(path, {u"insert into Roof (RoofNumber, RoofName, sortName) values (2, 'Lee', 'Lee')"_s});
        dao::Database db(path);
        dao::TransactionGuard transaction(db);
        for (int i = 1; i <= kIndividuals; ++i)
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, work, WorkPhone, "
                       "PersonListed, PersonSelected) values (2, ?, ?, ?, ?, 0, 0)"_s,
                       {i, u"Kim %1"_s.arg(i), u"Acme %1"_s.arg(i), u"555-%1"_s.arg(i)});
        transaction.commit();
        mDatabase = path;
    }

    // How many individuals show their work text and phone in the Office
    // edition's fields, and how many show neither.
    std::pair<int, int> shownAndNot() const
    {
        dao::Database db(mDatabase);
        dao::Recordset rs = db.openRecordset(
            u"select count(case when Custom1 = work and Office = WorkPhone then 1 end) as shown, "
            "count(case when Custom1 is null and Office is null then 1 end) as hidden "
            "from Person"_s,
            dao::RecordsetType::Snapshot);
        return {int(rs.field(u"shown"_s).toLongLong()), int(rs.field(u"hidden"_s).toLongLong())};
    }

    QString mDatabase;
};

TEST_F(OfficeIndividuals, OnlyTheOfficeEditionConvertsThemAndOnlyOnce)
{
    for (const bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office" : "Home");
        MainDatabase.close();
        OptionsDatabase.close();
        placeHomeDatabase(office);
        for (int start = 0; start < 3; ++start) {
            DebugLog::setText(QString());
            pendrel::Setup();
            ASSERT_TRUE(MainDatabase.isOpen());
            MainDatabase.close();
            OptionsDatabase.close();
            EXPECT_EQ(DebugLog::text().count(u"Entered ConvertNamestoOE"_s),
                      office && start == 0 ? 1 : 0)
                << start;
            EXPECT_EQ(shownAndNot(), office ? std::pair(kIndividuals, 0) : std::pair(0, kIndividuals));
        }
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    }
}

// Two Office programs started on the shared database at the same instant,
// each in its own process, their set-ups overlapping: the individuals are
// converted, each once, and neither program shows a box.
TEST_F(OfficeIndividuals, TwoProgramsStartingAtOnceConvertEachIndividualOnce)
{
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    bool overlapped = false;
    for (int attempt = 0; attempt < 10 && !overlapped; ++attempt) {
        SCOPED_TRACE(attempt);
        MainDatabase.close();
        OptionsDatabase.close();
        placeHomeDatabase(true);
        // The folders an earlier start made: two first starts would both
        // make them.
        QDir().mkpath(at(u"server/Backup"_s));
        QDir().mkpath(dataFolder() + u"Backup"_s);
        const QString go = at(u"go"_s);
        QFile::remove(go);
        // Each child waits for the word, sets up, and writes when its
        // set-up began and ended, whether it converted, and whether it
        // went on without a box.
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                ::alarm(60);
                while (!QFile::exists(go))
                    QThread::usleep(100);
                DebugLog::setText(QString());
                const qint64 began = now();
                pendrel::Setup();
                const qint64 ended = now();
                const bool sound = MainDatabase.isOpen() && scriptedPrompts().asked.isEmpty()
                                   && mShutDowns == 0;
                MainDatabase.close();
                OptionsDatabase.close();
                {
                    QFile report(at(u"child%1"_s.arg(i)));
                    if (report.open(QIODevice::WriteOnly))
                        report.write(
                            QByteArray::number(began) + ' ' + QByteArray::number(ended) + ' '
                            + (DebugLog::text().contains(u"Entered ConvertNamestoOE"_s) ? "1 "
                                                                                        : "0 ")
                            + (sound ? "1" : "0"));
                }
                ::_exit(0);
            }
        }
        QFile(go).open(QIODevice::WriteOnly);
        qint64 began[2] = {}, ended[2] = {};
        int converted = 0;
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            QFile report(at(u"child%1"_s.arg(i)));
            ASSERT_TRUE(report.open(QIODevice::ReadOnly));
            const QList<QByteArray> said = report.readAll().split(' ');
            ASSERT_EQ(said.size(), 4);
            began[i] = said[0].toLongLong();
            ended[i] = said[1].toLongLong();
            converted += said[2].toInt();
            EXPECT_EQ(said[3], "1") << "a start did not go on, or showed a box";
        }
        EXPECT_GE(converted, 1);
        EXPECT_EQ(shownAndNot(), std::pair(kIndividuals, 0));
        overlapped = std::max(began[0], began[1]) < std::min(ended[0], ended[1]);
    }
    EXPECT_TRUE(overlapped) << "the two set-ups never ran at the same time";
}

} // namespace
} // namespace pendrel
