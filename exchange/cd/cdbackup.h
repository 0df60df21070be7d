#pragma once

#include "platform/cdburn/cdlibrary.h"

#include <QList>
#include <QString>

#include <functional>

namespace pendrel {

// A backup onto a CD. The Back Up question lists the writers beside the
// folders; a backup to "<writer's address>/<file name>" is written onto the
// blank disc in that writer by the CD status window and then read back from
// the disc for its check.

// The writers found by a fresh scan (or the installed stand-in's list),
// remembered as the ones a backup path may name.
QList<cdburn::Writer> CdWriters();

// Replaces the scan for writers; an empty function restores it.
void setCdWriterScan(std::function<QList<cdburn::Writer>()> scan);

// The backup path of `fileName` on the disc in the writer at `address`.
QString cdTargetPath(const QString& address, const QString& fileName);

// The writer's address of a backup path, "" when the path names no writer
// the last scan found.
QString cdWriterOf(const QString& path);

// Installs the CD target of the backup.
void installCdBackup();

} // namespace pendrel
