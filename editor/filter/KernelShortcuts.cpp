/*
 * Tells kernels which instruction sets they may use, joining processor tests made once per process
 * with switches that can change at run time. fma and avx512 both go through avx2, so turning that
 * off turns off all three.
 */
#include "KernelShortcuts.h"

#include <QtGlobal>
#include <atomic>

namespace KernelShortcuts {

namespace {

std::atomic<bool> gShortcutsOn{true};
std::atomic<bool> gWideShortcutsOn{true};

} // namespace

bool avx2()
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    // Evaluated on the first call: changing the variable later has no effect, and setting it to an
    // empty value counts as set.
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

bool fma()
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("fma");
    return available && avx2();
#else
    return false;
#endif
}

bool avx512()
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    // These five subsets are the AVX-512 part of x86-64-v4, the level LV_KERNEL_CLONES_WIDE
    // targets.
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                  && __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq")
                                  && __builtin_cpu_supports("avx512vl");
    return available && avx2() && gWideShortcutsOn.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void setAvx512(bool on)
{
    gWideShortcutsOn.store(on, std::memory_order_relaxed);
}

} // namespace KernelShortcuts
