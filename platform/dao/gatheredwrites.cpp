/*
 * Wraps SQLite's default VFS so that consecutive writes to a main database file collect in a
 * buffer. registeredVfs() copies that VFS under a new name with openFile as its xOpen; openFile
 * opens the real file in the memory behind its own struct and installs kMethods. From then on
 * writeFile fills the buffer and handOn empties it, called first by the methods that read, resize,
 * sync, lock or close the file. The buffer holds the file's bytes from start up to start + length;
 * length 0 means nothing is waiting.
 */
#include "platform/dao/gatheredwrites.h"

#include <sqlite3.h>

#include <cstring>

namespace pendrel::dao {

namespace {

constexpr char kName[] = "pendrel-gathered-writes";
// The engine's own layer writes at most 128 KiB less a byte at a time.
constexpr int kGathered = 1 << 16;

// The engine's own file layer, to which everything is handed on.
sqlite3_vfs* systemVfs()
{
    static sqlite3_vfs* const system = sqlite3_vfs_find(nullptr);
    return system;
}

// An open file of this layer: the engine's own file follows it in memory.
struct GatheringFile
{
    // Must stay the first member: SQLite's sqlite3_file pointer is cast to this struct.
    sqlite3_file base;
    sqlite3_file* real;
    char* gathered;   // nullptr: every write is handed on at once
    sqlite3_int64 start;
    int length;
};

GatheringFile* gathering(sqlite3_file* file)
{
    return reinterpret_cast<GatheringFile*>(file);
}

// Hands what was gathered on to the file.
int handOn(GatheringFile* file)
{
    if (file->length == 0)
        return SQLITE_OK;
    const int rc =
        file->real->pMethods->xWrite(file->real, file->gathered, file->length, file->start);
    // Cleared on failure too: the caller gets the error once and the same bytes are not tried
    // again.
    file->length = 0;
    return rc;
}

int closeFile(sqlite3_file* file)
{
    GatheringFile* f = gathering(file);
    const int rc = handOn(f);
    // The real file is closed even when the last write failed; the earlier error is the one
    // returned.
    const int closed = f->real->pMethods->xClose(f->real);
    sqlite3_free(f->gathered);
    f->gathered = nullptr;
    return rc != SQLITE_OK ? rc : closed;
}

int readFile(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset)
{
    GatheringFile* f = gathering(file);
    if (const int rc = handOn(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xRead(f->real, out, amount, offset);
}

int writeFile(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    GatheringFile* f = gathering(file);
    // With pages of 4096 bytes, the first sixteen from offset 0 fill the 65536 bytes exactly. The
    // seventeenth no longer fits, so the sixteen go out in one write and it starts a new run with
    // start 65536. A write that leaves a gap or goes back ends the run the same way.
    if (f->length > 0 && offset == f->start + f->length && f->length + amount <= kGathered) {
        std::memcpy(f->gathered + f->length, data, size_t(amount));
        f->length += amount;
        return SQLITE_OK;
    }
    if (const int rc = handOn(f); rc != SQLITE_OK)
        return rc;
    if (!f->gathered || amount >= kGathered)
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    std::memcpy(f->gathered, data, size_t(amount));
    f->start = offset;
    f->length = amount;
    return SQLITE_OK;
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    GatheringFile* f = gathering(file);
    // Bytes handed on after the cut could lengthen the file again.
    if (const int rc = handOn(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xTruncate(f->real, size);
}

// Whoever made the file makes it durable once it is complete.
int syncFile(sqlite3_file* file, int)
{
    return handOn(gathering(file));
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    GatheringFile* f = gathering(file);
    // Without this the size would leave out the bytes still waiting.
    if (const int rc = handOn(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}

int lockFile(sqlite3_file* file, int level)
{
    GatheringFile* f = gathering(file);
    if (const int rc = handOn(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xLock(f->real, level);
}

int unlockFile(sqlite3_file* file, int level)
{
    GatheringFile* f = gathering(file);
    // The bytes must reach the file before the lock that covers them is given up.
    if (const int rc = handOn(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xUnlock(f->real, level);
}

int checkReservedLock(sqlite3_file* file, int* out)
{
    // Asks about locks only, so the gathered bytes can stay where they are.
    GatheringFile* f = gathering(file);
    return f->real->pMethods->xCheckReservedLock(f->real, out);
}

int fileControl(sqlite3_file* file, int op, void* arg)
{
    GatheringFile* f = gathering(file);
    if (const int rc = handOn(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int sectorSize(sqlite3_file* file)
{
    GatheringFile* f = gathering(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int deviceCharacteristics(sqlite3_file* file)
{
    GatheringFile* f = gathering(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}

// Version 1: no shared memory and no memory mapping, which a file written
// once from start to end has no use for.
const sqlite3_io_methods kMethods = {
    1,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lockFile,
    unlockFile,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* system = systemVfs();
    GatheringFile* f = gathering(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->gathered = nullptr;
    f->start = 0;
    f->length = 0;
    const int rc = system->xOpen(system, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        f->base.pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // Journals and temporary files get no buffer. If the allocation fails, gathered stays null and
    // writeFile passes each write straight on.
    if (flags & SQLITE_OPEN_MAIN_DB)
        f->gathered = static_cast<char*>(sqlite3_malloc(kGathered));
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

sqlite3_vfs* registeredVfs()
{
    static sqlite3_vfs vfs = [] {
        // The copy keeps the other functions and pAppData, so calls such as xDelete run the
        // engine's own code. It is static because SQLite keeps the pointer once registered.
        sqlite3_vfs layer = *systemVfs();
        layer.pNext = nullptr;
        layer.zName = kName;
        // SQLite allocates this many bytes per file: room for this struct and, right behind it,
        // the real one.
        layer.szOsFile = int(sizeof(GatheringFile)) + systemVfs()->szOsFile;
        layer.xOpen = openFile;
        return layer;
    }();
    // The 0 keeps this layer from becoming the default, so only connections that name it use it.
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? &vfs : systemVfs();
}

} // namespace

const char* gatheredWritesVfs()
{
    return registeredVfs()->zName;
}

} // namespace pendrel::dao
