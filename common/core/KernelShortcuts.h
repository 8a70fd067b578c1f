#pragma once

// Kernels and pixel loops with a form written for AVX2 beside their portable one
// ask here which to run. Every shortcut gives the pixels of the portable loop it
// replaces.
namespace KernelShortcuts {

// True when the processor has AVX2, the environment does not set
// LV_KERNEL_BASELINE, and the shortcuts were not turned off.
bool avx2();
// Turns the shortcuts off and on again (tests compare both ways in one process).
void setAvx2(bool on);
// True when avx2() is and the processor has FMA (fused multiply-add) too.
bool fma();
// True when avx2() is and the processor has AVX-512 (F, BW, CD, DQ, VL: the
// x86-64-v4 level), and the wide shortcuts were not turned off.
bool avx512();
// Turns the wide shortcuts off and on again (tests compare them with the AVX2 ones).
void setAvx512(bool on);
// True when avx2() is and the processor has BMI2 with its bit deposit and extract
// as fast as an addition (AMD's before family 19h take them apart in microcode,
// tens of cycles each), and the bit shortcuts were not turned off.
bool bitDeposit();
// Turns the bit shortcuts off and on again.
void setBitDeposit(bool on);

} // namespace KernelShortcuts
