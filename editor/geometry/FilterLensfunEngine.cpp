#include "FilterLensfunEngine.h"

#include <cfloat>
#include <cmath>
#include <mutex>

float FilterLensfunEngine::LanczosLUT[1025];

namespace {

std::once_flag gLanczosOnce;

// The window of one axis: the mirrored position and its centre tap.
struct Window
{
    float pos;
    int centre;
};

Window window(float v, int n)
{
    if (v < 1.0f)
        v = 2.0f - v;
    // Beyond one mirror image, not a number, or an axis shorter than 4: a position
    // whose window is computed as usual and read within the image.
    if (!(v >= 1.0f && v < float(2 * n - 5)))
        v = v >= 1.0f && n >= 4 ? std::nextafter(float(2 * n - 5), 0.0f) : 1.0f;
    int i = int(v);
    if (i + 2 >= n) {
        const float f = v - float(i);
        const int m = 2 * n - 5 - i;
        v = f == 0.0f ? float(m) : float(m) + (1.0f - f);
        i = m;
    }
    return {v, i};
}

inline float weight(float distance)
{
    return FilterLensfunEngine::LanczosLUT[int(distance * 256.0f + 512.0f)];
}

inline int clampIndex(int i, int n)
{
    return i < 0 ? 0 : i >= n ? n - 1 : i;
}

inline int roundChannel(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v < 255.0f ? int(v + 0.5f) : 255;
}

} // namespace

void FilterLensfunEngine::InitInterpolation()
{
    std::call_once(gLanczosOnce, [] {
        for (int k = 0; k < 1024; ++k) {
            const float d = float(k - 512) * 0.00390625f;
            float value;
            if (std::fabs(d) < FLT_MIN) {
                value = 1.0f;
            } else if (d >= 2.0f || d <= -2.0f) {
                value = 0.0f;
            } else {
                const float t = d * 3.14159274f;
                value = 2.0f * std::sin(t) * std::sin(t * 0.5f) / (t * t);
            }
            LanczosLUT[k] = value;
        }
    });
}

int FilterLensfunEngine::InterpolateLanczos(const unsigned char *data, int width, int height, int bytesPerPixel,
                                            float x, float y, int channel)
{
    if (!data || width < 1 || height < 1 || bytesPerPixel < 1 || channel < 0 || channel >= bytesPerPixel)
        return 0;
    const Window wx = window(x, width);
    const Window wy = window(y, height);
    float sum = 0.0f;
    float weights = 0.0f;
    for (int j = wy.centre - 1; j <= wy.centre + 1; ++j) {
        const float fy = weight(wy.pos - float(j));
        const int row = clampIndex(j, height);
        for (int i = wx.centre - 1; i <= wx.centre + 1; ++i) {
            const float w = weight(wx.pos - float(i)) * fy;
            const int column = clampIndex(i, width);
            sum += w * float(data[channel + bytesPerPixel * (qint64(row) * width + column)]);
            weights += w;
        }
    }
    return roundChannel(sum / weights);
}

unsigned int FilterLensfunEngine::InterpolateLanczos(const unsigned int *pixels, int width, int height, float x,
                                                     float y)
{
    if (!pixels || width < 1 || height < 1)
        return 0;
    const Window wx = window(x, width);
    const Window wy = window(y, height);
    float fx[3], fy[3];
    int columns[3], rows[3];
    for (int k = 0; k < 3; ++k) {
        fx[k] = weight(wx.pos - float(wx.centre - 1 + k));
        fy[k] = weight(wy.pos - float(wy.centre - 1 + k));
        columns[k] = clampIndex(wx.centre - 1 + k, width);
        rows[k] = clampIndex(wy.centre - 1 + k, height);
    }
    float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f, weights = 0.0f;
    for (int j = 0; j < 3; ++j) {
        const unsigned int *row = pixels + qint64(rows[j]) * width;
        for (int i = 0; i < 3; ++i) {
            const float w = fx[i] * fy[j];
            const unsigned int p = row[columns[i]];
            a += w * float(p >> 24);
            r += w * float((p >> 16) & 255);
            g += w * float((p >> 8) & 255);
            b += w * float(p & 255);
            weights += w;
        }
    }
    return unsigned(roundChannel(a / weights)) << 24 | unsigned(roundChannel(r / weights)) << 16
           | unsigned(roundChannel(g / weights)) << 8 | unsigned(roundChannel(b / weights));
}
