#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class QTemporaryFile;

namespace pendrel {

// The texts of a support upload: the report file, the time stamp that
// names the files on the server, and where the server is.

// What the report says about the system, gathered once per report.
struct SystemFacts
{
    QString programFolder;  // the folder of the program file
    QString programName;    // the program file's name without its extension
    QString build;          // the program's version, "5.2.35"
    QString dataPath;       // the database file being sent
    QString programType;    // the "ProgType: " text
    QString systemVersion;  // the running system's description
};

// The system facts of this process for the database at `dataPath`.
SystemFacts currentSystemFacts(const QString& dataPath, const QString& programType);

// The contact part: five lines, CR LF between them, none after the last.
QString buildContactPart(const QString& name, const QString& email, const QString& phone,
                         const QString& helpdesk, const QString& description);
// The system part: six lines, CR LF between them, none after the last.
QString buildSysData(const SystemFacts& facts);

// The running system's description: the distribution's PRETTY_NAME from
// os-release and the kernel release, "Debian GNU/Linux 12 (bookworm) (6.1.0)";
// `osRelease` is that file's text, `kernel` the kernel release.
QString systemDescription(const QString& osRelease, const QString& kernel);
QString systemDescription();

// A Windows version record, as the older reports carried it.
struct WindowsVersion
{
    int32_t platformId = 0;
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
    QString servicePack;  // NULs become blanks; trimmed
};
// The version text: name, blank, service pack, " (", the five numbers and
// the service pack joined by "-", ")".
QString getVersion(const WindowsVersion& version);

// The stamp "yyyy-MM-dd-HHmmss" of the local time `when`.
QString uploadStamp(const QDateTime& when);
// The remote names of the two files.
QString remoteReportName(const QString& stamp);
QString remoteDatabaseName(const QString& stamp, const QString& dataPath);

// Writes the report text with CR LF after every line, in UTF-8, under a
// temporary name in the folder and renames it to `path`; the old file
// stays when any of it fails. The file is made as the program makes every
// file of a folder that several accounts share (the group may read and
// write it), and an earlier report is replaced whoever made it, so that
// every account can send. Throws AppError.
void writeUploadFile(const QString& path, const QString& text);

// The same report in a file of this upload's own in the system's temporary
// folder, removed with the object: the one beside the database may be
// written anew by another account's upload while this one sends. Throws
// AppError.
std::unique_ptr<QTemporaryFile> writeSentUploadFile(const QString& text);

// Where uploads go. Read from "upload.ini" in the program folder, section
// [Upload]: FtpHost, FtpPort, FtpUser, FtpPassword, FtpFolder, NotifyHost.
struct UploadEndpoints
{
    QString ftpHost;
    int32_t ftpPort = 21;
    QString ftpUser;
    QString ftpPassword;
    QString ftpFolder;
    QString notifyHost;  // host[:port] of the notification page
};
UploadEndpoints readUploadEndpoints(const QString& iniPath);
UploadEndpoints shippedUploadEndpoints();

// Whether both the FTP server and the notification page are real hosts. A
// host left empty or under the reserved domain "invalid", which never
// resolves, is a placeholder: an installation that ships one sends nothing.
bool uploadIsSetUp(const UploadEndpoints& endpoints);

} // namespace pendrel
