#pragma once

// Kernels with a loop written for AVX2 beside their portable one ask here which
// to run. Every shortcut gives the pixels of the portable loop it replaces.
namespace KernelShortcuts {

// True when the processor has AVX2, the environment does not set
// LV_KERNEL_BASELINE, and the shortcuts were not turned off.
bool avx2();
// Turns the shortcuts off and on again (tests compare both ways in one process).
void setAvx2(bool on);

} // namespace KernelShortcuts
