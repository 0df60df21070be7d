#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

#include <sys/types.h>

namespace pendrel::test {

// Runs a body in a child process with an ordinary user's rights (the tests
// run as root, whom file permissions do not stop), with `folder` as its
// working folder and made reachable through the sandbox folders above it.
// Gives the body's result (0..254) as the child's exit code, or -1 when the
// child could not be set up.
int runAsOrdinaryUser(const QString& folder, const std::function<int()>& body);

// An account of its own, as a person logged in: the user, the user's own
// group and the further groups the user belongs to.
struct Account
{
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups;
};

// Two accounts of one group, as those who share a folder are set up (each
// with a group of its own as well), for tests of several users.
inline constexpr gid_t kStaffGroup = 61000;
inline const Account kAlice{61001, 61001, {61001, kStaffGroup}};
inline const Account kBob{61002, 61002, {61002, kStaffGroup}};

// Runs a body in a child process as that account, with the umask most
// accounts have (022), with `folder` as its working folder and made reachable
// through the sandbox folders above it. Gives the body's result (0..254) as
// the child's exit code, or -1 when the child could not be set up.
int runAsAccount(const QString& folder, const Account& account, const std::function<int()>& body);

// A body run in a child process as that account, as runAsAccount runs it,
// while the test goes on: several of them run at the same time.
class AccountChild
{
public:
    AccountChild(const QString& folder, const Account& account, const std::function<int()>& body);
    // Waits for the child, if result() has not.
    ~AccountChild();
    AccountChild(const AccountChild&) = delete;
    AccountChild& operator=(const AccountChild&) = delete;

    // Waits for the child: the body's result (0..254), or -1 when the child
    // could not be set up or was killed.
    int result();

    // Kills the child at once, as the system or its user kills a program
    // (SIGKILL): it ends wherever it is, its files as it leaves them.
    void kill();

private:
    pid_t mChild = -1;
    int mResult = -1;
};

// Runs a body in a child process that is killed when it takes longer than
// `seconds`: a guard against a call that would wait for ever. Gives the
// body's result (0..254), or -1 when the child was killed or failed.
int runWithin(int seconds, const std::function<int()>& body);

// Lets every user read, change and pass through everything below the folder
// and the folder itself, so that such a child can work there.
void openToEveryone(const QString& folder);

// Runs a body in a child process that sees a small file system of its own
// (tmpfs of `kilobytes`) mounted on `folder`, so that writing there soon
// meets a full disk. Gives the body's result (0..254), or -1 when no file
// system can be mounted here.
int runOnSmallFileSystem(const QString& folder, int kilobytes, const std::function<int()>& body);

// From now on this process is refused every hard link it asks for (link,
// linkat), as a file system without them refuses it (EPERM): for a child
// that stands for such a disk. False when the refusal could not be set up.
bool refuseHardLinks();

// Fills the file system that holds `filler` (a file made or grown there) so
// that `room` bytes are left free beside it: the room left as the file system
// tells it, or -1 when the filler could not be written.
qint64 fillLeaving(const QString& filler, qint64 room);

// Another program that takes something (a lock on a database file, say) and
// keeps it for as long as this lives: `take` runs in a child process and
// says whether it got what it wanted; the child then runs `meanwhile` (when
// given) about every 10 ms until it is killed, after `lifetimeSeconds` at
// the latest, so that a test that waits for it ends.
class HoldingChild
{
public:
    explicit HoldingChild(const std::function<bool()>& take,
                          const std::function<void()>& meanwhile = {}, int lifetimeSeconds = 60);
    ~HoldingChild();
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    // Whether the child holds what `take` took.
    bool holding() const { return mHolding; }

private:
    pid_t mChild = -1;
    bool mHolding = false;
};

} // namespace pendrel::test
