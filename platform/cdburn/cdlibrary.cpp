#include "platform/cdburn/cdlibrary.h"

#include "platform/cdburn/libs.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QThread>

#include <cstdlib>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace burn;

namespace pendrel::cdburn {

namespace {

// The drives held, by address. Never destroyed: the library's shutdown at
// the process's end still gives them up.
QHash<QString, burn_drive_info*>& heldDrives()
{
    static auto* drives = new QHash<QString, burn_drive_info*>;
    return *drives;
}

void finishLibrary()
{
    for (burn_drive_info* info : std::as_const(heldDrives())) {
        burn_drive_release(info[0].drive, 0);
        burn_drive_info_free(info);
    }
    heldDrives().clear();
    burn_finish();
    iso_finish();
}

bool startOnce()
{
    if (iso_init() < 0)
        return false;
    if (burn_initialize() != 1) {
        iso_finish();
        return false;
    }
    // Problems are reported by result; only the severe ones are printed.
    burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("FAILURE"),
                             const_cast<char*>("cdburn: "));
    iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("FAILURE"),
                            const_cast<char*>("cdburn: "));
    // A file of the image that cannot be read ends the image's making, so
    // that the disc never holds zeros in its place.
    iso_set_abort_severity(const_cast<char*>("SORRY"));
    // A file descriptor opened read-only is a drive holding a written disc.
    burn_allow_drive_role_4(1);
    std::atexit(finishLibrary);
    return true;
}

int capabilitiesOf(const burn_drive_info& info, int role)
{
    if (role != 1)
        return WritesOnce;
    int bits = 0;
    if (info.write_cdr || info.write_dvdr)
        bits |= WritesOnce;
    if (info.write_cdrw || info.write_dvdram)
        bits |= WritesRewritable;
    return bits;
}

QString trimmed(const char* text)
{
    return QString::fromLatin1(text).trimmed();
}

} // namespace

bool startLibrary()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = startOnce(); });
    return started;
}

QString Writer::description() const
{
    return u"CD writer: %1 %2 (%3)"_s.arg(vendor, model, address);
}

QList<Writer> scanWriters()
{
    QList<Writer> writers;
    if (!startLibrary())
        return writers;
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan runs in a thread of the library's; it is asked until it has
    // ended.
    int scanned = 0;
    while ((scanned = burn_drive_scan(&infos, &count)) == 0)
        QThread::msleep(10);
    if (scanned < 0 || !infos)
        return writers;
    for (unsigned int i = 0; i < count; ++i) {
        char address[BURN_DRIVE_ADR_LEN] = {};
        if (capabilitiesOf(infos[i], 1) != 0 && burn_drive_get_adr(&infos[i], address) > 0)
            writers.append({trimmed(infos[i].vendor), trimmed(infos[i].product),
                            QFile::decodeName(address)});
        // A scanned drive is held until it is forgotten; none is kept.
        burn_drive_info_forget(&infos[i], 0);
    }
    burn_drive_info_free(infos);
    return writers;
}

namespace detail {

burn_drive* acquire(const QString& address)
{
    if (!startLibrary())
        return nullptr;
    if (burn_drive_info* held = heldDrives().value(address))
        return held[0].drive;
    // An empty address asks the library for a real drive of no name.
    if (address.isEmpty())
        return nullptr;
    QByteArray name = QFile::encodeName(address);
    burn_drive_info* info = nullptr;
    if (burn_drive_scan_and_grab(&info, name.data(), 1) != 1 || !info)
        return nullptr;
    heldDrives().insert(address, info);
    return info[0].drive;
}

} // namespace detail

DriveInfo readDrive(const QString& address)
{
    DriveInfo result;
    burn_drive* drive = detail::acquire(address);
    if (!drive)
        return result;
    const burn_drive_info& info = heldDrives().value(address)[0];
    result.found = true;
    result.vendor = trimmed(info.vendor);
    result.model = trimmed(info.product);
    result.capabilities = capabilitiesOf(info, burn_drive_get_drive_role(drive));
    return result;
}

DiscInfo readDisc(const QString& address)
{
    DiscInfo result;
    burn_drive* drive = detail::acquire(address);
    if (!drive)
        return result;
    switch (burn_disc_get_status(drive)) {
    case BURN_DISC_BLANK:
        result.status = DiscStatus::Blank;
        break;
    case BURN_DISC_APPENDABLE:
        result.status = DiscStatus::Appendable;
        break;
    case BURN_DISC_FULL:
        result.status = DiscStatus::Full;
        break;
    default:
        result.status = DiscStatus::NoDisc;
        break;
    }
    result.rewritable = burn_disc_erasable(drive) == 1;
    return result;
}

bool setSpeeds(const QString& address, int readSpeed, int writeSpeed)
{
    burn_drive* drive = detail::acquire(address);
    if (!drive)
        return false;
    burn_drive_set_speed(drive, readSpeed, writeSpeed);
    return true;
}

void releaseDrive(const QString& address)
{
    burn_drive_info* info = heldDrives().take(address);
    if (!info)
        return;
    burn_drive_release(info[0].drive, 0);
    burn_drive_info_free(info);
}

QString readablePath(const QString& address)
{
    return address.startsWith(u"stdio:"_s) ? address.mid(6) : address;
}

} // namespace pendrel::cdburn
