#pragma once

#include <QList>
#include <QString>

namespace pendrel::cdburn {

// The CD-writing libraries, the writers they find and the drives they hold.
// A drive is named by its address: a device node ("/dev/sr0") or a
// pseudo-drive ("stdio:/path/image.iso" writes an image file,
// "stdio:/dev/fd/N" the open file descriptor N, "stdio:" is a drive
// without a disc). A drive is acquired on first use by address and held
// until it is released.

// Starts the writing libraries once per process (they are shut down when the
// process ends); false when they cannot be started.
bool startLibrary();

// A CD writer the scan found.
struct Writer
{
    QString vendor;
    QString model;
    QString address;

    // "CD writer: <vendor> <model> (<address>)", as the save question lists it.
    QString description() const;
};

// The optical drives of the machine that can write a disc. Slow (it probes
// every drive); none when the library cannot start.
QList<Writer> scanWriters();

// What a drive can write: one or both bits, none for a drive that writes
// nothing or an address where no drive answers.
enum Capability : int {
    WritesOnce = 1,        // CD-R, DVD-R
    WritesRewritable = 2,  // CD-RW, DVD-RAM
};

// What is in the drive.
enum class DiscStatus {
    NoDrive,     // nothing answers at the address
    NoDisc,      // empty tray, or a disc that is not ready or not usable
    Blank,
    Appendable,  // written, with room for another session
    Full,
};

struct DriveInfo
{
    bool found = false;
    QString vendor;
    QString model;
    int capabilities = 0;  // Capability bits
};

struct DiscInfo
{
    DiscStatus status = DiscStatus::NoDrive;
    bool rewritable = false;  // can be erased and written again
};

// The drive at `address` and what it can write. A pseudo-drive counts as a
// writer of write-once discs: it stands for one.
DriveInfo readDrive(const QString& address);

// The disc in the drive at `address`.
DiscInfo readDisc(const QString& address);

// Sets the drive's read and write speeds in kB/s (0 the fastest); false
// when no drive answers at `address`.
bool setSpeeds(const QString& address, int readSpeed, int writeSpeed);

// Gives the drive up, so that it can be read or acquired again; nothing
// when it is not held.
void releaseDrive(const QString& address);

// The file a drive address reads from: the device node, or a pseudo-drive's
// path ("" for the drive without a disc).
QString readablePath(const QString& address);

} // namespace pendrel::cdburn
