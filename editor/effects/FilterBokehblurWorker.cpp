/*
 * Blurs a picture by convolving it, tile by tile, with an aperture mask in the frequency domain. A
 * run may first shrink the picture to a working copy, then derives a Layout from that size, builds
 * and transforms the mask once, optionally dilates, optionally runs the bloom pass, blurs all
 * tiles, and enlarges the result back. The mask, the transform and the lights buffer are locals
 * whose addresses go to the kernel bands, so they must outlive the band runs. The last layout is
 * shared between threads under a mutex.
 */
#include "FilterBokehblurWorker.h"

#include "EffectKernelRun.h"
#include "FilterBokehblurEngine.h"
#include "FilterScaleEngine.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kBokehLevels = 7;
constexpr int kBokehDefaultLevel = 2;
// A tile must be wider than 2 × radius or the tile step in layoutFor drops to zero. With the
// largest tile of 256, a radius of 127 still leaves a step of 256 - 254 = 2.
constexpr int kBokehRadiusLimit = 127;

// Gives the smallest power of two that holds the side plus a margin of radius at both ends, capped
// by limit. The limit must itself be a power of two, or the doubling would overshoot it. Side 20
// with radius 15 wants 50 and gets 64; side 960 is capped at 128.
int bokehTileSide(int side, int radius, int limit)
{
    const int wanted = std::min(side + 2 * radius, limit);
    int tile = 1;
    while (tile < wanted)
        tile *= 2;
    return tile;
}

} // namespace

FilterBokehblurWorker::FilterBokehblurWorker()
{
    auto *preset = new FilterWorkerPreset;
    for (int i = 1; i <= kBokehLevels; ++i)
        preset->addLevel(int(std::lround(i * 1.7)), QStringLiteral("%1").arg(i), QString());
    preset->setDefaultLevel(kBokehDefaultLevel);
    setPreset(preset);
}

// Scales the preset's value with the picture: value 5 on a shorter side of 1920 becomes 5 × 1920 /
// 960 = 10. Pictures below 960 keep the value unscaled, and the result is at least 1, the lower
// bound in parameterSpec.
ActionProperty FilterBokehblurWorker::presetActionProperty() const
{
    const QSize size = presetImageSize();
    const int m = std::min(size.width(), size.height());
    int v = preset() ? preset()->value() : 1;
    if (m >= kWorkingSide)
        v = int(qint64(v) * m / kWorkingSide);
    ActionProperty property;
    property.set(QStringLiteral("radius"), std::max(1, v));
    return property;
}

FilterParamSpec FilterBokehblurWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addReal(QStringLiteral("radius"), 15, 1, kBokehRadiusLimit)
        .addText(QStringLiteral("bokehtype"), QStringLiteral("pentagon"))
        .addInt(QStringLiteral("bloom"), 50, 0, 100)
        .addInt(QStringLiteral("bloomThreshold"), 100, 0, 100)
        .addBool(QStringLiteral("viewmask"), false)
        .addBool(QStringLiteral("usescale"), true)
        .addInt(QStringLiteral("angle"), 0, -3600, 3600)
        .addInt(QStringLiteral("dilate"), 50, 0, 100);
}

int FilterBokehblurWorker::maskType(const QString &bokehtype)
{
    // The position in this table is the type number handed to makeMask, so the order must not
    // change. A text that is not listed falls back to 1, the pentagon.
    static const char *const names[] = {"normal", "pentagon", "octagon", "circle", "star", "heart"};
    for (int i = 0; i < 6; ++i)
        if (bokehtype == QLatin1String(names[i]))
            return i;
    return 1;
}

// Keeps the aspect ratio by dividing the longer side by the same factor as the shorter one. A 4000
// × 3000 source has the factor 3.125 and becomes 1280 × 960; a shorter side of 960 or less leaves
// the size alone.
QSize FilterBokehblurWorker::workingSize(const QSize &source, bool usescale)
{
    const int shorter = std::min(source.width(), source.height());
    if (!usescale || shorter <= kWorkingSide)
        return source;
    const float factor = float(shorter) / float(kWorkingSide);
    if (source.width() <= source.height())
        return QSize(kWorkingSide, int(std::lround(float(source.height()) / factor)));
    return QSize(int(std::lround(float(source.width()) / factor)), kWorkingSide);
}

FilterBokehblurWorker::Layout FilterBokehblurWorker::layoutFor(const QSize &working, const QVariantMap &parameters)
{
    Layout l;
    l.working = working;
    const double radius = parameters.value(QStringLiteral("radius"), 15).toDouble();
    // Rounding comes before the clamp, so 14.6 becomes 15. Infinity and NaN are caught first
    // because lround has no usable result for them; they give 1.
    l.radius = std::isfinite(radius) ? int(std::clamp(std::lround(radius), 1L, long(kBokehRadiusLimit))) : 1;
    l.type = maskType(parameters.value(QStringLiteral("bokehtype")).toString());
    const int bloom = parameters.value(QStringLiteral("bloom")).toInt();
    const int bloomThreshold = parameters.value(QStringLiteral("bloomThreshold")).toInt();
    // Bloom 50 gives a factor of 2.0, and bloomThreshold 100 lowers the threshold from 255 to 127.
    // With bloom 0 both fields stay 0, which processImage takes as the sign to skip the bloom
    // pass.
    if (bloom != 0) {
        l.bloom = float(bloom * 2 / 100.0 + 1);
        l.threshold = float(255 - bloomThreshold * 128 / 100.0);
    }
    const int R = l.radius;
    // From radius 32 on, twice the radius would use up half or more of a 128 tile, leaving little
    // new picture per tile, so the larger tile is used.
    const int limit = R >= 32 ? 256 : 128;
    l.tileWidth = bokehTileSide(working.width(), R, limit);
    l.tileHeight = bokehTileSide(working.height(), R, limit);
    // Neighbouring tiles overlap by 2 × radius, so each advances by the tile side less that
    // margin. A width of 960 with radius 15 and tile 128 gives 974 / 98 + 1 = 10 columns. The
    // divisor is positive because bokehTileSide returns more than 2 × radius for every radius in
    // 1..127.
    l.xcount = (working.width() + R - 1) / (l.tileWidth - 2 * R) + 1;
    l.ycount = (working.height() + R - 1) / (l.tileHeight - 2 * R) + 1;
    const int dilate = parameters.value(QStringLiteral("dilate")).toInt();
    // Dilate 50 with radius 15 gives 22.5, cut to 22, and a kernelSize of 3.2. A small dilate can
    // be cut to 0, as 1 with radius 1 is, so processImage tests this field as well as the
    // parameter.
    l.dilation = dilate != 0 ? int(std::trunc(std::min(dilate * l.radius * 3.0 / 100, 100.0))) : 0;
    l.kernelSize = float((l.dilation + 10) / 10.0);
    return l;
}

// Returns a copy made under the lock, since processImage may be storing a new layout on another
// thread.
FilterBokehblurWorker::Layout FilterBokehblurWorker::lastLayout() const
{
    QMutexLocker lock(&mLayoutMutex);
    return mLastLayout;
}

QImage FilterBokehblurWorker::_resized(const QImage &from, const QSize &size, int progressStart, int progressEnd)
{
    FilterScaleEngine::ScaleInfo *info =
        FilterScaleEngine::calcScaleInfo(from, from.width(), from.height(), size.width(), size.height(), 1);
    // Without the tables nothing would be written: a failure, not an unset image.
    if (!info)
        return QImage();
    QImage scaled = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!scaled.isNull()) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("ScaleQt");
        req.setImages(from, scaled);
        runThreadWorkerY(&req, {{QStringLiteral("scaleInfo"), bandAddress(info)}}, false, progressStart,
                         progressEnd);
    }
    // The bands read the tables through their address, so they are freed after the run; this line
    // is also reached when the target image could not be allocated.
    FilterScaleEngine::freeScaleInfo(info);
    return scaled;
}

QImage FilterBokehblurWorker::scaleImage(const QImage &source, const QVariantMap &, int progressStart,
                                         int progressEnd)
{
    const QImage prepared = prepareSourceImage(source);
    if (prepared.isNull())
        return QImage();
    const QSize size = workingSize(prepared.size(), true);
    if (size == prepared.size())
        return prepared.copy();
    return _resized(prepared, size, progressStart, progressEnd);
}

QImage FilterBokehblurWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const int s0 = progressStart;
    const int e0 = progressEnd;
    int s = s0;
    int m = e0;
    QImage working = source;
    const bool usescale = parameters.value(QStringLiteral("usescale"), true).toBool();
    const bool reduced = workingSize(source.size(), usescale) != source.size();
    if (reduced) {
        // When the picture is reduced, each scaling step takes a tenth of the progress range. For
        // 0 to 100, shrinking covers 0 to 10, the blur steps 10 to 90 and enlarging 90 to 100.
        const int t = int((e0 - s0) * 0.1);
        working = scaleImage(source, parameters, s0, s0 + t);
        if (working.isNull())
            return QImage();
        s = s0 + t;
        m = e0 - t;
    }

    QImage output = ImageUtil::newImage(working.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return QImage();
    const Layout l = layoutFor(working.size(), parameters);
    const int W = l.tileWidth;
    const int H = l.tileHeight;
    const size_t planeSize = size_t(W) * size_t(H);
    // One transform object serves both tile directions, so its stage count comes from the longer
    // side: 7 for a 128 × 128 tile.
    FilterBokehblurEngine::FFT fft(std::max(FilterBokehblurEngine::FFT::log2(W), FilterBokehblurEngine::FFT::log2(H)));
    std::vector<float> mask(2 * planeSize);
    const float angle = float(parameters.value(QStringLiteral("angle")).toInt());
    const float sum = FilterBokehblurEngine::makeMask(l.type, mask.data(), angle, l.radius, W, H);

    {
        QMutexLocker lock(&mLayoutMutex);
        // Stored before the viewmask return, so a run that just shows the mask updates lastLayout
        // too.
        mLastLayout = l;
    }
    // The mask view has the size of one tile, not of the picture, and shows the values before they
    // are divided by their sum.
    if (parameters.value(QStringLiteral("viewmask")).toBool()) {
        QImage view = ImageUtil::newImage(QSize(W, H), QImage::Format_ARGB32_Premultiplied);
        if (view.isNull())
            return QImage();
        for (int y = 0; y < H; ++y) {
            auto *line = reinterpret_cast<QRgb *>(view.scanLine(y));
            for (int x = 0; x < W; ++x) {
                const int grey = std::min(int(std::trunc(mask[size_t(y) * size_t(W) + size_t(x)] * 255.0f)), 255);
                line[x] = qRgb(grey, grey, grey);
            }
        }
        return view;
    }
    if (isAborted())
        return source.copy();
    // The negated comparison also rejects a NaN sum. The FFT plan is made here, before the tile
    // threads start, so that they find it ready.
    if (!(sum > 0) || !fft.prepare(W, H))
        return QImage();
    // Dividing by the sum makes the real plane add up to 1, so a flat area keeps its brightness
    // through the convolution. The imaginary plane is all zero and needs no scaling.
    for (size_t i = 0; i < planeSize; ++i)
        mask[i] /= sum;
    fft.transform2D(mask.data(), mask.data() + planeSize, W, H, true);

    QImage blurSource = working;
    const int dilate = parameters.value(QStringLiteral("dilate")).toInt();
    if (dilate != 0 && l.dilation != 0 && !isAborted()) {
        const int e = s + int((m - s) * 0.1);
        EffectKernelRun::rows(*this, QStringLiteral("DilateFloat"), working, output,
                              {{QStringLiteral("kernelSize"), l.kernelSize}}, s, e);
        s = e;
        // The dilated picture is copied out because output is the target of the next passes, which
        // would otherwise overwrite their own source.
        blurSource = output.copy();
        if (blurSource.isNull())
            return QImage();
    }

    const size_t pixels = size_t(working.width()) * size_t(working.height());
    std::unique_ptr<uint32_t[]> lights;
    // This points at the pixels before dilation, while blurSource may hold the dilated ones. The
    // working image must stay alive and unchanged until both kernel passes are done.
    const QVariant original = bandAddress(working.constBits());
    if (l.bloom != 0 && !isAborted()) {
        // The buffer starts at zero, one value per pixel. The nothrow form turns a failed
        // allocation into a null image instead of an exception.
        lights.reset(new (std::nothrow) uint32_t[pixels]());
        if (!lights)
            return QImage();
        const int e = s + int((m - s) * 0.3);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BokehBlur");
        req.setImages(blurSource, output);
        runThreadWorkerY(&req,
                         {{QStringLiteral("mode"), 1},
                          {QStringLiteral("radius"), l.radius},
                          {QStringLiteral("orgImage"), original},
                          {QStringLiteral("bloom"), l.bloom},
                          {QStringLiteral("bloomThreshold"), l.threshold},
                          {QStringLiteral("lights"), bandAddress(lights.get())}},
                         true, s, e);
        s = e;
    }

    if (!isAborted()) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BokehBlur");
        req.setImages(blurSource, output);
        // The transform is handed on as the framework's interface, which the kernel reads.
        const FilterFourier::SplitTransform *transform = &fft;
        // The work is split by tile number rather than by rows: 1280 × 960 with radius 15 gives 14
        // × 10 = 140 tiles. With bloom off, the lights address is null.
        runThreadWorkerN(&req,
                         {{QStringLiteral("mode"), 0},
                          {QStringLiteral("radius"), l.radius},
                          {QStringLiteral("orgImage"), original},
                          {QStringLiteral("bloom"), l.bloom},
                          {QStringLiteral("bloomThreshold"), l.threshold},
                          {QStringLiteral("lights"), bandAddress(lights.get())},
                          {QStringLiteral("xcount"), l.xcount},
                          {QStringLiteral("ycount"), l.ycount},
                          {QStringLiteral("tileWidth"), W},
                          {QStringLiteral("tileHeight"), H},
                          {QStringLiteral("fft"), bandAddress(transform)},
                          {QStringLiteral("mask"), bandAddress(mask.data())}},
                         l.xcount * l.ycount, s, m);
    }
    // Assigning a new vector gives the memory back, which clear() would not guarantee, before the
    // enlarged picture is allocated.
    mask = std::vector<float>();
    lights.reset();

    if (reduced && !isAborted() && output.size() != source.size())
        return _resized(output, source.size(), m, e0);
    return output;
}

LV_FILTER_WORKER(FilterBokehblurWorker);
