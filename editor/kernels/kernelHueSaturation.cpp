/*
 * Recolours ARGB pixels band by band through up to three colour models. A band reads its keys once
 * into Settings, which lists just the slots that change something, and then sends each pixel's
 * 24-bit colour through a memo to adjust(). That function walks the active slots in order,
 * collects hue, saturation and value changes in HSV, and applies the summed saturation factor
 * last, in HSL. The result is then mixed with the source pixel. Settings and memo are local to the
 * band, so bands share no colour state that they write.
 */
#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterHueSaturationEngine.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelColorMemo.h"

namespace {

constexpr int kSlots = FilterHueSaturationEngine::kChannels;
constexpr int kMasterSlot = kSlots - 1;

struct Slot
{
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    int range[4] = {0, 0, 0, 0};
};

// The active slots of a band in the order they apply.
struct Settings
{
    Slot table[kSlots];
    // Slot numbers; just the first activeCount entries are set.
    int active[kSlots];
    int activeCount = 0;
    int opacity = 0;
    // Borrowed from the engine, not owned; indexed by a positive saturation, 1 .. 100.
    const float *gain = nullptr;
};

int intKey(const QVariantMap &band, const QString &name)
{
    // A missing key gives an invalid variant, which reads as 0, so a channel without keys stays
    // inactive.
    return band.value(name).toInt();
}

Settings readSettings(const QVariantMap &band)
{
    Settings s;
    // Ten slots exist: the master goes last, the channels after it fill the rest.
    const int channels = qBound(0, intKey(band, QStringLiteral("channel")), kSlots);
    for (int i = 0; i < channels; ++i) {
        // Channel 7 lands in slot 6, which is the number slotActs() tests; changing this mapping
        // means changing its cases too.
        Slot &slot = s.table[i == 0 ? kMasterSlot : i - 1];
        const QString n = QString::number(i);
        slot.hue = intKey(band, QStringLiteral("hue") + n);
        // The clamp also bounds the index into gain.
        slot.saturation = qBound(-100, intKey(band, QStringLiteral("saturation") + n), 100);
        slot.lightness = intKey(band, QStringLiteral("lightness") + n);
        // The bound comes first in the key, then the channel: "hr2_4" is the third bound of
        // channel 4.
        for (int k = 0; k < 4; ++k)
            slot.range[k] = intKey(band, QStringLiteral("hr%1_").arg(k) + n);
    }
    for (int j = 0; j < kSlots; ++j) {
        const Slot &slot = s.table[j];
        if (slot.hue != 0 || slot.saturation != 0 || slot.lightness != 0)
            s.active[s.activeCount++] = j;
    }
    s.opacity = intKey(band, QStringLiteral("opacity"));
    s.gain = FilterHueSaturationEngine::get_saturation_buff();
    return s;
}

// Whether slot j acts on the pixel at all, before its weight.
inline bool slotActs(int j, const Slot &slot, int hue, int r, int g, int b)
{
    switch (j) {
    case 6:
        return r >= 128 && g >= 128 && b >= 128;
    case 7:
        return !((r == 0 && g == 0 && b == 0) || (r == 255 && g == 255 && b == 255));
    case 8:
        return r < 128 && g < 128 && b < 128;
    default: {
        const int r0 = slot.range[0];
        const int r3 = slot.range[3];
        // A grey (hue -1) falls only into a range that wraps past 0.
        return r3 >= r0 ? (r0 <= hue && hue <= r3) : (hue >= r0 || hue <= r3);
    }
    }
}

inline int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The adjusted red, green and blue of an unpremultiplied-as-stored pixel. Every
// lightness step reads the source values, never those of earlier slots.
inline void adjust(const Settings &set, int R, int G, int B, int &outR, int &outG, int &outB)
{
    int H0, S0, V0;
    ColorUtil::RgbToHsv(R, G, B, H0, S0, V0);
    const int hueL = ColorUtil::RgbToHsl_Hue(R, G, B);
    // The shifts need a real angle to start from, so a grey begins at 0; hueL keeps its own value
    // for the range tests.
    int h = H0 < 0 ? 0 : H0;
    int s = S0;
    int v = V0;
    float sigma = 0.0f;
    bool changed = false;
    for (int k = 0; k < set.activeCount; ++k) {
        const int j = set.active[k];
        const Slot &slot = set.table[j];
        const bool master = j == kMasterSlot;
        float L = 1.0f;
        if (!master) {
            if (!slotActs(j, slot, hueL, R, G, B))
                continue;
            L = FilterHueSaturationEngine::rangeWeight(hueL, slot.range[0], slot.range[1], slot.range[2],
                                                       slot.range[3]);
        }
        // Truncated after each slot: a shift of 30 at weight 0.5 takes h from 10 to 25.
        if (slot.hue != 0)
            h = int(float(slot.hue) * L + float(h));
        // Saturation is only summed here and applied once after the loop. At full weight, -50 adds
        // -0.5, which later halves the HSL saturation.
        if (slot.saturation > 0)
            sigma = float(double(sigma) + (double(set.gain[slot.saturation]) - 1.0) * double(L));
        else if (slot.saturation < 0)
            sigma = sigma + float(slot.saturation) * L / 100.0f;
        changed = true;
        if (slot.lightness == 0)
            continue;
        const float l = float(slot.lightness) / 100.0f;
        if (master) {
            if (l > 0.0f) {
                // V0 = 100 at l = 0.5 gives v = 177; S0 = 100 then loses 50 * 255 / 177, leaving s
                // = 27.
                v = int(float(255 - V0) * l + float(v));
                // Earlier slots may have pulled v to 0 or below, and the next step divides by it.
                if (v <= 0)
                    continue;
                const float w = float(v) / -255.0f;
                s = int(float(s) + l * float(S0) / w);
            } else {
                v = int(l * float(V0) + float(v));
            }
        } else if (l > 0.0f) {
            // A brightened range only loses saturation; v stays as it is.
            s = int(float(s) - l * (L * float(S0)));
        } else {
            // Darkening pulls each channel toward the smallest one: R = 200 with m = 100 and f =
            // -0.5 becomes 150, while the smallest stays. The HSV differences from the source are
            // what gets added, so several slots can accumulate.
            const int m = qMin(R, qMin(G, B));
            const float f = L * l;
            const int r2 = clampByte(int(float(R) + float(R - m) * f));
            const int g2 = clampByte(int(float(G) + float(G - m) * f));
            const int b2 = clampByte(int(float(B) + float(B - m) * f));
            int h2, s2, v2;
            ColorUtil::RgbToHsv(r2, g2, b2, h2, s2, v2);
            s += s2 - S0;
            v += v2 - V0;
        }
    }
    // Returning the source values spares untouched colours the rounding of a trip through HSV.
    if (!changed) {
        outR = R;
        outG = G;
        outB = B;
        return;
    }
    // Shifts of several slots can add up past a full turn either way; a hue below
    // 0 would read as grey.
    h %= 360;
    if (h < 0)
        h += 360;
    ColorUtil::HsvToRgb(h, clampByte(s), clampByte(v), outR, outG, outB);
    if (sigma != 0.0f) {
        int hl, s3, l3;
        ColorUtil::RgbToHsl(outR, outG, outB, hl, s3, l3);
        // The hue stays h rather than the recomputed hl. Two slots of -60 sum to a factor of -0.2,
        // which clampByte turns into 0.
        ColorUtil::HslToRgb(h, clampByte(int(float(s3) * (sigma + 1.0f))), l3, outR, outG, outB);
    }
}

// Hue, saturation and lightness over the whole image (the master, channel 0) and
// within hue ranges (channels 1..6; 7, 8 and 9 also test brightness), then mixed
// with the source by "opacity" percent. Row bands, no cancellation polling.
void kernelHueSaturation(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const Settings set = readSettings(band);
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (rows.first >= rows.last)
        return;
    // adjust() depends on the settings and the colour alone, so a result can be reused for every
    // pixel of that colour in the band; alpha is masked off the key for that reason.
    KernelColorMemo memo;
    const int width = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            const uint32_t rgb = memo.get(p & 0xFFFFFFu, [&set](uint32_t c) {
                int r, g, b;
                adjust(set, int(c >> 16), int((c >> 8) & 255), int(c & 255), r, g, b);
                return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            });
            // At 100 percent the adjusted colour replaces the source and no blend is needed.
            if (set.opacity == 100) {
                dst[x] = KernelBand::clampedArgb(int(a), int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255));
                continue;
            }
            const uint32_t t = ColorBlend::pixel(p, a << 24 | rgb, ColorUtil::BlendNormal, set.opacity);
            dst[x] = KernelBand::clampedArgb(int(t >> 24), int((t >> 16) & 255), int((t >> 8) & 255), int(t & 255));
        }
        runner->stepProgress();
    }
}

FilterParamSpec hueSaturationSpec()
{
    // The row loops read and write whole uint32_t pixels, hence four bytes per pixel.
    return FilterHueSaturationEngine::channelKeys()
        .setBands(FilterParamSpec::Bands::Rows)
        .setPixelBytes(4)
        .addInt(QStringLiteral("opacity"), 0, 0, 100);
}

} // namespace

LV_FILTER_KERNEL("HueSaturation", kernelHueSaturation, false, hueSaturationSpec());
