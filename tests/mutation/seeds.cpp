/*
 * Builds the sound inputs that get damaged: stored Jet samples, delimited text and a Schema.ini
 * made in memory, and a SQLite database written to disk and read back. The database kinds carry
 * stretches worked out from their own page layout, while the text kinds carry none, so their edits
 * spread over the whole file.
 */
#include "tests/mutation/seeds.h"

#include "data/schema/schema.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace pendrel::mutation {

namespace {

// A file that cannot be opened gives an empty array, the same as a file with no content.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pages of a Jet file that define tables, hold the catalogue's rows or
// a map of pages.
QList<Stretch> jetHotPages(const QByteArray& bytes)
{
    const qint64 page = bytes.at(0x14) == 0 ? 2048 : 4096;
    const qint64 mapPointer = page == 2048 ? 35 : 55;
    // The division drops a partial last page, so each page visited is complete and the reads at
    // fixed offsets stay inside the array.
    const qint64 pages = bytes.size() / page;
    QList<qint64> hot;
    for (qint64 p = 1; p < pages; ++p) {
        const char* start = bytes.constData() + p * page;
        const quint32 owner = qFromLittleEndian<quint32>(start + 4);
        if (start[0] == 0x02) {
            hot.append(p);
            // The low byte of the pointer is not part of the page number, so 0x00000501 means page
            // 5. Page 0 and numbers past the end are ignored. A map page shared by several tables
            // is listed once for each, which makes it a likelier target.
            const qint64 map = qFromLittleEndian<quint32>(start + mapPointer) >> 8;
            if (map > 0 && map < pages)
                hot.append(map);
        } else if (start[0] == 0x01 && (owner == 1 || owner == 2)) {
            hot.append(p);
        }
    }
    QList<Stretch> stretches;
    for (qint64 p : hot)
        stretches.append({p * page, (p + 1) * page});
    return stretches;
}

QString contactRows(int rows)
{
    QString text = u"Name,Address,City,State,Zip,Phone,Notes\r\n"_s;
    // The second argument is padded to two digits: row 7 gets Zip 62707 and Phone 555-0107. Each
    // of these rows spans two lines, because the quoted Notes value holds a line break.
    for (int i = 1; i <= rows; ++i)
        text += u"\"Smith, John %1\",\"%1 Main \"\"Street\"\"\",Springfield,IL,627%2,"
                "555-01%2,\"line one\r\nline two\"\r\n"_s.arg(i).arg(i % 100, 2, 10, QLatin1Char('0'));
    text += u"Müller,,Zürich,,,,\r\n张三,北京,,,,,\r\n,,,,,,\r\n"_s;
    return text;
}

} // namespace

QList<Seed> jetSeeds()
{
    QList<Seed> seeds;
    for (const char* name : {"jackcess-testV1997.mdb", "node-adodb.mdb"}) {
        const QByteArray bytes =
            contents(QStringLiteral(PENDREL_TESTDATA "/jet/") + QString::fromLatin1(name));
        seeds.append({QString::fromLatin1(name), bytes, jetHotPages(bytes)});
    }
    return seeds;
}

QList<Seed> csvSeeds()
{
    const QString text = contactRows(40);
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // The encoder writes no byte order mark by default, so the mark is put in front by hand.
    const QByteArray wide = QByteArray("\xff\xfe", 2) + QByteArray(utf16(text));
    QString plain = text;
    // Cutting after the first line feed removes just the header, as no header name contains a line
    // break.
    plain.remove(0, plain.indexOf(u'\n') + 1);
    return {
        {u"contacts.csv"_s, text.toUtf8(), {}},
        {u"marked.csv"_s, QByteArray("\xef\xbb\xbf") + text.toUtf8(), {}},
        {u"wide.csv"_s, wide, {}},
        {u"noheader.csv"_s, plain.toUtf8(), {}},
    };
}

Seed schemaSeed()
{
    // The seven columns follow the header order in contactRows; keep the two in step.
    return {u"Schema.ini"_s,
            "[PNDImport.txt]\r\nColNameHeader=True\r\nFormat=CSVDelimited\r\nMaxScanRows=0\r\n"
            "CharacterSet=ANSI\r\nCol1=\"Name\" Text Width 255\r\nCol2=Address Text\r\n"
            "Col3=City Text Width 50\r\nCol4=State Char Width 2\r\nCol5=Zip Text\r\n"
            "Col6=Phone Text\r\nCol7=Notes LongChar\r\n",
            {}};
}

Seed ownDatabaseSeed(const QString& folder)
{
    const QString path = QDir(folder).filePath(u"seed.pnd"_s);
    // Side files of an earlier run in the same folder go too, since SQLite could otherwise apply
    // an old journal or log to the new database.
    for (const QString& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
    {
        // The inner scope destroys the transaction guard and then the database object before the
        // file is read back below.
        dao::Database db = dao::Database::create(path);
        schema::createMainDatabase(db);
        dao::TransactionGuard transaction(db);
        db.execute(u"insert into RoofType (RoofTypeNumber, Description) values (1, 'Friends')"_s);
        db.execute(u"insert into RoofType (RoofTypeNumber, Description) values (2, 'Family')"_s);
        for (int i = 1; i <= 200; ++i) {
            // Every seventh household gets 3000 characters of notes instead of 20, so row sizes
            // vary widely.
            db.execute(u"insert into Roof (RoofNumber, RoofName, SortName, Address1, City, Zip, "
                       "Notes) values (?, ?, ?, ?, ?, ?, ?)"_s,
                       {i, u"Household %1 Müller"_s.arg(i), u"Müller %1"_s.arg(i),
                        u"%1 Main Street"_s.arg(i), u"Springfield"_s, u"62701"_s,
                        QString(i % 7 == 0 ? 3000 : 20, u'n')});
            // Odd households get type 2 and even ones type 1, both inserted above.
            db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
                       {i, 1 + i % 2});
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                       "values (?, ?, ?, ?)"_s,
                       {i, i, u"Anna"_s, u"Müller"_s});
        }
        transaction.commit();
    }
    const QByteArray bytes = contents(path);
    // SQLite stores its page size big-endian at offset 16. With 4096 the stretch runs from 4096 to
    // the end of the file.
    const qint64 page = qFromBigEndian<quint16>(bytes.constData() + 16);
    return {u"own.pnd"_s, bytes, {{page, bytes.size()}}};
}

} // namespace pendrel::mutation
