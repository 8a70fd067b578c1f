#pragma once

#include <QString>
#include <QStringList>

// Folder-access grants. A Linux process is never sandboxed, so every folder is
// accessible; the sandboxed branches stay reachable for tests through the switch.
class CoSandbox
{
public:
    static bool isEnabled();
    // Tests only: pretend the process runs sandboxed (or not).
    static void setEnabledForTesting(bool enabled);

    static CoSandbox *instance();

    // Whether path is an existing, readable folder that may be used. Without a
    // sandbox no grant is needed; under the test switch the folders named with
    // setDeniedDirsForTesting count as never granted. Any thread.
    bool canAccessDir(const QString &path);
    // Tests only: folders that canAccessDir refuses while the sandbox switch is on.
    static void setDeniedDirsForTesting(const QStringList &dirs);

private:
    CoSandbox() = default;
};
