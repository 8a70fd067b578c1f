#pragma once

// The tent of "Blur" for short radii on AVX2 machines. Each result sums its 2r + 1
// taps directly in 16-bit lanes: pass 1 along a row's interleaved channels, pass 2
// down the band's rows, both walking memory in order with no transposes. The sums
// are the general loops' running sums and are rounded as those round them, so the
// pixels are the same; whole radii round in integers.

#include "KernelPass32.h"

namespace KernelLines {

// The longest radius served: beyond it the 3r vector additions of the direct sums
// cost more than the general loops' running sums.
constexpr int kShortTentRadius = 12;

// True when the short path serves this tent here: r <= kShortTentRadius and the
// AVX2 shortcuts are on (KernelShortcuts).
bool shortTentServes(const Tent &tent);

// Pass 1 over the band's rows (p from setupPass32, pass 1).
void shortTentRows(const Pass32 &p, const Tent &tent, FilterThreadWorker *runner);

// Pass 2 over the band's columns in place, walking the rows in order; with
// sh.on the unsharp mask of all four channels against the source. Progress
// counts columns in proportion to the rows done; a cancel stops after a row.
void shortTentColumns(const Pass32 &p, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner);

} // namespace KernelLines
