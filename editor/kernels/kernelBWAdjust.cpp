#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelColorMemo.h"

namespace {
namespace BWAdjustBand {

// The sector of an HSV hue (60 degrees each) and how far the hue still is from
// the sector's end: 1 at its first degree, 1/60 at its last. Entry 0 is the grey
// hue -1, which has no sector.
struct Sector
{
    int sector = -1;
    float weight = 0.0f;
};

struct Settings
{
    float red, yellow, green, cyan, magenta, blue;
    Sector sectors[361];
};

float weightOf(const QVariantMap &band, const char *name)
{
    return float(band.value(QLatin1String(name)).toInt() / 100.0);
}

void readSettings(const QVariantMap &band, Settings &s)
{
    s.red = weightOf(band, "red");
    s.yellow = weightOf(band, "yellow");
    s.green = weightOf(band, "green");
    s.cyan = weightOf(band, "cyan");
    s.magenta = weightOf(band, "magenta");
    s.blue = weightOf(band, "blue");
    s.sectors[0] = Sector();
    for (int h = 0; h < 360; ++h) {
        const int sector = h / 60;
        s.sectors[h + 1] = Sector{sector, float((60.0 * (sector + 1) - h) / 60.0)};
    }
}

// The grey of a colour: between the two weighted colours of its hue's sector, a
// primary and a two-colour grey (whose blue factor is 0.144), then moved toward
// the colour's value as far as it is unsaturated.
int greyOf(const Settings &s, int R, int G, int B)
{
    int H, S, V;
    ColorUtil::RgbToHsv(R, G, B, H, S, V);
    const Sector &at = s.sectors[H + 1];
    const float w = at.weight;
    float K = float(V);
    if (at.sector >= 0) {
        // The two-colour grey of the sector alone.
        const auto yg = [R, G] { return float((0.299 * R + 0.587 * G) / 0.886); };
        const auto cg = [G, B] { return float((0.587 * G + 0.144 * B) / 0.731); };
        const auto mg = [R, B] { return float((0.299 * R + 0.144 * B) / 0.443); };
        float first = 0.0f;
        float next = 0.0f;
        switch (at.sector) {
        case 0:
            first = float(R) * s.red * w;
            next = yg() * s.yellow;
            break;
        case 1:
            first = yg() * s.yellow * w;
            next = float(G) * s.green;
            break;
        case 2:
            first = float(G) * s.green * w;
            next = cg() * s.cyan;
            break;
        case 3:
            first = cg() * s.cyan * w;
            next = float(B) * s.blue;
            break;
        case 4:
            first = float(B) * s.blue * w;
            next = mg() * s.magenta;
            break;
        default:
            first = mg() * s.magenta * w;
            next = float(R) * s.red;
            break;
        }
        K = float(double(first) + (1.0 - double(w)) * double(next));
    }
    const float f = float(S / 255.0);
    const int g = int((1.0f - f) * float(V) + K * f);
    return g < 0 ? 0 : (g > 255 ? 255 : g);
}

// Every pixel turned to a grey weighted by its hue through the six colour weights
// "red" .. "magenta" (percent), with "tint" coloured by "color" in the colour blend
// mode; lowered to the alpha. Row bands, no cancellation polling.
void kernelBWAdjust(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Settings set;
    readSettings(band, set);
    const uint32_t color = band.value(QStringLiteral("color")).toUInt();
    const bool tint = band.value(QStringLiteral("tint")).toBool();
    // An opaque tint colours a grey the same whatever the pixel's alpha: one
    // table of the 256 tinted greys serves.
    const bool tintByTable = tint && color >> 24 == 255;
    uint32_t tinted[256];
    for (uint32_t g = 0; g < 256; ++g) {
        const uint32_t grey = 0xFF000000u | g * 0x010101u;
        tinted[g] = (tintByTable ? ColorBlend::pixel(grey, color, ColorUtil::BlendColor, 100) : grey) & 0xFFFFFFu;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (rows.first >= rows.last)
        return;
    KernelGreyMemo memo(uint8_t(greyOf(set, 0, 0, 0)));
    const auto compute = [&set](uint32_t rgb) {
        return uint32_t(greyOf(set, int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255)));
    };
    const int width = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        for (int x = 0; x < width; ++x) {
            const uint32_t a = src[x] >> 24;
            uint32_t out = a << 24 | tinted[memo.get(src[x] & 0xFFFFFFu, compute)];
            if (tint && !tintByTable)
                out = ColorBlend::pixel(out, color, ColorUtil::BlendColor, 100);
            dst[x] = a == 255 ? out : KernelBand::clampedPixel(out);
        }
        runner->stepProgress();
    }
}

} // namespace BWAdjustBand
} // namespace

LV_FILTER_KERNEL("BWAdjust", BWAdjustBand::kernelBWAdjust, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setPixelBytes(4)
                     .addValue(QStringLiteral("color"), QMetaType::UInt, 0u)
                     .addBool(QStringLiteral("tint"), false)
                     .addInt(QStringLiteral("red"), 0, -200, 300)
                     .addInt(QStringLiteral("yellow"), 0, -200, 300)
                     .addInt(QStringLiteral("green"), 0, -200, 300)
                     .addInt(QStringLiteral("cyan"), 0, -200, 300)
                     .addInt(QStringLiteral("magenta"), 0, -200, 300)
                     .addInt(QStringLiteral("blue"), 0, -200, 300));
