#include "exchange/cd/cdbackup.h"

#include "exchange/backup/backuprestore.h"
#include "exchange/cd/frmcd.h"
#include "platform/cdburn/discimage.h"
#include "platform/forms/forms.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

std::function<QList<cdburn::Writer>()>& writerScan()
{
    static std::function<QList<cdburn::Writer>()> scan;
    return scan;
}

QList<cdburn::Writer>& knownWriters()
{
    static QList<cdburn::Writer> writers;
    return writers;
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Writes `source` onto the disc through the status window, which is
// unloaded again afterwards.
bool writeToDisc(const QString& path, const QString& source)
{
    const QString drive = cdWriterOf(path);
    QPointer<FrmCD> window = Forms::create<FrmCD>();
    window->setVisible(false);
    DoEvents();
    const bool written = window->BackupToCD(drive, source);
    // The disc is read back next: the drive is given up for that.
    if (written && window)
        window->cManager().ReleaseDrive(drive);
    if (window)
        Forms::unload(window);
    return written;
}

// The backup read back from the disc into a folder of its own, removed when
// the program ends; the copy read before is removed first.
QString readBack(const QString& path)
{
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    const QString name = fileNameOf(path);
    const QString copy = folder->filePath(name);
    QFile::remove(copy);
    cdburn::readFileFromDisc(cdWriterOf(path), name, copy);
    return copy;
}

} // namespace

QList<cdburn::Writer> CdWriters()
{
    knownWriters() = writerScan() ? writerScan()() : cdburn::scanWriters();
    return knownWriters();
}

void setCdWriterScan(std::function<QList<cdburn::Writer>()> scan)
{
    writerScan() = std::move(scan);
    knownWriters().clear();
}

QString cdTargetPath(const QString& address, const QString& fileName)
{
    return address + u'/' + fileName;
}

QString cdWriterOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    const QString address = path.left(slash);
    for (const cdburn::Writer& writer : std::as_const(knownWriters())) {
        if (writer.address == address)
            return address;
    }
    return QString();
}

void installCdBackup()
{
    setCdBackupTarget({[](const QString& path) { return !cdWriterOf(path).isEmpty(); }, writeToDisc, readBack});
}

} // namespace pendrel
