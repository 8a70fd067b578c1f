#pragma once

// The tent of "Blur" for short radii on AVX2 machines, in one pass over a band of
// rows. The sums of each result's 2r + 1 taps come in 16-bit lanes from running
// sums: along a row from two prefix sums of its interleaved channels, down the
// rows from sums carried from one row to the next, both walking memory in order
// with no transposes. The sums are the general loops' running sums and are
// rounded as those round them, so the pixels are the same; whole radii up to
// kShortTentInner round in integers. Past it, where a weighted sum outgrows its
// lane, the lane keeps it modulo 2^16 beside the sum of a smaller tent that fits,
// from which it is made whole again.

#include "KernelPass32.h"

namespace KernelLines {

// The longest radius whose weighted sums stay below 2^16 in the 16-bit lanes.
constexpr int kShortTentInner = 15;
// The longest radius served: its weighted sums stay below 2^17, so that beside
// the sums of the tent of radius kShortTentInner about the same centre their
// difference fits the lanes too, and the one pass over a band with both still
// measures faster than the general loops' two.
constexpr int kShortTentRadius = 21;

// True when the short path serves this tent here: r <= kShortTentRadius and the
// AVX2 shortcuts are on (KernelShortcuts).
bool shortTentServes(const Tent &tent);

// Both passes over the band's rows at once (p from setupPass32, pass 1, on an
// image of height rows): each result row is the column sums of the row sums of
// its window, kept in a ring, and with sh.on the unsharp mask of all four channels
// against the source. The destination's rows are written once; pass 2 has nothing
// left to do. Progress counts the band's rows; a cancel stops after a row.
void shortTentBand(const Pass32 &p, int height, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner);

} // namespace KernelLines
