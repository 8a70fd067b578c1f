#include "KernelShortcuts.h"

#include <QtGlobal>
#include <atomic>

namespace KernelShortcuts {

namespace {

std::atomic<bool> gShortcutsOn{true};

} // namespace

bool avx2()
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2") && !qEnvironmentVariableIsSet("LV_KERNEL_BASELINE");
    return available && gShortcutsOn.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void setAvx2(bool on)
{
    gShortcutsOn.store(on, std::memory_order_relaxed);
}

} // namespace KernelShortcuts
