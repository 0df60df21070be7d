#include "platform/dao/wholesidefiles.h"

#include "platform/locks/sharedfolder.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pendrel::dao {

namespace {

constexpr char kName[] = "pendrel-whole-side-files";

// The engine's own file layer, to which everything is handed on.
sqlite3_vfs* systemVfs()
{
    static sqlite3_vfs* const system = sqlite3_vfs_find(nullptr);
    return system;
}

// Makes the side file at `path` of the database `database`, unless it is
// there: empty, with the database's permissions and, for the superuser, its
// owner. What cannot be made is left to the engine.
void makeSideFile(const QByteArray& path, const struct stat& database)
{
    struct stat present = {};
    if (::lstat(path.constData(), &present) == 0 || errno != ENOENT)
        return;
    const int fd = createWholeFile(QFile::decodeName(path), [&](int made) {
        ::fchmod(made, database.st_mode & 0777);
        if (::geteuid() == 0)
            ::fchown(made, database.st_uid, database.st_gid);
    });
    if (fd >= 0)
        ::close(fd);
}

// Opens a file as the engine does, making a rollback journal or log (and the
// log's index with it) whole first when it is to be created.
int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* system = systemVfs();
    if (name && (flags & SQLITE_OPEN_CREATE)
        && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) {
        const char* database = sqlite3_filename_database(name);
        struct stat info = {};
        if (database && ::stat(database, &info) == 0) {
            makeSideFile(QByteArray(name), info);
            // The index is mapped once the log is open; it is made here, so
            // that the engine finds it whole as well.
            if (flags & SQLITE_OPEN_WAL)
                makeSideFile(QByteArray(database) + "-shm", info);
        }
    }
    return system->xOpen(system, name, file, flags, outFlags);
}

sqlite3_vfs* registeredVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs layer = *systemVfs();
        layer.pNext = nullptr;
        layer.zName = kName;
        layer.xOpen = openFile;
        return layer;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? &vfs : systemVfs();
}

} // namespace

const char* wholeSideFilesVfs()
{
    return registeredVfs()->zName;
}

} // namespace pendrel::dao
