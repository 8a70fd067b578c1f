/*
 * Answers whether a faster kernel may run by joining what the processor offers, detected once and
 * kept, with switches that can change at any time. The FMA, AVX-512 and bit-deposit answers all go
 * through avx2(), so turning that one off, or setting the environment variable, turns off the
 * whole family. Builds for other processors or compilers answer false.
 */
#include "KernelShortcuts.h"

#include <QtGlobal>
#include <atomic>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace KernelShortcuts {

namespace {

// Relaxed order is enough because each flag stands alone and publishes no other data.
std::atomic<bool> gShortcutsOn{true};
std::atomic<bool> gWideShortcutsOn{true};
std::atomic<bool> gBitShortcutsOn{true};

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
// AMD processors before family 19h run PDEP and PEXT in microcode.
bool fastBitDeposit()
{
    if (!__builtin_cpu_supports("bmi2"))
        return false;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool amd = ebx == 0x68747541u && edx == 0x69746e65u && ecx == 0x444d4163u; // "AuthenticAMD"
    if (!amd)
        return true;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    // The extended family adds to the base one: 0xf + 0xa gives 0x19, which passes, while 0xf +
    // 0x8 gives 0x17, which does not.
    const unsigned int family = ((eax >> 8) & 0xf) + ((eax >> 20) & 0xff);
    return family >= 0x19;
}
#endif

} // namespace

bool avx2()
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    // Evaluated on the first call only, so later changes to the environment have no effect; the
    // switch is read on every call.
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

bool bitDeposit()
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    static const bool available = fastBitDeposit();
    return available && avx2() && gBitShortcutsOn.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void setBitDeposit(bool on)
{
    gBitShortcutsOn.store(on, std::memory_order_relaxed);
}

} // namespace KernelShortcuts
