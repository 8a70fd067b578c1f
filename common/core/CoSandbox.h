#pragma once

// Folder-access grants. A Linux process is never sandboxed, so every folder is
// accessible; the sandboxed branches stay reachable for tests through the switch.
class CoSandbox
{
public:
    static bool isEnabled();
    // Tests only: pretend the process runs sandboxed (or not).
    static void setEnabledForTesting(bool enabled);
};
