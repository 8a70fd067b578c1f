#include "KernelLab.h"

#include "ColorUtil.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cstring>

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef long long v4l __attribute__((vector_size(32)));

// Pixels a run: the row goes through each step for a run of pixels before the
// next step, so that the cube roots, long chains of divisions each, follow one
// another with nothing between them and many are under way at once.
constexpr int kRun = 256;

// By reference: the AVX2 clone hands no 256-bit vector by value to the baseline.
LV_KERNEL_INLINE void labF4(const v4d &t, v4d &f)
{
    v4d guess;
    for (int k = 0; k < 4; ++k)
        guess[k] = ColorUtil::labCubeRootGuess(t[k]);
    const v4d root = ColorUtil::labCubeRoot(t, guess);
    const v4l above = t > 0.008856;
    // The straight part below the threshold (a division of its own) only for the
    // groups with a lane there: dark pixels are few in most photos.
    if ((above[0] & above[1] & above[2] & above[3]) != 0)
        f = root;
    else
        f = above ? root : (903.3 * t + 16.0) / 116.0;
}

LV_KERNEL_CLONES void labRow(const uint32_t *src, float *outL, float *outA, float *outB, int step, int width)
{
    const double *linear = ColorUtil::linearChannels();
    // t of X, Y and Z of the run, then their f in place.
    alignas(32) double t[3][kRun];
    int x = 0;
    while (x + 4 <= width) {
        const int n = qMin(kRun, (width - x) & ~3);
        for (int i = 0; i < n; i += 4) {
            v4d R, G, B;
            for (int k = 0; k < 4; ++k) {
                R[k] = linear[KernelBand::redOf(src[x + i + k])];
                G[k] = linear[KernelBand::greenOf(src[x + i + k])];
                B[k] = linear[KernelBand::blueOf(src[x + i + k])];
            }
            const v4d X = __builtin_convertvector(__builtin_convertvector(0.4124 * R + 0.3576 * G + 0.1805 * B, v4f), v4d);
            const v4d Y = __builtin_convertvector(__builtin_convertvector(0.2126 * R + 0.7152 * G + 0.0722 * B, v4f), v4d);
            const v4d Z = __builtin_convertvector(__builtin_convertvector(0.0193 * R + 0.1192 * G + 0.9505 * B, v4f), v4d);
            const v4d tx = X / 95.047, ty = Y / 100.0, tz = Z / 108.883;
            std::memcpy(&t[0][i], &tx, sizeof tx);
            std::memcpy(&t[1][i], &ty, sizeof ty);
            std::memcpy(&t[2][i], &tz, sizeof tz);
        }
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < n; i += 4) {
                v4d v, f;
                std::memcpy(&v, &t[c][i], sizeof v);
                labF4(v, f);
                std::memcpy(&t[c][i], &f, sizeof f);
            }
        }
        for (int i = 0; i < n; i += 4) {
            v4d fx, fy, fz;
            std::memcpy(&fx, &t[0][i], sizeof fx);
            std::memcpy(&fy, &t[1][i], sizeof fy);
            std::memcpy(&fz, &t[2][i], sizeof fz);
            const v4d l = 116.0 * fy - 16.0;
            const v4f L = __builtin_convertvector(l > 0.0 ? l : 0.0, v4f);
            const v4f a = __builtin_convertvector(500.0 * (fx - fy), v4f);
            const v4f b = __builtin_convertvector(200.0 * (fy - fz), v4f);
            for (int k = 0; k < 4; ++k) {
                const qint64 at = qint64(x + i + k) * step;
                outL[at] = L[k];
                outA[at] = a[k];
                outB[at] = b[k];
            }
        }
        x += n;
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
