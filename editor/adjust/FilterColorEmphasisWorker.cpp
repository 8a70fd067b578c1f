/*
 * Turns the chosen colours into a table of saturation changes indexed by hue degree, which a
 * kernel then applies in row bands. processImage first reduces the parameters to finite, limited
 * numbers and builds the table; if no colour counts, it stops there. Otherwise it works on a
 * prepared source and, when a mask source is supplied, has that object create the images the
 * kernel also receives by address.
 */
#include "FilterColorEmphasisWorker.h"

#include "ColorUtil.h"
#include "EditorMaskSource.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <cmath>

namespace {

double emphasisChange(const QVariantMap &parameters, const char *key)
{
    bool ok = false;
    const double v = parameters.value(QLatin1String(key)).toDouble(&ok);
    // Missing, non-numeric, infinite or NaN input gives 0.0; a finite 2.5 is limited to 1.0.
    return ok && std::isfinite(v) ? qBound(-1.0, v, 1.0) : 0.0;
}

int emphasisTolerance(const QVariantMap &parameters)
{
    bool ok = false;
    const double v = parameters.value(QStringLiteral("tolerance")).toDouble(&ok);
    // The fraction is dropped, so 20.9 counts as 20 degrees.
    return ok && std::isfinite(v) ? int(qBound(0.0, v, 180.0)) : 0;
}

} // namespace

int FilterColorEmphasisWorker::saturationTable(const QVariantList &colors, int tolerance, double saturationIn,
                                               double saturationOut, double *table)
{
    const int T = qBound(0, tolerance, 180);
    const double sIn = qBound(-1.0, saturationIn, 1.0);
    const double sOut = qBound(-1.0, saturationOut, 1.0);
    for (int i = 0; i < 360; ++i)
        table[i] = sOut;
    // half bounds the whole degrees of the core, while t keeps the fraction for the ramp. With T =
    // 21 the core is 10 degrees each way and the ramp fills distances 11 to 21, leaving no gap.
    const int half = int(T * 0.5);
    const double t = T * 0.5;
    // The second modulo brings negative indexes back onto the circle: hue 10 minus 20 gives -10,
    // which lands on 350.
    auto at = [table](int index) -> double & { return table[((index % 360) + 360) % 360]; };
    int counted = 0;
    const int n = qMin(int(colors.size()), kMaxColors);
    for (int i = 0; i < n; ++i) {
        const uint c = colors.at(i).toUInt();
        int h, s, v;
        ColorUtil::RgbToHsv(int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255), h, s, v);
        // A negative hue marks a grey, which has no place on the hue circle.
        if (h < 0)
            continue;
        // Both edges are read before this colour writes anything.
        const double right = at(h + T);
        const double left = at(h - T);
        if (T > half) {
            for (int w = 0; w < T - half; ++w) {
                // The ramp starts from the value found at the window's edge, not from sOut, so a
                // neighbouring colour's window is joined without a dip. With sIn 0.3, an edge of
                // -1 and T = 20, the degree 15 away (w = 5) gets 0.5 x 1.3 - 1 = -0.35.
                at(h - T + w) = w / t * (sIn - left) + left;
                at(h + T - w) = w / t * (sIn - right) + right;
            }
        }
        // The core is written after the ramps and overwrites what earlier colours left there, so
        // the order of the list can matter.
        for (int d = -half; d <= half; ++d)
            at(h + d) = sIn;
        ++counted;
    }
    return counted;
}

QImage FilterColorEmphasisWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                               int progressEnd)
{
    if (image.isNull())
        return QImage();
    const double sIn = emphasisChange(parameters, "saturationIn");
    const double sOut = emphasisChange(parameters, "saturationOut");
    double table[360];
    // With no usable colour the input itself is returned, and the mask source is not touched.
    if (saturationTable(parameters.value(QStringLiteral("colorList")).toList(), emphasisTolerance(parameters), sIn,
                        sOut, table)
        == 0)
        return image;

    const QImage source = prepareSourceImage(image);
    // From here on sizes come from the prepared source, so the result and both mask images match
    // it.
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();
    QVariantMap band{
        {QStringLiteral("saturationTable"), bandAddress(table)},
        {QStringLiteral("saturationIn"), sIn},
        {QStringLiteral("saturationOut"), sOut},
        {QStringLiteral("saturationInAll"), parameters.value(QStringLiteral("saturationInAll")).toBool()},
    };
    // The cast is unchecked: the entry must hold the address of an EditorMaskSource stored as void
    // *. A missing entry gives null and skips the mask steps.
    auto *mask = static_cast<EditorMaskSource *>(parameters.value(QStringLiteral("_maskSourcePtr")).value<void *>());
    if (mask) {
        if (parameters.value(QStringLiteral("makeMaskSourceImage")).toBool()) {
            // The image must be created before its address goes into the band; if that fails, the
            // run ends before the kernel starts.
            mask->createSource(source.size());
            if (mask->sourceImage().isNull())
                return QImage();
            band.insert(QStringLiteral("maskSourcePtr"), bandAddress(&mask->sourceImage()));
        }
        if (parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool()) {
            mask->createBitmap(source.size());
            if (mask->bitmapImage().isNull())
                return QImage();
            band.insert(QStringLiteral("maskBitmapPtr"), bandAddress(&mask->bitmapImage()));
        }
    }
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ColorEmphasis");
    req.setImages(source, result);
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    // An aborted run may have filled only some bands, so its result is dropped. Mask images
    // created above stay with the mask source.
    if (isAborted())
        return QImage();
    return result;
}

FilterParamSpec FilterColorEmphasisWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addValue(QStringLiteral("colorList"), QMetaType::QVariantList, QVariantList())
        .addReal(QStringLiteral("tolerance"), 20, 0, 180)
        .addReal(QStringLiteral("saturationIn"), 0.3, -1, 1)
        .addReal(QStringLiteral("saturationOut"), -1, -1, 1)
        .addBool(QStringLiteral("saturationInAll"), false)
        .addBool(QStringLiteral("makeMaskSourceImage"), false)
        .addBool(QStringLiteral("makeMaskBitmapImage"), false)
        .addPointer(QStringLiteral("_maskSourcePtr"), false);
}

LV_FILTER_WORKER(FilterColorEmphasisWorker);
