#pragma once

// One line of the a-trous "hat" transform: out[i] = 2 src[i] + src[i - scale] +
// src[i + scale] for i below length, the line read length values step floats
// apart into the contiguous out. Indices past either end are reflected about it
// (without repeating the end value), as often as a line shorter than the scale
// needs, so nothing outside the line is read.
void hatTransform(float *out, const float *src, int step, int length, int scale);
