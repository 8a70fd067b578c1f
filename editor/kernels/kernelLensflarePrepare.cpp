#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

// The photo under a lens flare: hue, saturation and value shifted, the value
// scaled by the brightness (unless the flare is a reflection), optionally tinted
// half-way toward a colour. Black stays as the destination holds it, so the
// requesting worker starts from a copy of the source.

namespace {

void kernelLensflarePrepare(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int addHue = band.value(QStringLiteral("addhue")).toInt();
    const int addSat = band.value(QStringLiteral("addsat")).toInt();
    const int addLight = band.value(QStringLiteral("addlight")).toInt();
    const int k = band.value(QStringLiteral("brightness")).toInt() + 100;
    const bool reflect = band.value(QStringLiteral("reflect")).toBool();
    const bool tint = band.value(QStringLiteral("tint")).toBool();
    const uint tintColor = band.value(QStringLiteral("tintColor")).toUInt();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        for (int x = 0; x < req->srcWidth; ++x) {
            const uint32_t s = src[x];
            if ((s & 0xffffffu) == 0)
                continue;
            const int A = KernelBand::alphaOf(s);
            int h, sat, v;
            ColorUtil::RgbToHsv(KernelBand::redOf(s), KernelBand::greenOf(s), KernelBand::blueOf(s), h, sat, v);
            h += addHue;
            sat += addSat;
            v += addLight;
            if (!reflect)
                v = int(v * double(k) / 100.0);
            v = qBound(0, v, 255);
            sat = qBound(0, sat, 255);
            int r, g, b;
            ColorUtil::HsvToRgb(h, sat, v, r, g, b);
            uint32_t out = uint32_t(A) << 24 | uint32_t(qMin(r, 255)) << 16 | uint32_t(qMin(g, 255)) << 8
                           | uint32_t(qMin(b, 255));
            if (tint) {
                const uint32_t grey = uint32_t(A) << 24 | uint32_t(v) * 0x010101u;
                const uint32_t layer = ColorUtil::blendPixel(grey, tintColor, ColorUtil::BlendColor, 100);
                out = ColorUtil::blendPixel(out, layer, ColorUtil::BlendNormal, 50);
            }
            // Premultiplied pixels keep their colours within the alpha.
            dst[x] = KernelBand::clampedPixel(out);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("LensflarePrepare", kernelLensflarePrepare, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("addhue"), 0, -360, 360)
        .addInt(QStringLiteral("addsat"), 0, -255, 255)
        .addInt(QStringLiteral("addlight"), 0, -255, 255)
        .addInt(QStringLiteral("brightness"), 0, -100, 100)
        .addBool(QStringLiteral("reflect"), false)
        .addBool(QStringLiteral("tint"), false)
        .addValue(QStringLiteral("tintColor"), QMetaType::UInt, 0u));
