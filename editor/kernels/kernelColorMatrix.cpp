#include "kernelColorMatrix.h"

#include "ColorMatrix.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"
#include "OpenCLDispatch.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace KernelSimd;

int colorMatrixMode(const ColorMatrix &matrix)
{
    const float *m = matrix.data();
    const bool grey = m[0] == m[5] && m[5] == m[10] && m[1] == m[6] && m[6] == m[11] && m[2] == m[7]
                      && m[7] == m[12] && m[4] == m[9] && m[9] == m[14] && m[3] == 0 && m[8] == 0 && m[13] == 0
                      && m[15] == 0 && m[16] == 0 && m[17] == 0 && m[18] == 1 && m[19] == 0;
    if (grey)
        return 2;
    const int cross[] = {1, 2, 3, 5, 7, 8, 10, 11, 13, 15, 16, 17};
    for (int i : cross) {
        if (!(m[i] == 0))
            return 3;
    }
    const int offsets[] = {4, 9, 14, 19};
    for (int i : offsets) {
        if (!(m[i] == 0))
            return 1;
    }
    return 0;
}

namespace {

// Truncates toward zero and clamps to 0..255; NaN gives 0.
uint32_t toByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (!(v < 255.0f))
        return 255;
    return uint32_t(v);
}

} // namespace

uint32_t applyColorMatrixPixel(const ColorMatrix &matrix, int mode, uint32_t pixel)
{
    const float *m = matrix.data();
    const float R = float((pixel >> 16) & 255);
    const float G = float((pixel >> 8) & 255);
    const float B = float(pixel & 255);
    const float A = float(pixel >> 24);
    float r;
    float g;
    float b;
    float a;
    switch (mode) {
    case 0:
        a = m[18] * A;
        r = m[0] * R;
        g = m[6] * G;
        b = m[12] * B;
        break;
    case 1:
        a = m[18] * A + m[19];
        r = m[0] * R + m[4];
        g = m[6] * G + m[9];
        b = m[12] * B + m[14];
        break;
    case 2: {
        const uint32_t grey = toByte(((R * m[0] + G * m[1]) + B * m[2]) + m[4]);
        return (pixel & 0xff000000u) | (grey << 16) | (grey << 8) | grey;
    }
    default:
        r = (((R * m[0] + G * m[1]) + B * m[2]) + A * m[3]) + m[4];
        g = (((R * m[5] + G * m[6]) + B * m[7]) + A * m[8]) + m[9];
        b = (((R * m[10] + G * m[11]) + B * m[12]) + A * m[13]) + m[14];
        a = (((R * m[15] + G * m[16]) + B * m[17]) + A * m[18]) + m[19];
        break;
    }
    return (toByte(a) << 24) | (toByte(r) << 16) | (toByte(g) << 8) | toByte(b);
}

namespace {

// The full product gives exactly the result of every mode for the matrices that
// select it (the terms it adds are exact zeros), so one vector loop serves all:
// eight pixels per step, one vector per channel.
LV_KERNEL_CLONES void colorMatrixRow(const uint8_t *src, uint8_t *dst, int width, const float *m)
{
    auto eight = [m](const uint8_t *in, uint8_t *out) {
        v8u w;
        std::memcpy(&w, in, sizeof w);
        const v8f R = __builtin_convertvector((w >> 16) & 255, v8f);
        const v8f G = __builtin_convertvector((w >> 8) & 255, v8f);
        const v8f B = __builtin_convertvector(w & 255, v8f);
        const v8f A = __builtin_convertvector(w >> 24, v8f);
        auto channel = [&](int k) {
            return truncateToByte((((R * m[5 * k] + G * m[5 * k + 1]) + B * m[5 * k + 2]) + A * m[5 * k + 3])
                                  + m[5 * k + 4]);
        };
        const v8i a = channel(3);
        const v8i r = channel(0);
        const v8i g = channel(1);
        const v8i b = channel(2);
        const v8u p = packPremultiplied(a, r, g, b);
        std::memcpy(out, &p, sizeof p);
    };
    forEightPixels(src, dst, width, eight);
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LV_MATRIX_AVX2 __attribute__((target("avx2")))

// colorMatrixRow in AVX2 instructions: the matrix's twenty entries held in
// registers for the whole row, the same products and sums in the same order, the
// same limits; with stream (and dst on a 32-byte boundary) around the caches.
LV_MATRIX_AVX2 void colorMatrixRowAvx2(const uint8_t *src, uint8_t *dst, int width, const float *matrix, bool stream)
{
    __m256 m[20];
    for (int i = 0; i < 20; ++i)
        m[i] = _mm256_set1_ps(matrix[i]);
    auto eight = [&m](const uint8_t *in, uint8_t *out, bool toMemory) __attribute__((target("avx2"), always_inline)) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
        const __m256i mask = _mm256_set1_epi32(255);
        const __m256 R = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(w, 16), mask));
        const __m256 G = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(w, 8), mask));
        const __m256 B = _mm256_cvtepi32_ps(_mm256_and_si256(w, mask));
        const __m256 A = _mm256_cvtepi32_ps(_mm256_srli_epi32(w, 24));
        auto channel = [&](int k) __attribute__((target("avx2"), always_inline)) {
            const __m256 *row = m + 5 * k;
            __m256 v = _mm256_add_ps(_mm256_mul_ps(R, row[0]), _mm256_mul_ps(G, row[1]));
            v = _mm256_add_ps(v, _mm256_mul_ps(B, row[2]));
            v = _mm256_add_ps(v, _mm256_mul_ps(A, row[3]));
            v = _mm256_add_ps(v, row[4]);
            // Above 0 (NaN gives 0), below 255, truncated.
            v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
            return _mm256_cvttps_epi32(v);
        };
        const __m256i a = channel(3);
        const __m256i r = _mm256_min_epi32(channel(0), a);
        const __m256i g = _mm256_min_epi32(channel(1), a);
        const __m256i b = _mm256_min_epi32(channel(2), a);
        const __m256i o = _mm256_or_si256(_mm256_or_si256(b, _mm256_slli_epi32(g, 8)),
                                          _mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(a, 24)));
        KernelSimd::putEightAvx2(out, o, toMemory);
    };
    KernelSimd::forEightPixelsAvx2(src, dst, width, stream, eight);
}
#endif

// The grey mode (colorMatrixMode 2) in one channel: its three colour rows are equal
// with no alpha term and its alpha row keeps the alpha, so the full product gives
// this grey in red, green and blue (the alpha term adds an exact zero) and the alpha
// unchanged. Large results go around the caches.
LV_KERNEL_CLONES void colorMatrixGreyRow(const uint8_t *src, uint8_t *dst, int width, const float *m, bool stream)
{
    auto grey = [m](v8u w) {
        const v8f R = __builtin_convertvector((w >> 16) & 255, v8f);
        const v8f G = __builtin_convertvector((w >> 8) & 255, v8f);
        const v8f B = __builtin_convertvector(w & 255, v8f);
        const v8i a = __builtin_convertvector(w >> 24, v8i);
        v8i g = truncateToByte(((R * m[0] + G * m[1]) + B * m[2]) + m[4]);
        g = g < a ? g : a;
        const v8u u = __builtin_convertvector(g, v8u);
        return (w & 0xff000000u) | u | u << 8 | u << 16;
    };
    // The calls that pass 32-byte vectors stay inside lambdas: the clone itself
    // passes only pointers, as a 32-byte vector goes differently with and without AVX.
    auto greyEight = [&grey, stream](const uint8_t *in, uint8_t *out) LV_KERNEL_LAMBDA {
        v8u w;
        std::memcpy(&w, in, sizeof w);
        putEight(reinterpret_cast<uint32_t *>(out), grey(w), stream);
    };
    forEightPixels(src, dst, width, greyEight);
}

// The whole image through the program "colormatrix", piece by piece; false on any
// failure (the controller then reruns the operation on the CPU).
bool colorMatrixOpenCl(FilterThreadWorkerReq *req, const ColorMatrix &matrix, FilterThreadWorker *runner)
{
    if (!req->src || !req->dst || req->dstWidth != req->srcWidth || req->dstHeight < req->srcHeight)
        return false;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("colormatrix.cl"), req->srcWidth, req->srcHeight, 4)
        || !dispatch.CreateKernel("colormatrix", 1))
        return false;
    dispatch.SetDef(req->src, req->dst, req->srcWidth, req->srcHeight);
    dispatch.SetDefExtra(0, 20 * sizeof(float), 0);
    dispatch.PutExtraData(0, matrix.data());
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArgExtra(0, false, 0, 0, 0);
    dispatch.AddArg(req->srcWidth);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(colorMatrixMode(matrix));
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

void kernelColorMatrix(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    ColorMatrix matrix;
    const QVariant v = band.value(QStringLiteral("matrix"));
    if (v.canConvert<ColorMatrix>())
        matrix = v.value<ColorMatrix>();
    if (req->useOpenCL) {
        KernelBand::runOpenCl(runner, [&] { return colorMatrixOpenCl(req, matrix, runner); });
        return;
    }
    if (colorMatrixMode(matrix) == 2) {
        const bool stream = streamsResult(req->srcWidth, req->srcHeight);
        KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
            colorMatrixGreyRow(req->src + qint64(y) * req->srcWidth * 4, req->dst + qint64(y) * req->dstWidth * 4,
                               req->srcWidth, matrix.data(), stream);
        });
        endStream(stream);
        return;
    }
#if defined(LV_MATRIX_AVX2)
    if (KernelShortcuts::avx2()) {
        const bool stream = streamsResult(req->srcWidth, req->srcHeight);
        KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
            colorMatrixRowAvx2(req->src + qint64(y) * req->srcWidth * 4, req->dst + qint64(y) * req->dstWidth * 4,
                               req->srcWidth, matrix.data(), stream);
        });
        endStream(stream);
        return;
    }
#endif
    KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
        colorMatrixRow(req->src + qint64(y) * req->srcWidth * 4, req->dst + qint64(y) * req->dstWidth * 4,
                       req->srcWidth, matrix.data());
    });
}

} // namespace

LV_FILTER_KERNEL("ColorMatrix", kernelColorMatrix, true,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addValue(QStringLiteral("matrix"), qMetaTypeId<ColorMatrix>(), QVariant::fromValue(ColorMatrix())));
