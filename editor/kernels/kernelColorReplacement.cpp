#include "kernelColorReplacement.h"

#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterMath.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelHsl.h"
#include "KernelMask.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

int replacementLuminance(int r, int g, int b, float x)
{
    if (x < 0.0f) {
        const int m = qMin(r, qMin(g, b));
        auto pulled = [m, x](int v) { return FilterMath::truncateToByte(float(v - m) * x + float(v)); };
        return ColorUtil::RgbToHsl_Luminance(pulled(r), pulled(g), pulled(b));
    }
    int h, s, v;
    ColorUtil::RgbToHsv(r, g, b, h, s, v);
    s = int(float(s) - x * float(s));
    int r2, g2, b2;
    ColorUtil::HsvToRgb(h, s, v, r2, g2, b2);
    return ColorUtil::RgbToHsl_Luminance(r2, g2, b2);
}

namespace {

const uint32_t *srcRow(const FilterThreadWorkerReq *req, int y)
{
    return reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
}

uint32_t *dstRow(const FilterThreadWorkerReq *req, int y)
{
    return reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
}

// ------------------------------------------------------------ ColorEmphasis

// The saturation matrix of factor E on the luminance weights 0.213, 0.715, 0.072.
struct SaturationMatrix
{
    float m[3][3];

    explicit SaturationMatrix(float e = 1.0f)
    {
        const float f = 1.0f - e;
        const float w[3] = {0.213f * f, 0.715f * f, 0.072f * f};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] = i == j ? w[j] + e : w[j];
        }
    }

    uint32_t apply(uint32_t p) const
    {
        const int a = KernelBand::alphaOf(p);
        const float r = float(KernelBand::redOf(p)), g = float(KernelBand::greenOf(p)), b = float(KernelBand::blueOf(p));
        int c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = FilterMath::truncateToByte(m[i][0] * r + m[i][1] * g + m[i][2] * b);
        return KernelBand::clampedArgb(a, c[0], c[1], c[2]);
    }
};

// Colours of the chosen hues take the table's saturation change (or "saturationIn"
// for every hue), the others "saturationOut"; greys stay. The mask source image
// receives the outside rendering of every pixel, the mask bitmap 255 where the
// pixel's hue is chosen.
void kernelColorEmphasis(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *table = static_cast<const double *>(band.value(QStringLiteral("saturationTable")).value<void *>());
    if (!table)
        return;
    const double in = band.value(QStringLiteral("saturationIn")).toDouble();
    const double out = band.value(QStringLiteral("saturationOut")).toDouble();
    const bool inAll = band.value(QStringLiteral("saturationInAll")).toBool();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int w = req->srcWidth;
    const KernelMask::Rows<quint32> maskSource =
        KernelMask::pixels(band, QStringLiteral("maskSourcePtr"), w, req->srcHeight);
    const KernelMask::Rows<uchar> mask = KernelMask::bytes(band, QStringLiteral("maskBitmapPtr"), w, req->srcHeight);
    if (rows.first >= rows.last)
        return;
    // One matrix per hue, made once per band.
    const SaturationMatrix outside(float(1.0 + out));
    std::vector<SaturationMatrix> inside(inAll ? 1 : 360);
    bool chosen[360];
    for (int h = 0; h < 360; ++h) {
        if (!inAll)
            inside[size_t(h)] = SaturationMatrix(float(1.0 + table[h]));
        chosen[h] = table[h] != out;
    }
    if (inAll)
        inside[0] = SaturationMatrix(float(1.0 + in));
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *s = srcRow(req, y);
        uint32_t *d = dstRow(req, y);
        quint32 *ms = maskSource ? maskSource.row(y) : nullptr;
        uchar *m = mask ? mask.row(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = s[x];
            const int hue = ColorUtil::RgbToHsl_Hue(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p));
            if (hue < 0) {
                d[x] = p;
                if (ms)
                    ms[x] = p;
                continue;
            }
            if (ms)
                ms[x] = outside.apply(p);
            d[x] = inside[inAll ? 0 : size_t(hue)].apply(p);
            if (m && chosen[hue])
                m[x] = 255;
        }
        runner->stepProgress();
    }
}

// ------------------------------------------------------------ replacement kernels

// The keys and reference of a replacement kernel, read once per band.
struct Replacement
{
    int saturation = 0; // -100..100
    int lightness = 0;  // -100..100
    int tolerance = 30; // T, 0..180
    int newHue = 0;
    int r = 0, g = 0, b = 0; // the reference colour

    explicit Replacement(const QVariantMap &band)
    {
        saturation = qBound(-100, band.value(QStringLiteral("saturation")).toInt(), 100);
        lightness = qBound(-100, band.value(QStringLiteral("lightness")).toInt(), 100);
        tolerance = qBound(0, band.value(QStringLiteral("tolerance")).toInt() + 30, 180);
        newHue = band.value(QStringLiteral("newHue")).toInt();
        const uint color = band.value(QStringLiteral("color")).toUInt();
        r = int((color >> 16) & 255);
        g = int((color >> 8) & 255);
        b = int(color & 255);
    }

    bool adjusts() const { return saturation != 0 || lightness != 0; }

    // The colour of HSL form (h, s, l), taken from r, g, b, with its lightness and
    // saturation changed by weight k and its hue set to hue.
    void adjust(int hue, int s, int l, int cr, int cg, int cb, double k, int &nr, int &ng, int &nb) const
    {
        const int l2 = lightness != 0 ? replacementLuminance(cr, cg, cb, float(k * lightness / 100)) : l;
        const int s2 = qBound(0, s + int(s * k * saturation / 100), 255);
        ColorUtil::HslToRgb(hue, s2, l2, nr, ng, nb);
    }

    // The fixed colour of the brightness kernels: HSV (newHue, sv, sv), with its
    // own HSL form adjusted by weight k when there is a change to make.
    void fixedColour(int sv, double k, int &nr, int &ng, int &nb) const
    {
        ColorUtil::HsvToRgb(newHue, sv, sv, nr, ng, nb);
        if (!adjusts())
            return;
        int h, s, l;
        ColorUtil::RgbToHsl(nr, ng, nb, h, s, l);
        adjust(h, s, l, nr, ng, nb, k, nr, ng, nb);
    }
};

// The row loop that the replacement kernels share: weight(x, y, p, k, nr, ng, nb)
// returns false for a pixel that is copied, else the weight k and the new colour;
// the source moves toward the new colour (with the source alpha) by k.
template <typename Weight>
void replaceRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Weight weight)
{
    KernelMask::markChangedRows(req, band, runner, [&](int x, int y, uint32_t p) {
        double k = 0;
        int nr = 0, ng = 0, nb = 0;
        if (!weight(x, y, p, k, nr, ng, nb))
            return p;
        const uint32_t replacement = KernelBand::clampedArgb(KernelBand::alphaOf(p), nr, ng, nb);
        return uint32_t(ColorBlend::pixel(p, replacement, ColorUtil::BlendNormal, int(k * 100)));
    });
}

// Pixels whose hue lies within T degrees of the reference's take the new hue,
// fading with the distance.
void kernelHueReplacement(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const Replacement rep(band);
    const int R = ColorUtil::RgbToHsl_Hue(rep.r, rep.g, rep.b);
    const int T = rep.tolerance;
    replaceRows(req, band, runner, [&](int, int, uint32_t p, double &k, int &nr, int &ng, int &nb) {
        if (R < 0)
            return false;
        const int r = KernelBand::redOf(p), g = KernelBand::greenOf(p), b = KernelBand::blueOf(p);
        int h, s, l;
        ColorUtil::RgbToHsl(r, g, b, h, s, l);
        if (h < 0)
            return false;
        int J = std::abs(R - h);
        if (J > 180)
            J = 360 - J;
        if (J > T)
            return false;
        const double q = double(T - J) / T;
        k = q * q;
        rep.adjust((h + rep.newHue + 360 - R) % 360, s, l, r, g, b, k, nr, ng, nb);
        return true;
    });
}

// The brightness kernels: pixels whose HSV value lies within T' = T x 255 / 360 of
// the reference's take a fixed colour of the new hue. "HueReplacementSat" keeps
// saturated pixels and weighs the others by how little saturated they are.
void brightnessReplacement(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                           bool bySaturation)
{
    const Replacement rep(band);
    const int Vr = qMax(rep.r, qMax(rep.g, rep.b));
    const int T = rep.tolerance * 255 / 360;
    const int sv = bySaturation ? 255 : 128;
    int fr = 0, fg = 0, fb = 0;
    if (!rep.adjusts())
        rep.fixedColour(sv, 0, fr, fg, fb);
    replaceRows(req, band, runner, [&](int, int, uint32_t p, double &k, int &nr, int &ng, int &nb) {
        const int r = KernelBand::redOf(p), g = KernelBand::greenOf(p), b = KernelBand::blueOf(p);
        const int v = qMax(r, qMax(g, b));
        const int J = std::abs(Vr - v);
        if (J >= T)
            return false;
        double q;
        if (bySaturation) {
            const int min = qMin(r, qMin(g, b));
            const int s = v == 0 ? 0 : (v - min) * 255 / v;
            if (s > 126)
                return false;
            q = (T - J) * ((127 - s) / 127.0) / T;
        } else {
            q = double(T - J) / T;
        }
        k = q * q;
        if (rep.adjusts()) {
            rep.fixedColour(sv, k, nr, ng, nb);
        } else {
            nr = fr;
            ng = fg;
            nb = fb;
        }
        return true;
    });
}

void kernelHueReplacementBlack(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    brightnessReplacement(req, band, runner, false);
}

void kernelHueReplacementSat(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    brightnessReplacement(req, band, runner, true);
}

// What "ColorReplacement" holds for a band: the reference's hue R and L*a*b*,
// and T in double.
struct LabReplacement
{
    Replacement rep;
    int R = -1;
    double T = 0;
    float L0 = 0, a0 = 0, b0 = 0;

    explicit LabReplacement(const QVariantMap &band) : rep(band)
    {
        R = ColorUtil::RgbToHsl_Hue(rep.r, rep.g, rep.b);
        T = rep.tolerance;
        ColorUtil::RgbToLab(rep.r, rep.g, rep.b, L0, a0, b0);
    }

    // The pixel p whose L*a*b* is t: moved toward its colour with the hue turned
    // by the new hue less R, by the weight of its distance; p itself outside T.
    uint32_t pixel(uint32_t p, const float *t) const
    {
        const double J = std::abs(ColorUtil::colorDistanceCie1976(L0, a0, b0, t[0], t[1], t[2]));
        if (!(J < T))
            return p;
        const int r = KernelBand::redOf(p), g = KernelBand::greenOf(p), b = KernelBand::blueOf(p);
        int h, s, l;
        ColorUtil::RgbToHsl(r, g, b, h, s, l);
        if (h < 0)
            h = 0;
        const double q = (T - J) / T;
        const double k = q * q;
        int nr, ng, nb;
        rep.adjust((h + rep.newHue + 360 - R) % 360, s, l, r, g, b, k, nr, ng, nb);
        const uint32_t replacement = KernelBand::clampedArgb(KernelBand::alphaOf(p), nr, ng, nb);
        return uint32_t(ColorBlend::pixel(p, replacement, ColorUtil::BlendNormal, int(k * 100)));
    }
};

// LabReplacement::pixel on pixels 0 .. w - 1 of a row, eight at a time, with 255
// in mask (when there is one) where the result differs from the source: the
// distance in double lanes, HSL through KernelHsl, the lightness pulled toward the
// smallest channel as replacementLuminance does for a change below zero (each
// lane's replacementLuminance for one above), and the normal blend in integers,
// the steps of the pixel's own. A row narrower than eight goes pixel by pixel.
LV_KERNEL_CLONES void labReplacedRow(const uint32_t *src, uint32_t *dst, uchar *mask, int w, const float *lab,
                                     const LabReplacement &c)
{
    using namespace KernelSimd;
    typedef double v8d __attribute__((vector_size(64)));
    typedef int64_t v8l __attribute__((vector_size(64)));
    const Replacement &rep = c.rep;
    const v8d zero = {};
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        v8u p;
        std::memcpy(&p, src + x, sizeof p);
        const float *t = lab + qint64(x) * 3;
        v8f L, A, B;
        for (int j = 0; j < 8; ++j) {
            L[j] = t[3 * j];
            A[j] = t[3 * j + 1];
            B[j] = t[3 * j + 2];
        }
        const v8d dL = (zero + double(c.L0)) - __builtin_convertvector(L, v8d);
        const v8d da = (zero + double(c.a0)) - __builtin_convertvector(A, v8d);
        const v8d db = (zero + double(c.b0)) - __builtin_convertvector(B, v8d);
        const v8d squares = dL * dL + da * da + db * db;
        // Correctly rounded square roots, as std::sqrt gives them.
        double roots[8];
        std::memcpy(roots, &squares, sizeof roots);
#if defined(__SSE2__)
        for (int j = 0; j < 8; j += 2)
            _mm_storeu_pd(roots + j, _mm_sqrt_pd(_mm_loadu_pd(roots + j)));
#else
        for (double &root : roots)
            root = std::sqrt(root);
#endif
        v8d J;
        std::memcpy(&J, roots, sizeof J);
        const v8i chosen = __builtin_convertvector(v8l(J < c.T), v8i);
        v8u out = p;
        if (anyLane(chosen)) {
            const v8i a = v8i(p >> 24);
            const v8i r = v8i((p >> 16) & 255), g = v8i((p >> 8) & 255), b = v8i(p & 255);
            v8i h, s, l;
            KernelHsl::rgbToHsl(r, g, b, h, s, l);
            h = h < 0 ? v8i{} : h;
            const v8d q = (c.T - J) / c.T;
            const v8d k = q * q;
            // Whole hues below 2^24 in magnitude: the remainder by way of a float
            // quotient truncated as the integer one is.
            const v8i turned = h + (rep.newHue + 360 - c.R);
            const v8i hue = turned - 360 * __builtin_convertvector(__builtin_convertvector(turned, v8f) / 360.0f, v8i);
            v8i l2 = l;
            if (rep.lightness != 0) {
                const v8f x = __builtin_convertvector(k * double(rep.lightness) / 100.0, v8f);
                const v8f zeroF = {};
                if (!anyLane(chosen & (x >= zeroF))) {
                    const v8i m = r < g ? (r < b ? r : b) : (g < b ? g : b);
                    auto pulled = [&](v8i v) LV_KERNEL_LAMBDA {
                        return truncateToByte(__builtin_convertvector(v - m, v8f) * x + __builtin_convertvector(v, v8f));
                    };
                    const v8i pr = pulled(r), pg = pulled(g), pb = pulled(b);
                    const v8i mx = pr > pg ? (pr > pb ? pr : pb) : (pg > pb ? pg : pb);
                    const v8i mn = pr < pg ? (pr < pb ? pr : pb) : (pg < pb ? pg : pb);
                    l2 = (mx + mn + 1) >> 1;
                } else {
                    for (int j = 0; j < 8; ++j)
                        l2[j] = chosen[j] ? replacementLuminance(r[j], g[j], b[j], x[j]) : l[j];
                }
            }
            const v8i scaled = __builtin_convertvector(
                __builtin_convertvector(s, v8d) * k * double(rep.saturation) / 100.0, v8i);
            const v8i s2 = s + scaled;
            v8i nr, ng, nb;
            KernelHsl::hslToRgb(hue, s2 < 0 ? v8i{} : (s2 > 255 ? v8i{} + 255 : s2), l2, nr, ng, nb);
            // ColorBlend::pixel in normal mode over a top of the source's alpha: the
            // opacity stays as it is, each channel moves by (top - base) x opacity / 100,
            // truncated toward zero (x * 5243 >> 19 divides the magnitudes, below
            // 25501, by 100).
            const v8i opacity = __builtin_convertvector(k * 100.0, v8i);
            auto moved = [&](v8i base, v8i top) LV_KERNEL_LAMBDA {
                const v8i n = ((top < a ? top : a) - base) * opacity;
                const v8i magnitude = ((n < 0 ? -n : n) * 5243) >> 19;
                const v8i step = n < 0 ? -magnitude : magnitude;
                return opacity < 100 ? base + step : (top < a ? top : a);
            };
            const v8u blended = v8u(a) << 24 | v8u(moved(r, nr) & 255) << 16 | v8u(moved(g, ng) & 255) << 8
                                | v8u(moved(b, nb) & 255);
            out = (chosen & (opacity > 0)) ? blended : p;
        }
        std::memcpy(dst + x, &out, sizeof out);
        if (mask) {
            for (int j = 0; j < 8; ++j) {
                if (out[j] != p[j])
                    mask[x + j] = 255;
            }
        }
    };
    if (w < 8) {
        for (int x = 0; x < w; ++x) {
            dst[x] = c.pixel(src[x], lab + qint64(x) * 3);
            if (mask && dst[x] != src[x])
                mask[x] = 255;
        }
        return;
    }
    int x = 0;
    for (; x + 8 <= w; x += 8)
        eight(x);
    // The last eight again: the pixels before x come out as they did.
    if (x < w)
        eight(w - 8);
}

// Pixels within T of the reference in CIE L*a*b* (CIE 1976) have their hue turned by
// the new hue less the reference's, fading with the distance.
void kernelColorReplacement(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *lab = static_cast<const float *>(band.value(QStringLiteral("labTable")).value<void *>());
    if (!lab)
        return;
    const LabReplacement c(band);
    const qint64 w = req->srcWidth;
    // The rows in lanes take the hues' remainder in floats.
    if (KernelShortcuts::avx2() && std::abs(c.rep.newHue) < (1 << 23)) {
        const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
        const KernelMask::Rows<uchar> mask = KernelMask::bytes(band, QStringLiteral("maskBitmapPtr"), int(w), req->srcHeight);
        for (int y = rows.first; y < rows.last; ++y) {
            labReplacedRow(srcRow(req, y), dstRow(req, y), mask ? mask.row(y) : nullptr, int(w),
                           lab + qint64(y) * w * 3, c);
            runner->stepProgress();
        }
        return;
    }
    KernelMask::markChangedRows(req, band, runner, [&](int x, int y, uint32_t p) {
        return c.pixel(p, lab + (qint64(y) * w + x) * 3);
    });
}

// ------------------------------------------------------------ Colorize

// The colorized pixel mixed with the source by amount percent; new is 0x00RRGGBB.
inline uint32_t colorizeMixed(uint32_t p, uint32_t mixedIn, int A)
{
    const int a = KernelBand::alphaOf(p);
    int nr = int(mixedIn >> 16), ng = int((mixedIn >> 8) & 255), nb = int(mixedIn & 255);
    if (A < 100) {
        nr = (A * nr + (100 - A) * KernelBand::redOf(p)) / 100;
        ng = (A * ng + (100 - A) * KernelBand::greenOf(p)) / 100;
        nb = (A * nb + (100 - A) * KernelBand::blueOf(p)) / 100;
    }
    return KernelBand::clampedArgb(a, nr, ng, nb);
}

// With one saturation for all pixels the colorized colour depends on the HSL
// lightness alone: byLightness holds it for each of the 256. Eight pixels at a
// time; the mix divides by 100 as (x * 5243) >> 19, exact for x up to 25500.
LV_KERNEL_CLONES void colorizeRow(const uint32_t *s, uint32_t *d, int w, const uint32_t *byLightness, int A,
                                  bool stream)
{
    using namespace KernelSimd;
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        v8u p;
        std::memcpy(&p, s + x, sizeof p);
        const v8i r = v8i((p >> 16) & 255), g = v8i((p >> 8) & 255), b = v8i(p & 255);
        const v8i mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
        const v8i mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
        const v8i l = (mx + mn + 1) >> 1;
        v8i n;
        for (int i = 0; i < 8; ++i)
            n[i] = int32_t(byLightness[l[i]]);
        v8i nr = (n >> 16) & 255, ng = (n >> 8) & 255, nb = n & 255;
        if (A < 100) {
            nr = ((A * nr + (100 - A) * r) * 5243) >> 19;
            ng = ((A * ng + (100 - A) * g) * 5243) >> 19;
            nb = ((A * nb + (100 - A) * b) * 5243) >> 19;
        }
        putEight(d + x, packPremultiplied(v8i(p >> 24), nr, ng, nb), stream);
    };
    int x = 0;
    for (; x + 8 <= w; x += 8)
        eight(x);
    for (; x < w; ++x) {
        const uint32_t p = s[x];
        const int r = KernelBand::redOf(p), g = KernelBand::greenOf(p), b = KernelBand::blueOf(p);
        d[x] = colorizeMixed(p, byLightness[ColorUtil::RgbToHsl_Luminance(r, g, b)], A);
    }
}

// Every pixel takes one hue (and one saturation, unless "saturation" is -1),
// keeping its lightness, mixed with the source by "amount" percent.
void kernelColorize(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int H = band.value(QStringLiteral("hue")).toInt() % 360;
    const int saturation = band.value(QStringLiteral("saturation")).toInt();
    const int S = saturation * 255 / 100;
    const int A = band.value(QStringLiteral("amount")).toInt();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int w = req->srcWidth;
    const bool ownSaturation = saturation == -1;
    uint32_t byLightness[256];
    if (!ownSaturation) {
        for (int l = 0; l < 256; ++l) {
            int r, g, b;
            ColorUtil::HslToRgb(H, S, l, r, g, b);
            byLightness[l] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    const bool stream = KernelSimd::streamsResult(w, req->srcHeight);
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *s = srcRow(req, y);
        uint32_t *d = dstRow(req, y);
        if (A < 1) {
            std::copy(s, s + w, d);
        } else if (!ownSaturation) {
            colorizeRow(s, d, w, byLightness, A, stream);
        } else {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = s[x];
                int h, sat, l;
                ColorUtil::RgbToHsl(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), h, sat, l);
                int nr, ng, nb;
                ColorUtil::HslToRgb(H, sat, l, nr, ng, nb);
                d[x] = colorizeMixed(p, uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb), A);
            }
        }
        runner->stepProgress();
    }
    KernelSimd::endStream(stream);
}

FilterParamSpec replacementSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addValue(QStringLiteral("color"), QMetaType::UInt, 0u)
        .addInt(QStringLiteral("tolerance"), 0, 0, 180)
        .addInt(QStringLiteral("newHue"), 0, 0, 359)
        .addInt(QStringLiteral("saturation"), 0, -100, 100)
        .addInt(QStringLiteral("lightness"), 0, -100, 100)
        .addPointer(QStringLiteral("maskBitmapPtr"), false);
}

} // namespace

LV_FILTER_KERNEL("ColorEmphasis", kernelColorEmphasis, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBuffer(QStringLiteral("saturationTable"), 0, 360 * int(sizeof(double)), true)
                     .addReal(QStringLiteral("saturationIn"), 0, -1, 1)
                     .addReal(QStringLiteral("saturationOut"), 0, -1, 1)
                     .addBool(QStringLiteral("saturationInAll"), false)
                     .addPointer(QStringLiteral("maskSourcePtr"), false)
                     .addPointer(QStringLiteral("maskBitmapPtr"), false));
LV_FILTER_KERNEL("HueReplacement", kernelHueReplacement, false, replacementSpec());
LV_FILTER_KERNEL("HueReplacementBlack", kernelHueReplacementBlack, false, replacementSpec());
LV_FILTER_KERNEL("HueReplacementSat", kernelHueReplacementSat, false, replacementSpec());
LV_FILTER_KERNEL("ColorReplacement", kernelColorReplacement, false,
                 replacementSpec().addBuffer(QStringLiteral("labTable"), 3 * int(sizeof(float)), 0, true));
// "hue" is taken modulo 360; the panels send 0..359.
LV_FILTER_KERNEL("Colorize", kernelColorize, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addInt(QStringLiteral("hue"), 0, 0, 719)
                     .addInt(QStringLiteral("saturation"), 25, -1, 100)
                     .addInt(QStringLiteral("amount"), 100, 0, 100));
