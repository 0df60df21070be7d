#include "platform/stock/stockcatalog.h"

#include "platform/profile/profilefile.h"
#include "platform/profile/profilepath.h"
#include "platform/shellfolders/pathnames.h"
#include "platform/shellfolders/shellfolders.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendrel {

namespace {

// The buffer the catalogue's values are read into, terminator included.
constexpr int kValueBuffer = 255;

// What tells one version of a file from another.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
};

bool stampOf(const QString& path, FileStamp& stamp)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    return true;
}

struct CachedFile
{
    FileStamp stamp;
    ProfileFile file;
};

// The last readability check: its file, its stamp and answer, and whether
// the next read may take it as that read's own look at the file.
struct ReadableCheck
{
    QString path;
    FileStamp stamp;
    bool readable = false;
    bool unused = false;
};

ReadableCheck& lastCheck()
{
    static ReadableCheck check;
    return check;
}

// The parsed catalogues by the path they were asked for. Only the window
// thread reads catalogues. A handful of paths at most in the program; tests
// use many, so the cache forgets everything when it grows.
QHash<QString, CachedFile>& cache()
{
    static QHash<QString, CachedFile> files;
    return files;
}

// The parsed file, or nullptr when it cannot be read.
const ProfileFile* parsedCatalogue(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    FileStamp stamp;
    QString actual = path;
    ReadableCheck& check = lastCheck();
    if (check.unused && check.path == path && check.readable) {
        // The existence check just before this read looked at the file.
        check.unused = false;
        stamp = check.stamp;
    } else if (!stampOf(actual, stamp)) {
        actual = resolvePathCase(path);
        if (!stampOf(actual, stamp)) {
            cache().remove(path);
            return nullptr;
        }
    }
    auto found = cache().find(path);
    if (found != cache().end() && found->stamp == stamp)
        return &found->file;

    std::optional<ProfileFile> file = ProfileFile::read(actual);
    if (!file) {
        cache().remove(path);
        return nullptr;
    }
    if (found == cache().end() && cache().size() >= 16)
        cache().clear();
    CachedFile& entry = cache()[path];
    entry.stamp = stamp;
    entry.file = std::move(*file);
    return &entry.file;
}

} // namespace

bool stockCatalogueReadable(const QString& path)
{
    ReadableCheck& check = lastCheck();
    FileStamp stamp;
    if (path.isEmpty() || !stampOf(path, stamp)) {
        check = ReadableCheck{};
        return false;
    }
    if (check.path != path || !(check.stamp == stamp)) {
        const bool readable =
            ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) == 0;
        check = ReadableCheck{path, stamp, readable, false};
    }
    check.unused = true;
    return check.readable;
}

QString stockCatalogueFolder()
{
    return shellFolderPath(CSIDL_SYSTEMX86);
}

QString stockCatalogueValue(const QString& path, const QString& section, const QString& key,
                            const QString& defaultValue)
{
    if (const ProfileFile* file = parsedCatalogue(path))
        return file->value(section, key, defaultValue, kValueBuffer);
    return ProfileFile().value(section, key, defaultValue, kValueBuffer);
}

QString stockDetails(const QString& stockName)
{
    const QString path = trimTrailingSeparator(stockCatalogueFolder()) + u'/'
                         + QString::fromUtf16(MainStockCatalogue);
    return stockCatalogueValue(path, QStringLiteral("Details"), stockName);
}

QString stockCategory(const QString& stockName)
{
    const QString details = stockDetails(stockName);
    const qsizetype comma = details.indexOf(u',');
    return comma < 0 ? details : details.left(comma);
}

} // namespace pendrel
