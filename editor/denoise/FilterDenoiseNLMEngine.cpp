/*
 * Chooses non-local means parameters, fills the table of weights and turns accumulated sums into
 * pixel values. The table is filled before the bands run and getResult is called after them, on
 * buffers that the caller owns.
 */
#include "FilterDenoiseNLMEngine.h"

#include <cmath>
#include <cstring>

void FilterDenoiseNLMEngine::getParam(float sigma, int &patchRadius, int &searchRadius, float &filterFactor,
                                      int channels)
{
    float s = sigma;
    if (s < 0)
        s = 0.001f;
    // Sigma is held to at most 100 so that a stronger setting still falls into the last range. A
    // NaN passes both limits and matches no range, which leaves the outputs as they were.
    if (s > 100)
        s = 100;
    auto set = [&](int p, int r, float f) {
        patchRadius = p;
        searchRadius = r;
        filterFactor = f;
    };
    if (channels == 1) {
        if (s > 0 && s <= 15)
            set(1, 10, 0.4f);
        else if (s > 15 && s <= 30)
            set(2, 10, 0.4f);
        else if (s > 30 && s <= 45)
            set(3, 17, 0.35f);
        else if (s > 45 && s <= 75)
            set(4, 17, 0.35f);
        else if (s <= 100)
            set(5, 17, 0.3f);
    } else {
        if (s > 0 && s <= 25)
            set(1, 10, 0.55f);
        else if (s > 25 && s <= 55)
            set(2, 17, 0.4f);
        else if (s <= 100)
            set(3, 17, 0.35f);
    }
}

void FilterDenoiseNLMEngine::getResult(float **source, float **output, const float *count, int width, int height,
                                       int channels)
{
    const long long size = (long long)width * height;
    for (int c = 0; c < channels; ++c) {
        const float *src = source[c];
        float *out = output[c];
        // One count plane serves all channels. The test keeps a pixel that gathered no weight from
        // being divided by zero.
        for (long long i = 0; i < size; ++i)
            out[i] = count[i] > 0 ? out[i] / count[i] : src[i];
    }
}

void FilterDenoiseNLMEngine::fpClear(float *buffer, float value, int count)
{
    if (count > 0)
        std::memset(buffer, int(value), sizeof(float) * size_t(count));
}

void FilterDenoiseNLMEngine::wxFillExpLut(float *table, int size)
{
    // Steps of a thousandth: entry 1000 holds exp(-1), about 0.368.
    for (int i = 0; i < size; ++i)
        table[i] = float(std::exp(-double(i) / 1000.0));
}

int FilterDenoiseNLMEngine::wxLutSize()
{
    // 30 units at 1000 entries each make 30000, the same scale wxFillExpLut divides by; the two
    // must change together.
    return int(std::lround(30.0 * 1000.0));
}
