/*
 * Applies film looks to a photo: tone curves, light leaks, overlays, dirt, textures and lens
 * effects, picked by the "mode" parameter in processImage. Film and duotone build look-up tables
 * and run them over the photo in threads; light leaks are painted in row bands; overlays and dirt
 * share _blendOverlay; textures and lens effects are handed to other workers. Curve, overlay and
 * texture files pass through CoResource::contentFile with the resource root first. The last
 * picture read and the lens flare worker outlive a call, each behind its own mutex.
 */
#include "FilterFilmWorker.h"

#include "CoResource.h"
#include "EditorPixelBrushRows.h"
#include "Curve.h"
#include "FilterLensFlareWorker.h"
#include "FilterScaleWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "Histogram.h"
#include "IMGImage.h"
#include "ImageUtil.h"
#include "Lut.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const QString kFilmMode = QStringLiteral("mode");
const QString kFilmPath = QStringLiteral("path");
const QString kFilmStrength = QStringLiteral("strength");
const QString kFilmHistogram = QStringLiteral("histogram");
const QString kFilmHistogramOriginal = QStringLiteral("histogramOriginal");
// This value stands in place of a file path and is no file; prepareLut answers it with a computed
// look.
const QString kFilmCinema = QStringLiteral("@Cinema");
// Curves and pictures are read only below this folder: a path from a recipe, preset or
// project must not open an arbitrary file.
const QString kFilmResourceRoot = QStringLiteral(":/res");

// A histogram only from a void pointer: a number or a text under the key (a map
// read from a file) never becomes an address.
Histogram *filmHistogramOf(const QVariantMap &parameters, const QString &key)
{
    const QVariant value = parameters.value(key);
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<Histogram *>(value.value<void *>());
}

// The picture's flips and turns; the identity when absent or not a transform.
QTransform filmTransformOf(const QVariantMap &parameters)
{
    const QVariant value = parameters.value(QStringLiteral("transform"));
    return value.userType() == QMetaType::QTransform ? value.value<QTransform>() : QTransform();
}

// "opacity" in percent, limited to 0 … 100 (not-a-number reads 0).
int filmOpacityOf(const QVariantMap &parameters)
{
    // The test for > 0 is false for not-a-number, so that reads 0 as well. Fractions are cut off:
    // 49.9 gives 49, and 250 gives 100.
    const double opacity = parameters.value(QStringLiteral("opacity")).toDouble();
    return opacity > 0 ? int(std::min(opacity, 100.0)) : 0;
}

// A composition mode the painter has; anything else (an enumeration from a file) is SourceOver.
QPainter::CompositionMode filmCompositionModeOf(const QVariantMap &parameters)
{
    bool ok = false;
    const int mode = parameters.value(QStringLiteral("compositionMode")).toInt(&ok);
    if (!ok || mode < QPainter::CompositionMode_SourceOver || mode > QPainter::RasterOp_NotDestination)
        return QPainter::CompositionMode_SourceOver;
    return QPainter::CompositionMode(mode);
}

// The overlay with a copy of itself moved |shift| rows down and pixels right
// (shift > 0) or up and left (shift < 0): one flat byte copy, row ends running on
// into the next row, the uncovered start opaque black. With subtract the overlay
// becomes the clamped difference A - B with A's alpha, A being the overlay when
// (shift > 0) equals leftShadow, else the moved copy; without, the moved copy.
void filmShiftOverlay(QImage &overlay, int shift, bool subtract, bool leftShadow)
{
    const int s = std::abs(shift);
    QImage moved(overlay.size(), overlay.format());
    if (moved.isNull())
        return;
    // Filled first, so the part the copy below does not reach is black with full alpha and not
    // leftover memory.
    moved.fill(0xff000000u);
    const qsizetype bytes = overlay.sizeInBytes();
    // For a shift of 1 on an overlay 100 pixels wide, with 400 bytes a row, t is 404: one row and
    // one pixel. If t reaches past the buffer nothing is copied and the moved picture stays black.
    const qsizetype t = qsizetype(s) * (overlay.bytesPerLine() + 4 * qsizetype(s));
    if (t < bytes) {
        if (shift > 0)
            std::memcpy(moved.bits() + t, overlay.constBits(), size_t(bytes - t));
        else
            std::memcpy(moved.bits(), overlay.constBits() + t, size_t(bytes - t));
    }
    if (!subtract) {
        overlay = moved;
        return;
    }
    // Example: shift 1 with leftShadow true puts the overlay first, and shift -1 with leftShadow
    // true puts the moved copy first. The order matters because negative differences are dropped,
    // so each order keeps the opposite side of an edge.
    const bool overlayFirst = (shift > 0) == leftShadow;
    auto *o = reinterpret_cast<quint32 *>(overlay.bits());
    const auto *m = reinterpret_cast<const quint32 *>(moved.constBits());
    const qsizetype count = bytes / 4;
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 a = overlayFirst ? o[i] : m[i];
        const quint32 b = overlayFirst ? m[i] : o[i];
        quint32 out = a & 0xff000000u;
        for (int bit = 0; bit < 24; bit += 8) {
            // Each channel is subtracted alone and cut at zero, so no borrow runs into its
            // neighbour: 200 - 150 gives 50, and 150 - 200 gives 0.
            const int d = int((a >> bit) & 0xff) - int((b >> bit) & 0xff);
            if (d > 0)
                out |= quint32(d) << bit;
        }
        o[i] = out;
    }
}

} // namespace

FilterFilmWorker::FilterFilmWorker() = default;

FilterFilmWorker::~FilterFilmWorker()
{
    // The worker is made on the first lens flare call and owned here; deleting null does nothing
    // if there was none.
    delete mLensflareWorker;
}

QImage FilterFilmWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    // Mode names are compared exactly, including case. An unknown or missing mode hands the photo
    // back unchanged.
    const QString mode = parameters.value(kFilmMode).toString();
    if (mode == QLatin1String("Film"))
        return processFilm(image, parameters, false, progressStart, progressEnd);
    if (mode == QLatin1String("Duotone"))
        return processFilm(image, parameters, true, progressStart, progressEnd);
    if (mode == QLatin1String("LightLeak"))
        return processLightLeak(image, parameters, progressStart, progressEnd);
    if (mode == QLatin1String("Overlay"))
        return processOverlay(image, parameters, progressStart, progressEnd);
    if (mode == QLatin1String("Texture"))
        return processTexture(image, parameters, progressStart, progressEnd);
    if (mode == QLatin1String("Dirt"))
        return processDirt(image, parameters, progressStart, progressEnd);
    if (mode == QLatin1String("Lensflare") || mode == QLatin1String("Lights") || mode == QLatin1String("Bokeh")
        || mode == QLatin1String("LightsEtc"))
        return processLensflare(image, parameters, progressStart, progressEnd);
    return image;
}

void FilterFilmWorker::reset(const QVariant &value)
{
    // The same mutex guards the worker's creation in processLensflare, so the pointer is never
    // read half way through it. Before the first lens flare call there is nothing to reset.
    QMutexLocker lock(&mLensflareMutex);
    if (mLensflareWorker)
        mLensflareWorker->reset(value);
}

// Reads a picture without the cache. A refused path and a file that cannot be read both give a
// null image, so callers have a single failure to test for.
QImage FilterFilmWorker::readPicture(const QString &path)
{
    const QString file = CoResource::contentFile(path, kFilmResourceRoot);
    if (file.isEmpty())
        return QImage();
    IMG::Image picture;
    picture.readFile(file, kMaxPicturePixels, 0);
    if (picture.isNull())
        return QImage();
    return picture.qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Remembers the last picture, keyed by file, time and size, so repeated runs with the same overlay
// skip the decoding while an edited file is read again. A null result is remembered too, and a
// broken file is not decoded anew until it changes.
QImage FilterFilmWorker::_picture(const QString &path)
{
    const QString file = CoResource::contentFile(path, kFilmResourceRoot);
    if (file.isEmpty())
        return QImage();
    const QFileInfo info(file);
    const QDateTime time = info.lastModified();
    const qint64 size = info.size();
    {
        QMutexLocker lock(&mPictureMutex);
        if (file == mPictureFile && time == mPictureTime && size == mPictureSize)
            return mPicture;
    }
    // Decoded with the mutex released, so other threads are not held up by a slow read. Two
    // threads that miss at the same time both decode, and the later one's result stays in the
    // cache.
    const QImage picture = readPicture(path);
    QMutexLocker lock(&mPictureMutex);
    mPictureFile = file;
    mPictureTime = time;
    mPictureSize = size;
    mPicture = picture;
    return picture;
}

// Paints a picture over the photo with a painter composition mode. An image given directly under
// "image" wins over the path; when neither yields a picture, a copy of the prepared photo comes
// back.
QImage FilterFilmWorker::processLightLeak(const QImage &image, const QVariantMap &parameters, int progressStart, int)
{
    const QImage source = prepareSourceImage(image);
    const QString path = parameters.value(kFilmPath).toString();
    const QVariant given = parameters.value(QStringLiteral("image"));
    QImage leak = given.userType() == QMetaType::QImage ? given.value<QImage>() : QImage();
    if (leak.isNull())
        leak = path.isEmpty() ? QImage() : _picture(path);
    if (leak.isNull() || source.isNull())
        return source.copy();
    const QTransform transform = filmTransformOf(parameters);
    // The turned picture replaces only this local image; the cached one keeps its orientation for
    // the next call.
    if (!transform.isIdentity())
        leak = leak.transformed(transform, Qt::FastTransformation);
    if (leak.format() != QImage::Format_ARGB32_Premultiplied)
        leak = leak.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (leak.isNull())
        return source.copy();

    const int w = source.width();
    const int h = source.height();
    QImage destination(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return QImage();
    const QPainter::CompositionMode mode = filmCompositionModeOf(parameters);
    const double opacity = filmOpacityOf(parameters) / 100.0;
    // A missing scale means 100. Other values are held to 100 … 200, so the leak can be enlarged
    // but never shrunk, and a text that is no number ends at 100.
    const int scale = parameters.contains(QStringLiteral("scale"))
                          ? qBound(100, parameters.value(QStringLiteral("scale")).toInt(), 200)
                          : 100;
    QTransform zoom;
    if (scale != 100) {
        // The last translate acts first on a point, so the picture is scaled about the photo's
        // centre. With a width of 1000 and a scale of 150, the left edge moves from 0 to -250 and
        // the centre stays at 500.
        zoom.translate(w / 2.0, h / 2.0);
        zoom.scale(scale / 100.0, scale / 100.0);
        zoom.translate(-w / 2.0, -h / 2.0);
    }
    // By default the leak is stretched to the photo's frame. With "fill" it keeps its proportions
    // and covers the frame: a 400 x 200 leak on a 300 x 300 photo becomes 600 x 300 and starts at
    // x = -150.
    QRect target(0, 0, w, h);
    if (parameters.value(QStringLiteral("type")).toString() == QLatin1String("fill")) {
        const QSize covering = leak.size().scaled(w, h, Qt::KeepAspectRatioByExpanding);
        target = QRect((w - covering.width()) / 2, (h - covering.height()) / 2, covering.width(), covering.height());
    }

    // The photo, then the leak over it, in row bands on the filter threads.
    const int bpl = destination.bytesPerLine();
    // Taken once before the bands start; they all write through this pointer, each to its own
    // rows.
    uchar *bits = destination.bits();
    const uchar *from = source.constBits();
    const auto rows = [&](int first, int last) {
        // The photo's rows must be in place before the leak is drawn, because the composition mode
        // combines the leak with what already lies there.
        std::memcpy(bits + qsizetype(first) * bpl, from + qsizetype(first) * source.bytesPerLine(),
                    size_t(qsizetype(last - first) * bpl));
        // Wraps the band's rows of the destination without copying them, so the painter writes
        // straight into the result. Each band has its own image and painter, as a painter cannot
        // be shared between threads.
        QImage band(bits + qsizetype(first) * bpl, w, last - first, bpl, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&band);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(mode);
        painter.setOpacity(opacity);
        // Row 0 of the band is row "first" of the photo, so the zoomed picture is moved up by that
        // much. In a band starting at 200, photo row 250 is drawn on band row 50, and the bands
        // join without a step.
        painter.setWorldTransform(zoom * QTransform::fromTranslate(0, -first));
        painter.drawImage(target, leak);
    };
    PixelBrushRows::run(controller(), h, progressStart, progressStart, rows);
    return destination;
}

QImage FilterFilmWorker::processOverlay(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    // Left null, so that _blendOverlay allocates the result itself.
    QImage result;
    if (!_blendOverlay(source, result, parameters, progressStart, progressEnd))
        return source;
    return result;
}

// Fits the overlay at "path" to the photo and blends it into destination. The destination is
// either null, and then made here, or of the source's size; it may be the source itself, as in the
// second pass of processDirt. Each return of false comes before the blend starts, so callers can
// fall back on the picture they passed in.
bool FilterFilmWorker::_blendOverlay(const QImage &source, QImage &destination, const QVariantMap &parameters,
                                     int progressStart, int progressEnd)
{
    QImage overlay = _picture(parameters.value(kFilmPath).toString());
    if (overlay.isNull() || source.isNull())
        return false;
    const QTransform transform = filmTransformOf(parameters);
    if (!transform.isIdentity())
        overlay = overlay.transformed(transform, Qt::FastTransformation);
    if (overlay.isNull())
        return false;

    // Cut about the centre to the photo's shape unless stretched.
    if (!parameters.value(QStringLiteral("stretch")).toBool()) {
        // Compares the two width to height ratios and trims the overlay's longer side. A 400 x 200
        // overlay on a square photo has u = 2 and v = 1, so mx = 200 * 1 * 0.5 = 100 and the
        // middle 200 x 200 remains. A 200 x 400 overlay loses 100 rows at the top and bottom in
        // the same way.
        const double u = double(overlay.width()) / overlay.height();
        const double v = double(source.width()) / source.height();
        int mx = 0;
        int my = 0;
        if (u > v)
            mx = int(overlay.height() * (u - v) * 0.5);
        else if (u < v)
            my = int(overlay.width() * (1 / u - 1 / v) * 0.5);
        if (mx > 0 || my > 0) {
            const QRect inner = overlay.rect().adjusted(mx, my, -mx, -my);
            // A very narrow overlay can be trimmed to nothing, which counts as having no overlay.
            if (inner.isEmpty())
                return false;
            overlay = overlay.copy(inner);
        }
    }

    const int shift = parameters.value(QStringLiteral("shift")).toInt();
    // Widened to 64 bits first, because the smallest int has no positive counterpart in 32 bits.
    const qint64 s = std::abs(qint64(shift));
    // A shift close to the overlay's size is ignored: at 100 pixels, 97 is the largest that still
    // passes. This runs before the scaling, so the shift counts in the overlay's own pixels and
    // not in the photo's.
    if (shift != 0 && s + 2 < overlay.width() && s + 2 < overlay.height())
        filmShiftOverlay(overlay, shift, parameters.value(QStringLiteral("subtract")).toBool(),
                         parameters.value(QStringLiteral("leftshadow")).toBool());
    // Comes after the shift, so an embossed difference is inverted as a whole and places without
    // an edge turn from black to white.
    if (parameters.value(QStringLiteral("invert")).toBool())
        overlay.invertPixels(QImage::InvertRgb);
    if (overlay.format() != QImage::Format_ARGB32_Premultiplied)
        overlay = overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // The first half of the progress range belongs to the scaling and the second to the blend.
    const int mid = int(progressStart + 0.5 * (progressEnd - progressStart));
    if (overlay.size() != source.size()) {
        // Enlarging by area averaging repeats pixels in blocks, and costs more than a
        // bilinear enlargement; reducing keeps the averaging, which loses no thin line.
        QVariantMap scale{{QStringLiteral("size"), source.size()}};
        if (overlay.width() <= source.width() && overlay.height() <= source.height())
            scale.insert(QStringLiteral("interpolation"), QStringLiteral("bilinear"));
        FilterScaleWorker scaler;
        // Lends this worker's controller to the scaler and takes it back once the scaling is done.
        scaler.setController(controller());
        overlay = scaler.processImage(overlay, scale, progressStart, mid);
        scaler.setController(nullptr);
        // The blend is given the overlay's address without a size, so an overlay of any other size
        // than the photo's must not get past this point.
        if (overlay.size() != source.size() || isAborted())
            return false;
    }

    // A new destination is written whole by the blend, so the photo is not copied first.
    if (destination.isNull())
        destination = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    // Also catches a failed allocation, which leaves a destination of size zero.
    if (destination.size() != source.size())
        return false;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlendImage");
    req.setImages(source, destination);
    // The request carries the bare address of the local overlay's pixels, so the run has to end
    // before this method returns.
    runThreadWorkerY(&req,
                     {{QStringLiteral("blend"), parameters.value(QStringLiteral("blend")).toString()},
                      {QStringLiteral("alpha"), filmOpacityOf(parameters)},
                      {QStringLiteral("reverseorder"), parameters.value(QStringLiteral("reverseorder")).toBool()},
                      {QStringLiteral("image"), bandAddress(overlay.constBits())}},
                     true, mid, progressEnd);
    return true;
}

// Without "shadow" this is a plain overlay. With it the same picture is blended twice, first as an
// edge and then as itself, and the progress range is split evenly between the two passes.
QImage FilterFilmWorker::processDirt(const QImage &image, const QVariantMap &parameters, int progressStart,
                                     int progressEnd)
{
    if (!parameters.value(QStringLiteral("shadow")).toBool())
        return processOverlay(image, parameters, progressStart, progressEnd);
    const int mid = int(progressStart + 0.5 * (progressEnd - progressStart));
    const int opacity = filmOpacityOf(parameters);
    const bool invert = parameters.value(QStringLiteral("invert")).toBool();
    const QString light = parameters.value(QStringLiteral("blendlight")).toString();
    const QString dark = parameters.value(QStringLiteral("blenddark")).toString();

    // A one-pixel embossed edge of the dirt at half strength, then the dirt itself.
    QVariantMap shadow = parameters;
    // The edge takes the opposite of the dirt in both inversion and blend mode. For dirt that is
    // not inverted, the edge is inverted, blended with "blenddark" and shifted by -1, and the dirt
    // follows with "blendlight".
    shadow.insert(QStringLiteral("invert"), !invert);
    // Whole-number division: 75 gives 37, and 1 gives 0.
    shadow.insert(QStringLiteral("opacity"), opacity / 2);
    shadow.insert(QStringLiteral("blend"), invert ? light : dark);
    shadow.insert(QStringLiteral("shift"), invert ? 1 : -1);
    shadow.insert(QStringLiteral("subtract"), true);
    // With the shift set above, this makes the moved copy the first operand of the difference in
    // both cases: shift -1 goes with true, and shift 1 with false.
    shadow.insert(QStringLiteral("leftshadow"), !invert);
    QVariantMap dirt = parameters;
    dirt.insert(QStringLiteral("invert"), invert);
    dirt.insert(QStringLiteral("opacity"), opacity);
    dirt.insert(QStringLiteral("blend"), invert ? dark : light);
    // A shift of 0 skips filmShiftOverlay altogether, and it replaces any shift the caller's
    // parameters may hold.
    dirt.insert(QStringLiteral("shift"), 0);
    dirt.insert(QStringLiteral("subtract"), false);

    // The dirt pass blends onto the shadow pass's own result in place.
    const QImage source = prepareSourceImage(image);
    QImage result;
    if (!_blendOverlay(source, result, shadow, progressStart, mid))
        return source;
    _blendOverlay(result, result, dirt, mid, progressEnd);
    return result;
}

QImage FilterFilmWorker::processTexture(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    // A texture named outside the resource root acts as a missing one.
    const QString path = parameters.value(kFilmPath).toString();
    // Only a path that is given and refused stops here; an empty one goes on to the texture worker
    // with the other parameters.
    if (!path.isEmpty() && CoResource::contentFile(path, kFilmResourceRoot).isEmpty())
        return image;
    // Created by name for this one call and deleted on return. If the registry knows no such
    // worker, the photo comes back unchanged.
    std::unique_ptr<FilterWorker> texture(FilterWorkerRegistry::create(QStringLiteral("FilterTextureWorker")));
    if (!texture)
        return image;
    texture->setController(controller());
    QImage result = texture->processImage(image, parameters, progressStart, progressEnd);
    texture->setController(nullptr);
    return result;
}

QImage FilterFilmWorker::processLensflare(const QImage &image, const QVariantMap &parameters, int progressStart,
                                          int progressEnd)
{
    // The mutex covers only the creation and the pointer, not the long processing, so a reset from
    // another thread need not wait for the picture to be finished. The worker is kept for later
    // calls, which lets reset reach it between runs.
    FilterLensFlareWorker *worker;
    {
        QMutexLocker lock(&mLensflareMutex);
        if (!mLensflareWorker)
            mLensflareWorker = new FilterLensFlareWorker;
        worker = mLensflareWorker;
    }
    worker->setController(controller());
    return worker->processImage(image, parameters, progressStart, progressEnd);
}

FilterParamSpec FilterFilmWorker::parameterSpec() const
{
    // These are the two parameters that carry addresses; filmHistogramOf turns them back into
    // histograms and accepts nothing but a void pointer.
    return FilterParamSpec().addPointer(kFilmHistogram, false).addPointer(kFilmHistogramOriginal, false);
}

// Clears the histogram before counting, so it describes just this picture. The request's second
// image stays null because the pass produces no pixels.
void FilterFilmWorker::_runHistogram(const QImage &image, void *histogram, int progressStart, int progressEnd)
{
    static_cast<Histogram *>(histogram)->reset();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Histogram");
    QImage none;
    req.setImages(image, none);
    runThreadWorkerY(&req, {{kFilmHistogram, bandAddress(histogram)}}, true, progressStart, progressEnd);
}

// Measures the photo before the look and the result after it, each only if the caller passed a
// histogram for it. The histograms belong to the caller and are only filled here.
QImage FilterFilmWorker::processFilm(const QImage &image, const QVariantMap &parameters, bool grayscale,
                                     int progressStart, int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    Histogram *result = filmHistogramOf(parameters, kFilmHistogram);
    Histogram *original = filmHistogramOf(parameters, kFilmHistogramOriginal);

    // With a result histogram the look-up pass takes the middle 80 % of the range.
    int lutStart = progressStart;
    int lutEnd = progressEnd;
    if (result) {
        // For a range of 0 to 100 the look-up pass runs from 10 to 90, leaving the first tenth to
        // the original histogram and the last to the result.
        lutStart = int(progressStart + 0.1 * (progressEnd - progressStart));
        lutEnd = int(progressStart + 0.9 * (progressEnd - progressStart));
    }
    if (original)
        _runHistogram(source, original, progressStart, lutStart);

    Lut lutRgb;
    Lut lutHsl;
    // Without a look the photo itself is the result, so its histogram is still taken and the
    // caller's result histogram matches the picture it gets.
    if (!prepareLut(parameters, lutRgb, lutHsl)) {
        if (result)
            _runHistogram(source, result, lutStart, progressEnd);
        return source;
    }

    // Written whole by the look-up pass: a recycled buffer saves the first-touch faults.
    QImage destination = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lut");
    req.setImages(source, destination);
    // Both tables are locals passed by address, so they have to outlive the threaded pass.
    runThreadWorkerY(&req,
                     {{QStringLiteral("grayscale"), grayscale},
                      {QStringLiteral("lutRgb"), bandAddress(&lutRgb)},
                      {QStringLiteral("lutHsl"), bandAddress(&lutHsl)}},
                     true, lutStart, lutEnd);
    // Measured on the finished picture, which is why it must come after the look-up pass.
    if (result)
        _runHistogram(destination, result, lutEnd, progressEnd);
    return destination;
}

// Fills the tables for processFilm and returns false only for an empty path, which means no look
// at all. A curve file sets lutRgb alone, while the cinema look sets both tables.
bool FilterFilmWorker::prepareLut(const QVariantMap &parameters, Lut &lutRgb, Lut &lutHsl)
{
    const QString path = parameters.value(kFilmPath).toString();
    float strength = parameters.value(kFilmStrength).toFloat();
    // Limits the strength to 0.5 … 1.5. A missing value reads 0 and ends at 0.5, and the negated
    // comparison sends not-a-number there too.
    if (strength > 1.5f)
        strength = 1.5f;
    else if (!(strength > 0.5f))
        strength = 0.5f;
    if (path.isEmpty())
        return false;

    if (path != kFilmCinema) {
        // An unreadable file, or one outside the resource root, leaves the identity curve.
        Curve curve;
        const QString file = CoResource::contentFile(path, kFilmResourceRoot);
        if (!file.isEmpty())
            curve.fromAcvFile(file);
        lutRgb = curve.toLut(strength);
        return true;
    }

    // The cinema look: contrast on red and green, blue untouched, saturation cut.
    unsigned char contrast[256];
    // Both amounts grow with the strength: at 1.0 they are 30 and -80, at 0.5 they are 15 and -40,
    // and at 1.5 they reach 45 and -120.
    Lut::makeLight(0, long(30 * strength), contrast);
    lutRgb = Lut(contrast, contrast, nullptr);
    lutHsl.setShiftHsl(0, int(-80 * strength), 0, 0, 0);
    return true;
}

LV_FILTER_WORKER(FilterFilmWorker);
