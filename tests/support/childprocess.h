#pragma once

#include <QString>

#include <functional>

namespace pendrel::test {

// Runs a body in a child process with an ordinary user's rights (the tests
// run as root, whom file permissions do not stop), with `folder` as its
// working folder and made reachable through the sandbox folders above it.
// Gives the body's result (0..254) as the child's exit code, or -1 when the
// child could not be set up.
int runAsOrdinaryUser(const QString& folder, const std::function<int()>& body);

// Lets every user read, change and pass through everything below the folder
// and the folder itself, so that such a child can work there.
void openToEveryone(const QString& folder);

// Runs a body in a child process that sees a small file system of its own
// (tmpfs of `kilobytes`) mounted on `folder`, so that writing there soon
// meets a full disk. Gives the body's result (0..254), or -1 when no file
// system can be mounted here.
int runOnSmallFileSystem(const QString& folder, int kilobytes, const std::function<int()>& body);

} // namespace pendrel::test
