#include "KernelLab.h"

#include "ColorUtil.h"
#include "KernelBand.h"
#include "KernelSimd.h"

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));

// By reference: the AVX2 clone hands no 256-bit vector by value to the baseline.
LV_KERNEL_INLINE void labF4(const v4d &t, v4d &f)
{
    v4d guess;
    for (int k = 0; k < 4; ++k)
        guess[k] = ColorUtil::labCubeRootGuess(t[k]);
    f = t > 0.008856 ? ColorUtil::labCubeRoot(t, guess) : (903.3 * t + 16.0) / 116.0;
}

LV_KERNEL_CLONES void labRow(const uint32_t *src, float *outL, float *outA, float *outB, int step, int width)
{
    const double *linear = ColorUtil::linearChannels();
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        v4d R, G, B;
        for (int k = 0; k < 4; ++k) {
            R[k] = linear[KernelBand::redOf(src[x + k])];
            G[k] = linear[KernelBand::greenOf(src[x + k])];
            B[k] = linear[KernelBand::blueOf(src[x + k])];
        }
        const v4d X = __builtin_convertvector(__builtin_convertvector(0.4124 * R + 0.3576 * G + 0.1805 * B, v4f), v4d);
        const v4d Y = __builtin_convertvector(__builtin_convertvector(0.2126 * R + 0.7152 * G + 0.0722 * B, v4f), v4d);
        const v4d Z = __builtin_convertvector(__builtin_convertvector(0.0193 * R + 0.1192 * G + 0.9505 * B, v4f), v4d);
        const v4d tx = X / 95.047, ty = Y / 100.0, tz = Z / 108.883;
        v4d fx, fy, fz;
        labF4(tx, fx);
        labF4(ty, fy);
        labF4(tz, fz);
        const v4d l = 116.0 * fy - 16.0;
        const v4f L = __builtin_convertvector(l > 0.0 ? l : 0.0, v4f);
        const v4f a = __builtin_convertvector(500.0 * (fx - fy), v4f);
        const v4f b = __builtin_convertvector(200.0 * (fy - fz), v4f);
        for (int k = 0; k < 4; ++k) {
            const qint64 at = qint64(x + k) * step;
            outL[at] = L[k];
            outA[at] = a[k];
            outB[at] = b[k];
        }
    }
    for (; x < width; ++x) {
        const qint64 at = qint64(x) * step;
        ColorUtil::RgbToLab(KernelBand::redOf(src[x]), KernelBand::greenOf(src[x]), KernelBand::blueOf(src[x]),
                            outL[at], outA[at], outB[at]);
    }
}

} // namespace

void KernelLab::rgbToLabRow(const uint32_t *src, float *L, float *a, float *b, int step, int width)
{
    labRow(src, L, a, b, step, width);
}
