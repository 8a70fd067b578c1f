#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

namespace {

// The grey level of a pixel of an opaque grey image.
inline int cannyGrey(uint32_t p)
{
    return int((p >> 16) & 255);
}

// The pixels 1 .. width - 2 of a suppressed row: the neighbours across the edge
// picked by selects rather than branches, so that the lanes run in vectors.
LV_KERNEL_CLONES void cannySuppressInterior(const uint32_t *up, const uint32_t *mid, const uint32_t *down,
                                            const float *angle, int width, uint32_t *dst)
{
    for (int x = 1; x < width - 1; ++x) {
        const float t = angle[x];
        const bool across = t < 22.5f || t > 157.5f;
        const bool rising = t < 67.5f;
        const bool along = t <= 112.5f;
        const int a = across ? cannyGrey(up[x]) : rising ? cannyGrey(up[x + 1]) : along ? cannyGrey(mid[x - 1])
                                                                                       : cannyGrey(up[x - 1]);
        const int b = across ? cannyGrey(down[x]) : rising ? cannyGrey(down[x - 1]) : along ? cannyGrey(mid[x + 1])
                                                                                           : cannyGrey(down[x + 1]);
        const int v = cannyGrey(mid[x]);
        const int out = v >= a && v >= b ? v : 0;
        dst[x] = 0xff000000u | uint32_t(out) << 16 | uint32_t(out) << 8 | uint32_t(out);
    }
}

// Non-maximum suppression of a gradient magnitude (grey): a pixel keeps its value
// when it is at least as large as both neighbours across its edge, picked by the
// gradient direction in "anglemap" (degrees); otherwise it becomes 0. Neighbours
// outside the image are the nearest border pixels.
void kernelCannyNonMaxSuppression(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const auto *angles = static_cast<const float *>(band.value(QStringLiteral("anglemap")).value<void *>());
    if (!angles)
        return;
    const int W = im.width;
    const int H = im.height;
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *up = im.srcRow(qMax(y - 1, 0));
        const uint32_t *mid = im.srcRow(y);
        const uint32_t *down = im.srcRow(qMin(y + 1, H - 1));
        const float *angle = angles + qint64(y) * W;
        uint32_t *dst = im.dstRow(y);
        cannySuppressInterior(up, mid, down, angle, W, dst);
        // The two end pixels, whose neighbours outside repeat the border.
        for (int x = 0; x < W; x = x == 0 && W > 1 ? W - 1 : W) {
            const int left = qMax(x - 1, 0);
            const int right = qMin(x + 1, W - 1);
            const float t = angle[x];
            int a;
            int b;
            if (t < 22.5f || t > 157.5f) {
                a = cannyGrey(up[x]);
                b = cannyGrey(down[x]);
            } else if (t < 67.5f) {
                a = cannyGrey(up[right]);
                b = cannyGrey(down[left]);
            } else if (t <= 112.5f) {
                a = cannyGrey(mid[left]);
                b = cannyGrey(mid[right]);
            } else {
                a = cannyGrey(up[left]);
                b = cannyGrey(down[right]);
            }
            const int v = cannyGrey(mid[x]);
            const int out = v >= a && v >= b ? v : 0;
            dst[x] = 0xff000000u | uint32_t(out) << 16 | uint32_t(out) << 8 | uint32_t(out);
        }
        runner->stepProgress();
    }
}

// The edge map from the magnitude (source) and, in the destination, its
// suppressed ridge: s = min(255, magnitude + 150 where the ridge is above 8),
// written as s with "reverse", else 255 - s. Each pixel reads only its own
// destination pixel before it writes it.
void kernelCannyThreshold(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *magnitude = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const int ridge = cannyGrey(dst[x]) > 8 ? 150 : 0;
            const int s = qMin(255, cannyGrey(magnitude[x]) + ridge);
            const uint32_t out = uint32_t(reverse ? s : 255 - s);
            dst[x] = 0xff000000u | out << 16 | out << 8 | out;
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("CannyNonMaxSuppression", kernelCannyNonMaxSuppression, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBuffer(QStringLiteral("anglemap"), int(sizeof(float)), 0, true));
LV_FILTER_KERNEL("CannyThreshold", kernelCannyThreshold, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addBool(QStringLiteral("reverse"), false));
