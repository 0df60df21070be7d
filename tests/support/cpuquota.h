#pragma once

// A share of one processor for part of a test's program, so that the
// program's steps take long against a user's typing, as on a slow or busy
// machine: a CPU quota through a group of the kernel's CPU controller
// (cgroup v1), which only root may make. The group is made by one process
// and joined thread by thread by another (its child, say), so that the
// user's own thread there can keep its pace outside it.

#include <QString>

namespace pendrel::test {

class CpuQuotaGroup
{
public:
    // `percent` of one processor, given in slices of `periodMs`.
    explicit CpuQuotaGroup(int percent, int periodMs = 20);
    // Removes the group; threads still in it go back to the group above.
    ~CpuQuotaGroup();
    CpuQuotaGroup(const CpuQuotaGroup&) = delete;
    CpuQuotaGroup& operator=(const CpuQuotaGroup&) = delete;

    // The group's folder, empty when it could not be made.
    QString path;
    // Why it could not be made.
    QString failure;
};

// Puts the calling thread (only it: threads it starts later follow it) in
// the group at `path`; false when it cannot.
bool joinCpuGroup(const QString& path);
// Takes the calling thread back to the group its process began in.
bool leaveCpuGroup();

} // namespace pendrel::test
