#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelColorMemo.h"

#include <algorithm>
#include <cmath>

namespace {
namespace SelectiveColorBand {

// A map describes up to ten classes; the nine below apply, the tenth is read and
// left alone.
constexpr int kSlots = 10;
constexpr int kClasses = 9;
enum Class { Reds, Yellows, Greens, Cyans, Blues, Magentas, Whites, Neutrals, Blacks };

// Which components each class is made of (cyan acts on red, magenta on green,
// yellow on blue); 2 marks the neutrals, which are all of them and none.
constexpr int kBits[kClasses][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                                    {1, 0, 1}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}};

struct ClassValues
{
    int ink[3] = {0, 0, 0}; // cyan, magenta, yellow
    int black = 0;
};

struct Settings
{
    ClassValues values[kSlots];
    int active[kClasses];
    int activeCount = 0;
    bool relative = false;
    int opacity = 0;
};

Settings readSettings(const QVariantMap &band)
{
    Settings s;
    // A stored map may count more classes than there are slots; only the ten are read.
    const int n = qBound(0, band.value(QStringLiteral("channel")).toInt(), kSlots);
    for (int i = 0; i < n; ++i) {
        const QString index = QString::number(i);
        ClassValues &v = s.values[i];
        v.ink[0] = band.value(QStringLiteral("cyan") + index).toInt();
        v.ink[1] = band.value(QStringLiteral("magenta") + index).toInt();
        v.ink[2] = band.value(QStringLiteral("yellow") + index).toInt();
        v.black = band.value(QStringLiteral("black") + index).toInt();
        if (i < kClasses && (v.ink[0] != 0 || v.ink[1] != 0 || v.ink[2] != 0 || v.black != 0))
            s.active[s.activeCount++] = i;
    }
    s.relative = band.value(QStringLiteral("relative")).toBool();
    s.opacity = band.value(QStringLiteral("opacity")).toInt();
    return s;
}

inline int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// One component moved by a percent a of the width W, held between x - m and x + q.
inline int inkStep(int x, float W, int a, float q, float m)
{
    const float wa = W * float(a);
    const int v = int(float(double(x) - double(wa) / 100.0));
    const int hi = int(float(x) + q);
    const int lo = int(float(x) - m);
    return clampByte(std::max(std::min(v, hi), lo));
}

// The ink adjustment I of a component x that the black adjustment k has already
// moved to cur; m and q are the black step's lower margin and headroom. The class
// bit of the component does not enter the computation.
int selectiveInkAfterBlack(int amt, int x, int cur, bool relative, int bit, int I, float m, float q, int k)
{
    Q_UNUSED(bit);
    const float r = float((1.0 - x / 255.0) * amt);
    const float t = relative ? r : float(amt);
    const int room = std::max(0, int(q + float(x) - float(cur)));
    if (relative) {
        int res = int(double(cur) - double(room) * I / 100.0);
        if (I > 0) {
            const float least = float(x) + r - float(amt);
            if (least > float(res))
                res = int(least);
        }
        return clampByte(res);
    }
    int res;
    if (I <= 0) {
        const int d = int(double(k) * amt / 100.0);
        res = int(double(x - d) - double(amt + d) * I / 100.0);
    } else if (k >= 0) {
        res = int(double(cur) - double(t) * I / 100.0);
    } else {
        const int P = int(double(x) - double(k) * amt / 100.0);
        int Q = int(double(P) - double(I) * ((double(k) / 100.0 + 1.0) * double(t)) / 100.0);
        Q = std::min(Q, cur);
        res = std::max(Q, 2 * P - x - amt);
    }
    res = int(std::max(std::min(float(x) + q, float(res)), float(x) - m));
    return clampByte(res);
}

// Whether class j holds the pixel, and by how much.
inline bool classAmount(int j, int R, int G, int B, int H, int max, int mid, int min, int &amt)
{
    bool holds = false;
    switch (j) {
    case Reds:
        holds = R >= G && R >= B && ((0 <= H && H <= 60) || H >= 300);
        amt = max - mid;
        break;
    case Yellows:
        holds = 0 <= H && H <= 120 && B <= R && B <= G;
        amt = mid - min;
        break;
    case Greens:
        holds = 60 <= H && H <= 180 && G >= B && G >= R;
        amt = max - mid;
        break;
    case Cyans:
        holds = 120 <= H && H <= 240 && R <= G && R <= B;
        amt = mid - min;
        break;
    case Blues:
        holds = 180 <= H && H <= 300 && B >= R && B >= G;
        amt = max - mid;
        break;
    case Magentas:
        holds = 240 <= H && H <= 360 && G <= R && G <= B;
        amt = mid - min;
        break;
    case Whites:
        holds = R > 127 && G > 127 && B > 127;
        amt = int(2.0 * (min - 127.5));
        break;
    case Neutrals:
        holds = !(R == 0 && G == 0 && B == 0) && !(R == 255 && G == 255 && B == 255);
        amt = int(255.0 - (std::abs(min - 127.5) + std::abs(max - 127.5)));
        break;
    default:
        holds = R < 128 && G < 128 && B < 128;
        amt = int(2.0 * (127.5 - max));
        break;
    }
    return holds && amt >= 1;
}

// The adjusted 0x00RRGGBB of a colour. Every class starts from the source
// components; only the accumulated result carries the earlier classes' effect.
uint32_t adjust(const Settings &set, uint32_t rgb)
{
    const int src[3] = {int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255)};
    const int R = src[0], G = src[1], B = src[2];
    int H, S, V;
    ColorUtil::RgbToHsv(R, G, B, H, S, V);
    const int max = std::max(R, std::max(G, B));
    const int min = std::min(R, std::min(G, B));
    const int mid = R + G + B - max - min;
    int acc[3] = {R, G, B};
    const bool rel = set.relative;
    for (int c = 0; c < set.activeCount; ++c) {
        const int j = set.active[c];
        int amt = 0;
        if (!classAmount(j, R, G, B, H, max, mid, min, amt))
            continue;
        const ClassValues &v = set.values[j];
        const int k = v.black;
        for (int i = 0; i < 3; ++i) {
            const int I = v.ink[i];
            if (I == 0 && k == 0)
                continue;
            const int x = src[i];
            const float p = float(amt * x / 255.0);
            const float q = float(amt * (1.0 - x / 255.0));
            const float W = rel ? q : float(amt);
            int n = x;
            float mk = 0.0f;
            if (k != 0) {
                mk = (!rel || j == Neutrals) ? p : std::min(p, q);
                n = inkStep(x, W, k, q, mk);
            }
            if (I != 0) {
                if (k == 0) {
                    const float m = (!rel || kBits[j][i] != 0) ? p : std::min(p, q);
                    n = inkStep(x, W, I, q, m);
                } else {
                    n = selectiveInkAfterBlack(amt, x, n, rel, kBits[j][i], I, mk, q, k);
                }
            }
            acc[i] = clampByte(acc[i] + n - x);
        }
    }
    return uint32_t(acc[0]) << 16 | uint32_t(acc[1]) << 8 | uint32_t(acc[2]);
}

// Cyan, magenta, yellow and black of nine colour classes (reds, yellows, greens,
// cyans, blues, magentas, whites, neutrals, blacks) moved relatively or
// absolutely, then mixed with the source by "opacity" percent. Colours are used
// as stored; the result is lowered to its alpha. Row bands, no cancellation
// polling.
void kernelSelectiveColor(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const Settings set = readSettings(band);
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (rows.first >= rows.last)
        return;
    KernelColorMemo memo;
    const auto compute = [&set](uint32_t rgb) { return adjust(set, rgb); };
    const int width = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            const uint32_t rgb = set.activeCount ? memo.get(p & 0xFFFFFFu, compute) : p & 0xFFFFFFu;
            if (set.opacity == 100) {
                dst[x] = KernelBand::clampedArgb(int(a), int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255));
                continue;
            }
            dst[x] = KernelBand::clampedPixel(ColorBlend::pixel(p, a << 24 | rgb, ColorUtil::BlendNormal, set.opacity));
        }
        runner->stepProgress();
    }
}

FilterParamSpec selectiveColorSpec()
{
    FilterParamSpec spec;
    spec.setBands(FilterParamSpec::Bands::Rows)
        .setPixelBytes(4)
        .addInt(QStringLiteral("channel"), 0, 0, kSlots)
        .addBool(QStringLiteral("relative"), false)
        .addInt(QStringLiteral("opacity"), 0, 0, 100);
    for (int i = 0; i < kSlots; ++i) {
        for (const char *name : {"cyan", "magenta", "yellow", "black"})
            spec.addInt(QLatin1String(name) + QString::number(i), 0, -100, 100);
    }
    return spec;
}

} // namespace SelectiveColorBand
} // namespace

LV_FILTER_KERNEL("SelectiveColor", SelectiveColorBand::kernelSelectiveColor, false, SelectiveColorBand::selectiveColorSpec());
