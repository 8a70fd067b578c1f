#pragma once

// The value noise of the frosted-glass displacement.

// The noise of lattice point n, -1 .. 1: an integer hash of n (32-bit, wrapping)
// scaled in double and rounded to float.
float latticeNoise(int n);

// The lattice noise at (x, y) smoothed over its eight neighbours: a quarter of its
// own, an eighth of each side and a sixteenth of each corner (lattice index
// x + 57 y).
float smoothValueNoise(int x, int y);

// smoothValueNoise(x, y) of the cells x = first .. first + count - 1 into out,
// from one pass over the lattice rows around them.
void smoothValueNoiseRow(int first, int count, int y, float *out);
