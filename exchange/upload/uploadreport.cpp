/*
 * Builds the text of a support upload, puts it on disk and reads where it is to go. The report is
 * made of two blocks of labelled lines, one from the contact fields and one from a SystemFacts
 * record. Its text can be written to a lasting file, through a temporary name and a rename, and to
 * a private temporary file that lives as long as the returned object; reportBytes gives both the
 * same bytes. The endpoints come from a profile file as a plain record, and uploadIsSetUp judges
 * that record alone. No state is kept here between calls.
 */
#include "exchange/upload/uploadreport.h"

#include "foundation/files/files.h"
#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"
#include "platform/profile/profilefile.h"
#include "platform/shellfolders/pathnames.h"
#include "platform/shellfolders/shellfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kCrLf = u"\r\n"_s;

// A host name that can never be reached: empty, or in the reserved domain
// "invalid" (with or without the root's trailing dot).
bool placeholderHost(const QString& host)
{
    QString name = host.trimmed().toLower();
    while (name.endsWith(u'.'))
        name.chop(1);
    // The dot in the suffix keeps "notinvalid" a real host, while "ftp.invalid." has lost its root
    // dot above and matches.
    return name.isEmpty() || name == u"invalid"_s || name.endsWith(u".invalid"_s);
}

} // namespace

QString buildContactPart(const QString& name, const QString& email, const QString& phone,
                         const QString& helpdesk, const QString& description)
{
    // With the description last, line breaks typed into it cannot separate the other labelled
    // lines. Whoever appends the system part must add the CR LF between the two.
    return u"Name: "_s + name + kCrLf + u"Email: "_s + email + kCrLf + u"Phone: "_s + phone
        + kCrLf + u"HelpDesk: "_s + helpdesk + kCrLf + u"Desc: "_s + description;
}

QString buildSysData(const SystemFacts& facts)
{
    return u"ProgPath: "_s + facts.programFolder + kCrLf + u"Exe: "_s + facts.programName + kCrLf
        + u"Build: "_s + facts.build + kCrLf + u"DataPath: "_s + facts.dataPath + kCrLf
        + u"ProgType: "_s + facts.programType + kCrLf + u"WinVer: "_s + facts.systemVersion;
}

SystemFacts currentSystemFacts(const QString& dataPath, const QString& programType)
{
    SystemFacts facts;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    facts.programFolder = QDir::toNativeSeparators(program.absolutePath()) + QDir::separator();
    // Only the last suffix is cut: "prog.x.bin" gives "prog.x".
    facts.programName = program.completeBaseName();
    facts.build = QCoreApplication::applicationVersion();
    facts.dataPath = dataPath;
    facts.programType = programType;
    facts.systemVersion = systemDescription();
    return facts;
}

QString systemDescription(const QString& osRelease, const QString& kernel)
{
    QString name;
    // There is no break on a match, so the last PRETTY_NAME line wins, as it would in a shell that
    // reads the file.
    for (const QString& line : osRelease.split(u'\n')) {
        if (!line.startsWith(u"PRETTY_NAME="_s))
            continue;
        // 12 is the length of "PRETTY_NAME=". Quotes come off only as a matching pair, and a value
        // of two quotes alone becomes empty and so turns into "Linux".
        name = line.mid(12).trimmed();
        if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'')
            && name.back() == name.front())
            name = name.mid(1, name.size() - 2);
    }
    if (name.isEmpty())
        name = u"Linux"_s;
    return kernel.isEmpty() ? name : name + u" ("_s + kernel + u')';
}

QString systemDescription()
{
    QString osRelease;
    // The file under /etc takes precedence; the one under /usr/lib is read only when the first
    // cannot be opened.
    for (const QString& path : {u"/etc/os-release"_s, u"/usr/lib/os-release"_s}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            osRelease = QString::fromUtf8(file.readAll());
            break;
        }
    }
    struct utsname system = {};
    // When uname fails the kernel stays empty, and the description then leaves out its
    // parentheses.
    const QString kernel = uname(&system) == 0 ? QString::fromUtf8(system.release) : QString();
    return systemDescription(osRelease, kernel);
}

QString getVersion(const WindowsVersion& version)
{
    QString name;
    if (version.platformId == 1) {
        if (version.minor == 0)
            name = u"Windows 95"_s;
        else if (version.minor == 10)
            name = u"Windows 98"_s;
        else if (version.minor == 90)
            name = u"Windows Millennium"_s;
    } else if (version.platformId == 2) {
        switch (version.major) {
        case 3: name = u"Windows NT 3.51"_s; break;
        case 4: name = u"Windows NT 4.0"_s; break;
        case 5: name = version.minor == 0 ? u"Windows 2000"_s : u"Windows XP"_s; break;
        case 6: name = version.minor == 0 ? u"Windows Vista"_s : u"Windows 7"_s; break;
        default: name = u"Unknown"_s; break;
        }
    } else {
        name = u"Unknown"_s;
    }
    QString servicePack = version.servicePack;
    // NULs must become blanks before the trim, since trimmed() does not take NULs off the end.
    servicePack.replace(QChar(0), u' ');
    servicePack = servicePack.trimmed();
    // Platform 2, version 5.1, build 2600 with "Service Pack 3" gives "Windows XP Service Pack 3
    // (2-5-1-2600-Service Pack 3)". The numbers tell apart versions that share a name above.
    // Without a service pack two blanks stand before the parenthesis and the text ends in "-)".
    return name + u' ' + servicePack + u" ("_s + QString::number(version.platformId) + u'-'
        + QString::number(version.major) + u'-' + QString::number(version.minor) + u'-'
        + QString::number(version.build) + u'-' + servicePack + u')';
}

QString uploadStamp(const QDateTime& when)
{
    // MM is the month and mm the minute; HH counts to 23. The fields have fixed widths, so names
    // that begin with the stamp sort by time.
    return when.toString(u"yyyy-MM-dd-HHmmss"_s);
}

QString remoteReportName(const QString& stamp)
{
    return stamp + u"-upload.txt"_s;
}

QString remoteDatabaseName(const QString& stamp, const QString& dataPath)
{
    // Each search gives -1 when its mark is absent, so a bare file name is kept whole from
    // position 0. The colon covers a drive without a folder: "C:main.mdb" gives "main.mdb".
    const qsizetype cut = std::max({dataPath.lastIndexOf(u'\\'), dataPath.lastIndexOf(u'/'),
                                    dataPath.lastIndexOf(u':')});
    return stamp + u'-' + dataPath.mid(cut + 1);
}

namespace {

// The report's bytes: every line ended by CR LF, in UTF-8.
QByteArray reportBytes(const QString& text)
{
    QString body = text;
    // Existing pairs are first reduced to LF; otherwise the next step would turn CR LF into CR CR
    // LF. "a\r\nb\nc" ends as three lines, each closed by one CR LF.
    body.replace(kCrLf, u"\n"_s);
    body.replace(u'\n', kCrLf);
    body += kCrLf;
    return body.toUtf8();
}

// Writes the report into an open temporary file; throws AppError naming
// `path`.
void writeReport(QTemporaryFile& file, const QByteArray& bytes, const QString& path)
{
    // Written bytes may still sit in the buffer, so a full disk can show only at the flush. errno
    // is read at once, before another call can change it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int error = errno;
        throw AppError(fileErrorNumber(error), u"Cannot write "_s + path);
    }
}

} // namespace

void writeUploadFile(const QString& path, const QString& text)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    QTemporaryFile file(folder + u"/.upload-XXXXXX.tmp"_s);
    if (!file.open())
        throw AppError(fileErrorNumber(errno), u"Cannot write "_s + path);
    ::fchmod(file.handle(), 0666 & ~processUmask());
    // QTemporaryFile creates its file for the owner alone. The wider rights are set before the
    // rename, so the report never stands under its final name without them, and before close(),
    // since handle() needs an open file.
    shareLikeItsFolder(file.handle(), folder);
    writeReport(file, reportBytes(text), path);
    file.close();
    // Up to here an exception lets the object delete the temporary file; from here on a failed
    // rename has to remove it by hand.
    file.setAutoRemove(false);
    // The report is the program's own, written anew by every upload: one
    // that another account's upload left is replaced though this account
    // may not write it, as its folder allows.
    const QString target = resolvePathCase(path);
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(target).constData())
        != 0) {
        // Saved first, as removing the file may overwrite errno.
        const int error = errno;
        QFile::remove(file.fileName());
        throw AppError(fileErrorNumber(error), u"Cannot write "_s + path);
    }
}

std::unique_ptr<QTemporaryFile> writeSentUploadFile(const QString& text)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + u"/pendrel-upload-XXXXXX.txt"_s);
    if (!file->open())
        throw AppError(fileErrorNumber(errno), u"Cannot write "_s + file->fileTemplate());
    writeReport(*file, reportBytes(text), file->fileName());
    // Closing leaves the file on disk under its name; it goes when the returned object is
    // destroyed, so that object must outlive the sending.
    file->close();
    return file;
}

UploadEndpoints readUploadEndpoints(const QString& iniPath)
{
    UploadEndpoints endpoints;
    const std::optional<ProfileFile> file = ProfileFile::read(iniPath);
    // Without the file the hosts stay empty, which uploadIsSetUp reports as not set up.
    if (!file)
        return endpoints;
    const QString section = u"Upload"_s;
    auto value = [&](const QString& key) { return file->value(section, key, QString(), 1024); };
    endpoints.ftpHost = value(u"FtpHost"_s);
    bool ok = false;
    const int port = value(u"FtpPort"_s).toInt(&ok);
    // Text that is no number, or one outside 1 to 65535, leaves the default port 21.
    if (ok && port > 0 && port < 65536)
        endpoints.ftpPort = port;
    endpoints.ftpUser = value(u"FtpUser"_s);
    endpoints.ftpPassword = value(u"FtpPassword"_s);
    endpoints.ftpFolder = value(u"FtpFolder"_s);
    endpoints.notifyHost = value(u"NotifyHost"_s);
    return endpoints;
}

UploadEndpoints shippedUploadEndpoints()
{
    return readUploadEndpoints(programFolder() + u"/upload.ini"_s);
}

bool uploadIsSetUp(const UploadEndpoints& endpoints)
{
    // The notification host may carry a port, "host:8080".
    QUrl page;
    page.setAuthority(endpoints.notifyHost.trimmed());
    // The check uses the host without its port, so "x.invalid:8080" is still found to be a
    // placeholder.
    return !placeholderHost(endpoints.ftpHost) && page.isValid() && !placeholderHost(page.host());
}

} // namespace pendrel
