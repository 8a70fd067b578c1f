#pragma once

// The parts of non-local means that lie outside the band kernel "NLM": the
// parameters chosen for a noise level, the table of exponential weights and the
// normalisation of the accumulated planes once every band has run.
class FilterDenoiseNLMEngine
{
public:
    // Patch radius, search radius and filter factor for the noise level sigma
    // (0..100) on images of one or of three channels. The outputs are written only
    // when a range matches, so a caller's own values survive an unknown sigma.
    static void getParam(float sigma, int &patchRadius, int &searchRadius, float &filterFactor, int channels);

    // Each output plane divided by count where the count is above 0, the source
    // plane's value elsewhere; three planes of width x height floats.
    static void getResult(float **source, float **output, const float *count, int width, int height, int channels);

    // A byte fill of the value truncated to an integer (with 0: a clear).
    static void fpClear(float *buffer, float value, int count);

    // Entry i = exp(-i / 1000) for i below size.
    static void wxFillExpLut(float *table, int size);
    // The entries the kernel's weights are read from: 30 units of the exponent.
    static int wxLutSize();
};
