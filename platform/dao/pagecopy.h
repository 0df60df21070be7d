#pragma once

#include <QDateTime>
#include <QString>

namespace pendrel::dao {

class Database;

// A copy of an open database as committed at one moment: its pages are read
// in one read transaction, so that other users' saves meanwhile are either
// wholly in it or not at all, and those that still lie in the log beside the
// file are in it. While the file itself holds every page of that moment (no
// saves in a log) its bytes are copied as they stand; otherwise the pages
// are read through the engine. Either way other users' saves wait only while
// the pages are copied, under that one read lock; nothing is rebuilt while
// they wait, and the copy is made durable once they no longer wait.
//
// The copy is made beside the file it is for (`target`), under a temporary
// name of the program's own (see owntemporary.h). It is a file of
// its own, with a rollback journal (whatever the source uses), so a reader
// reads it without a log or index beside it. From the moment it is made it
// has the source's permissions (the owner may always read and write it) and,
// in a folder several accounts share, what that folder gives them. It
// carries `lastSave` as its last-write time when that is valid.
//
// While this lives it holds the maker's lock on the copy, so that no
// clean-up of another program (removeAbandonedCopies) takes it for a
// leftover, and holds it open exclusively; the
// copy is removed with it unless keep() says it was put in place. A copy that
// cannot be made raises the layer's error (3044 no folder, 3026 a full disk,
// 70 a folder that takes no file, the source's read errors) and leaves no
// file behind.
class PageCopy
{
public:
    PageCopy(Database& source, const QString& target, const QDateTime& lastSave = {});
    ~PageCopy();
    PageCopy(PageCopy&& other) noexcept;
    PageCopy& operator=(PageCopy&&) = delete;
    PageCopy(const PageCopy&) = delete;
    PageCopy& operator=(const PageCopy&) = delete;

    // The copy, under its temporary name.
    QString path() const { return mPath; }

    // Whether every page of the copy reads as part of a sound database: the
    // engine's check of each table and index tree, which a damaged page of
    // the source (copied as it stood) fails.
    bool everyPageReadable() const;

    // The copy was renamed into place: it stays, and is no longer held.
    void keep();

private:
    void make(Database& source, const QString& target, const QDateTime& lastSave);
    // Whether the source's file holds every page of the moment being read,
    // and nothing changes it until the reading ends: its own bytes are then
    // the copy.
    static bool fileHoldsEveryPage(Database& source);
    void copyFileBytes(int from);
    // The pages through the engine, those still in the log among them.
    void copyPages(Database& source);
    void drop();

    QString mPath;
    int mLockFd = -1;   // holds the copy open exclusively (see openmodelock.h)
    int mMakingFd = -1; // holds the maker's lock (see owntemporary.h)
};

// Removes what copies for `target` (see PageCopy) left when the program that
// made them was killed: the program's own temporary files made for a file of
// that name (in any letter case), with the journal, log or index an engine
// kept beside one. A copy that a program, this one or another, still makes
// or reads is held by it and stays, and so does anything that is no regular
// file or whose name is not of the program's own making.
void removeAbandonedCopies(const QString& target);

} // namespace pendrel::dao
