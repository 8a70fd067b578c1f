#include "CoSandbox.h"

#include <atomic>

namespace {
std::atomic<bool> gSandboxed{false};
}

bool CoSandbox::isEnabled()
{
    return gSandboxed.load(std::memory_order_relaxed);
}

void CoSandbox::setEnabledForTesting(bool enabled)
{
    gSandboxed.store(enabled, std::memory_order_relaxed);
}
