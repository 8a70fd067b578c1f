#pragma once

// One line of the a-trous "hat" transform: out[i] = 2 src[i] + src[i - scale] +
// src[i + scale] for i below length, the line read length values step floats
// apart into the contiguous out. Indices past either end are reflected about it
// (without repeating the end value), as often as a line shorter than the scale
// needs, so nothing outside the line is read.
void hatTransform(float *out, const float *src, int step, int length, int scale);

// The noise window of level 0..4 of the decomposition: details inside +-window
// count towards the level's noise estimate (0.0625156 at level 0 down to
// 0.0025134 at level 4).
float waveletNoiseWindow(int level);

// The brightness band 0..4 of a low-pass value (above 0.2, 0.4, 0.6, 0.8).
int waveletBand(float value);

// The shrunk detail h for the band's threshold t: within +-t it keeps keep of
// itself, outside it loses t (1 - keep).
inline float waveletShrink(float h, float t, float keep)
{
    return h < -t ? h + t * (1 - keep) : h > t ? h - t * (1 - keep) : h * keep;
}

// The five-level wavelet denoise of planes[0] (width x height floats) on the
// calling thread, planes[1] and planes[2] as scratch of the same size; the
// arithmetic of the staged "DenoiseYCC" runs with one threshold and keep factor.
void waveletDenoise(float **planes, unsigned width, unsigned height, float threshold, double keep);
