/*
 * Draws a lens flare over a photo from a description file, keeping the parsed description, source
 * images and recoloured images between renders. processImage compares path, size, seed and tint
 * with the last render and clears the caches that no longer hold, then drawLensFlare walks the
 * description's objects. Each object gets its source image from loadImage and becomes a number of
 * instances, queued in a LensflareDrawPlan. _composite lays the queue onto the result in row
 * bands, and its first run also brings in the photo, so it has to run before the result is read.
 * The loader that draws resource images is one per process and is reached under a read-write lock.
 */
#include "FilterLensFlareWorker.h"

#include "ColorUtil.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "IMGImage.h"
#include "EditorPixelBrushRows.h"
#include "ImageUtil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QRegion>
#include <QReadWriteLock>
#include <QTransform>

#include <atomic>
#include <cstring>

namespace {

// Guards lensflareLoader(): take it for writing to replace the loader and for reading to copy it.
QReadWriteLock &lensflareLoaderLock()
{
    static QReadWriteLock lock;
    return lock;
}

// Hands out a reference to the shared loader itself, so it may be touched only while
// lensflareLoaderLock() is held.
LensflareEngine::ResourceImageLoader &lensflareLoader()
{
    static LensflareEngine::ResourceImageLoader loader;
    return loader;
}

// Numbers of image sources, shared by every worker of the process; never reused,
// so that a recoloured image of one source never answers for another.
std::atomic<int> gLensflareNextResourceId{1};

// The part of the photo an instance drawn with transform covers, a pixel wider
// on each side for the smoothed edges; empty when it misses the photo.
QRect lensflareCoveredRect(const QTransform &transform, const QSize &imageSize, const QSize &photoSize)
{
    // mapRect gives the upright bounding box, so a 100 x 50 image turned by 90 degrees yields a
    // box 50 wide and 100 high.
    const QRectF mapped = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(imageSize)));
    // A collapsed transform gives an empty box and a broken one gives infinities or NaN, which
    // could not be turned into integer pixels below.
    if (!mapped.isValid() || !std::isfinite(mapped.width()) || !std::isfinite(mapped.height()))
        return QRect();
    const QRectF photo(QPointF(0, 0), QSizeF(photoSize));
    // The box is widened before it is cut to the photo, and toAlignedRect rounds outwards: a span
    // from 10.4 to 20.2 becomes 9.4 to 21.2 and then the pixels 9 to 21.
    return mapped.adjusted(-1, -1, 1, 1).intersected(photo).toAlignedRect().intersected(QRect(QPoint(0, 0), photoSize));
}

// (Qt's high-quality antialiasing flag is deprecated and no different on images.)
const QPainter::RenderHints kLensflareHints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

// Images kept for one composite pass before it is run (soft-clip layers are new
// images; recoloured ones are shared with the cache).
constexpr qint64 kLensflarePlanBytes = qint64(64) * 1024 * 1024;

} // namespace

// One instance to lay onto the photo: its image drawn at offset through transform
// (element-image pixels to photo pixels), with the element's opacity, composition
// mode and hard clip; covered is the part of the photo it can change.
struct LensflareDrawOp {
    QImage image;
    QTransform transform;
    // In the image's own pixels and applied before the transform, so an offset of 10 under a scale
    // of 2 moves the instance by 20 photo pixels.
    QPointF offset;
    double opacity = 1.0;
    QPainter::CompositionMode mode = QPainter::CompositionMode_Plus;
    bool clipped = false;
    // In photo coordinates; read only when clipped is set.
    QRegion clip;
    // _composite skips the op in bands this misses, so a rectangle that is too small would cut
    // pieces off the instance.
    QRect covered;
};

// The instances waiting to be laid down, in drawing order, with the size of their images. The
// order has to be kept because the composition modes of overlapping instances need not commute.
struct LensflareDrawPlan {
    QVector<LensflareDrawOp> ops;
    qint64 bytes = 0;
    void add(const LensflareDrawOp &op)
    {
        ops.append(op);
        // An image shared by several ops is counted once for each, so the sum can exceed the
        // memory really held; the only effect is an earlier flush.
        bytes += op.image.sizeInBytes();
    }
};

namespace LensflareEngine {

const QString &resourceRoot()
{
    static const QString root = QStringLiteral(":/res");
    return root;
}

// Lists the places to look for an element's file, best first: the name as given, then the same
// name under rootPath. Unresolved names are left out and a repeated path is listed once, so the
// list may be empty.
QStringList elementFileCandidates(const QString &file, const QString &rootPath)
{
    QStringList out;
    const QString given = CoResource::contentFile(file, resourceRoot());
    if (!given.isEmpty())
        out << given;
    if (!rootPath.isEmpty()) {
        const QString beside = CoResource::contentFile(rootPath + QLatin1Char('/') + file, resourceRoot());
        if (!beside.isEmpty() && beside != given)
            out << beside;
    }
    return out;
}

// Takes effect for loads that start afterwards; one already running works on its own copy of the
// loader. An empty function leaves loadResourceImage returning null images.
void setResourceImageLoader(const ResourceImageLoader &loader)
{
    QWriteLocker lock(&lensflareLoaderLock());
    lensflareLoader() = loader;
}

QImage loadResourceImage(const QVariantMap &resourceParams, const QSize &photoSize)
{
    // The loader is copied under the lock and called after its release, so a slow drawing does not
    // hold up setResourceImageLoader and other threads can draw meanwhile.
    ResourceImageLoader loader;
    {
        QReadLocker lock(&lensflareLoaderLock());
        loader = lensflareLoader();
    }
    return loader ? loader(resourceParams, photoSize) : QImage();
}

} // namespace LensflareEngine

using namespace LensflareEngine;

FilterLensFlareWorker::FilterLensFlareWorker() = default;

FilterLensFlareWorker::~FilterLensFlareWorker() = default;

QImage FilterLensFlareWorker::processImage(const QImage &image, const QVariantMap &params, int progressStart,
                                           int progressEnd)
{
    // Lives until the method returns, so it spans each use of the member caches below, including
    // those in drawLensFlare.
    const FilterCacheGuard::Render render(mCaches);

    const unsigned int seed = params.value(QStringLiteral("seed")).toUInt();
    const QString path = params.value(QStringLiteral("path")).toString();
    const bool tint = params.value(QStringLiteral("tint")).toBool();
    const unsigned int tintColor = params.value(QStringLiteral("tintcolor")).toUInt();
    // Without a flare the photo comes back as a deep copy, and the caches of the previous flare
    // stay as they are.
    if (path.isEmpty())
        return image.copy();

    const QString file = CoResource::contentFile(path, resourceRoot());
    // Passed on as rootPath, so that pictures lying next to the description are found. If the path
    // does not resolve, the description is empty, has no objects, and the photo comes out without
    // a flare.
    const QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();

    bool reload = false;
    // The description is read again only for a new path. _dropRenderState relies on this: it
    // empties mLenPath, which no path reaching this line can equal.
    if (path != mLenPath) {
        mDescription = file.isEmpty() ? QVariantMap() : readLenFile(file);
        reload = true;
    }
    // Resource images are drawn for a given photo size, which is not among the parameters
    // loadImage compares, so a change of size has to clear them here.
    if (image.size() != mLastImageSize || seed != mLastSeed)
        reload = true;
    // A new tint leaves the source images valid; only the recolouring has to be done again.
    if (tint != mLastTint || tintColor != mLastTintColor) {
        mColouredImages.clear();
        mLastTint = tint;
        mLastTintColor = tintColor;
    }
    if (reload) {
        mLenPath = path;
        mLastImageSize = image.size();
        // Forgetting the numbers makes getResourceID hand out new ones, so keys built from the old
        // numbers can no longer match.
        mResourceIds.clear();
        mSourceImages.clear();
        mSourceParams.clear();
        mColouredImages.clear();
        mLastSeed = seed;
        mLastTint = tint;
        mLastTintColor = tintColor;
    }
    return drawLensFlare(image, folder, mDescription, params, progressStart, progressEnd);
}

// Clears nothing itself: the request goes to the guard, and the clearing is done in _drop.
void FilterLensFlareWorker::reset(const QVariant &)
{
    mCaches.request(DropAll);
}

// Drops only the recoloured images; the description and the source images survive.
void FilterLensFlareWorker::resourceReset()
{
    mCaches.request(DropColoured);
}

// DropAll is tested first because _dropRenderState clears the recoloured images too.
void FilterLensFlareWorker::_drop(int drops)
{
    if (drops & DropAll)
        _dropRenderState();
    else if (drops & DropColoured)
        mColouredImages.clear();
}

// Puts the worker back to a state in which the next processImage reloads everything. mDescription
// may stay, since the emptied mLenPath forces it to be read again.
void FilterLensFlareWorker::_dropRenderState()
{
    mLenPath.clear();
    // No image has this size, not even a null one, which reports 0 x 0.
    mLastImageSize = QSize(-1, -1);
    mSourceImages.clear();
    mColouredImages.clear();
    mSourceParams.clear();
    mResourceIds.clear();
}

// Places and recolours the instances one after another on the calling thread and leaves the
// painting to _composite. Seeds go from the flare to each object and from there to each instance,
// so that equal parameters repeat the same flare.
QImage FilterLensFlareWorker::drawLensFlare(const QImage &image, const QString &folder,
                                            const QVariantMap &description, const QVariantMap &params,
                                            int progressStart, int progressEnd)
{
    const unsigned int seed = unsigned(params.value(QStringLiteral("seed")).toInt());
    const int brightness = params.value(QStringLiteral("brightness")).toInt();
    const int edgeGlare = params.value(QStringLiteral("edgeglare")).toInt();
    const bool tint = params.value(QStringLiteral("tint")).toBool();
    const unsigned int tintColor = params.value(QStringLiteral("tintcolor")).toUInt();
    const QVariantMap values = params.value(QStringLiteral("controlparameters")).toMap();

    // The photo is copied into the result band by band on the filter threads as
    // the first instances are laid down, into memory that lies in huge pages: a
    // fresh photo-sized result faulted in 4 KiB at a time costs more than the flare.
    const QImage *uncopied = image.depth() == 32 ? &image : nullptr;
    // For a 32-bit photo the result holds no picture until the first _composite. Other depths are
    // copied at once, because the row copy there counts four bytes per pixel.
    QImage result = uncopied ? ImageUtil::newImage(image.size(), image.format()) : image.copy();
    // Reached when the memory cannot be had, and also for a null photo: its depth is 0, so it
    // takes the copy() path and stays null.
    if (result.isNull())
        return result;
    const QVariantList objects = description.value(QStringLiteral("objects")).toList();
    const QVariantMap resources = description.value(QStringLiteral("resources")).toMap();
    const QVariantMap defines = description.value(QStringLiteral("defines")).toMap();

    LensflareVar layout;
    layout.load(image.size(), description, params);

    LensflareObjVar seedSource(nullptr);
    seedSource.initSeed(seed, objects.size());
    QElapsedTimer renderTimer;
    renderTimer.start();
    QVector<QVariantMap> testLog;
    const bool testing = CoSettings::isTesting();

    // An anchorAngle in the description replaces one in params; without it the value in params, if
    // there is one, stays in force.
    QVariantMap drawParams = params;
    const auto anchor = description.constFind(QStringLiteral("anchorAngle"));
    if (anchor != description.constEnd())
        drawParams.insert(QStringLiteral("anchorAngle"), *anchor);

    // Instances are placed and recoloured here in drawing order, then laid onto
    // the photo in row bands on the filter threads (_composite), each band
    // drawing them in the same order.
    LensflareDrawPlan plan;
    double progress = progressStart;
    // Counts the elements handled so far, not the position in the list: one that fails to load is
    // passed over before ++k, and the next takes the same seed index.
    int k = 0;
    const int n = objects.size();
    for (const QVariant &entry : objects) {
        // Leaves the loop but not the method, since the _composite below still has to put the
        // photo into the result.
        if (isAborted())
            break;
        const QVariantMap element = prepareElement(entry.toMap(), description, values);
        LensflareObjVar ov(nullptr);
        if (!ov.load(element, defines, layout))
            continue;
        // Each element gets its own seed, from which the loop below derives one for each instance.
        ov.initSeed(seedSource.getSeed(k) + unsigned(k), 0);
        ov.resourceId = getResourceID(ov.file);

        QString type = QStringLiteral("file");
        QVariantMap rp;
        if (ov.typeResource()) {
            rp = prepareResource(ov.file, description, values);
            type = rp.value(QStringLiteral("type")).toString();
        }
        // Set for plain files as well: _readElementPicture searches this folder, and for resources
        // it is part of the parameters loadImage compares.
        rp.insert(QStringLiteral("rootPath"), folder);
        const QString st = scaleType(resources, ov.file);
        // A gradient is placed by its type, whatever its scaletype says; everything else goes by
        // the scaletype.
        const QString placementType = type == QLatin1String("gradient") ? type : st;

        LensflareDrawOp op;
        op.clipped = ov.useStrictClip();
        if (op.clipped)
            op.clip = ov.clipRegion(result.size());
        // An element that names no blend mode adds its light to the photo.
        op.mode = ov.blend.isEmpty() ? QPainter::CompositionMode_Plus : ColorUtil::compositionModeFromId(ov.blend);

        QElapsedTimer sourceTimer;
        sourceTimer.start();
        QImage source;
        // True when the source was made by this call, false when it came from the cache.
        const bool fresh = loadImage(source, ov.file, rp, result.size(), int(progress));
        if (fresh) {
            if (testing)
                testLog.append(QVariantMap{{QStringLiteral("name"), ov.file},
                                           {QStringLiteral("size"), source.size()},
                                           {QStringLiteral("time"), int(sourceTimer.elapsed())}});
            // The element keeps its resource number when its source is redrawn, so recoloured
            // copies of the old source would still match and have to go.
            removeObjectCache(ov, mColouredImages);
        }
        ov.imageSize = source.size();

        const double softClip = ov.clipPadding();
        // A source that could not be loaded is null and yields no instances.
        for (int i = 0; i < ov.number && !source.isNull(); ++i) {
            // Seeding for each instance keeps its random values independent of how many numbers
            // the instances before it used up.
            seedRandom(ov.getSeed(i) + unsigned(i));
            const QPointF off = ov.drawOffset * ov.imageScale(image.size(), QStringLiteral("scale"));
            const QTransform t = ov.getTransform(image.size(), drawParams, placementType);
            // Integer halves name a whole pixel: index 2 for a width of 5, index 1 for a width of
            // 4. The offset is added before mapping, in the same order as when the instance is
            // drawn.
            const QPointF middle((source.width() - 1) / 2, (source.height() - 1) / 2);
            ov.prepareBackground(image, t.map(middle + off), source.size());
            // removeObjectCache dropped every image of this source, so after the
            // first instance an entry can only be one made from the new source.
            const QImage instance
                = ov.prepareImage(source, brightness, tint, tintColor, mColouredImages, fresh && i == 0);
            // edgeGlare is a percentage that acts only on elements that ask for it: 50 with an
            // element opacity of 0.8 gives 0.4, while the others keep 0.8.
            const double factor = ov.useEdgeGlare() ? edgeGlare / 100.0 : 1.0;
            op.opacity = factor * ov.opacity();
            if (softClip != 0) {
                // Drawn onto a transparent layer of the part of the photo it covers
                // (the rest of a full-size layer would stay transparent), without
                // the draw offset, faded at the ellipse, then laid onto the photo.
                const QRect covered = lensflareCoveredRect(t, instance.size(), result.size());
                if (!covered.isEmpty()) {
                    QImage layer(covered.size(), QImage::Format_ARGB32);
                    // A new QImage holds undefined pixels, and whatever the instance does not
                    // cover must be transparent.
                    layer.fill(0);
                    {
                        // The inner block ends the painter before clipImagePart changes the layer
                        // and before the layer is shared with the op.
                        QPainter layerPainter(&layer);
                        layerPainter.setRenderHints(kLensflareHints);
                        layerPainter.setCompositionMode(op.mode);
                        // Moves the covered corner to the layer's origin: with covered at (300,
                        // 200), photo point (310, 205) lands on layer pixel (10, 5).
                        layerPainter.setTransform(t * QTransform::fromTranslate(-covered.x(), -covered.y()));
                        layerPainter.drawImage(QPointF(0, 0), instance);
                    }
                    // The corner and the full photo size are passed along because the layer alone
                    // does not tell where on the photo it lies.
                    ov.clipImagePart(layer, covered.topLeft(), result.size());
                    op.image = layer;
                    // The layer is already in photo pixels, so it only has to be moved back to its
                    // corner. The opacity has not been used yet and is applied when the layer is
                    // laid down.
                    op.transform = QTransform::fromTranslate(covered.x(), covered.y());
                    op.offset = QPointF(0, 0);
                    op.covered = covered;
                    plan.add(op);
                }
            } else {
                op.image = instance;
                op.transform = t;
                op.offset = off;
                // In Qt the left factor acts first, so this is the offset followed by t, which
                // matches drawImage at op.offset under op.transform.
                op.covered = lensflareCoveredRect(QTransform::fromTranslate(off.x(), off.y()) * t, instance.size(),
                                                  result.size());
                if (op.clipped)
                    op.covered &= op.clip.boundingRect();
                instanceDrawn(instance, QTransform::fromTranslate(off.x(), off.y()) * t, op.opacity);
                if (!op.covered.isEmpty())
                    plan.add(op);
            }
            // Laid down early when the kept images grow large, in order.
            if (plan.bytes > kLensflarePlanBytes)
                _composite(result, uncopied, plan, int(progress));
            ov.index += 1;
        }

        ++k;
        // With a range of 10 to 90 and four objects, the second one ends at 10 + 2 / 4 * 80 = 50.
        // Kept as a double so that many small steps are not lost to rounding.
        progress = progressStart + double(k) / n * (progressEnd - progressStart);
        progressChanged(int(progress));
    }
    // Needed even when nothing was queued, because the photo may still be waiting to be copied.
    _composite(result, uncopied, plan, int(progress));
    // The log comes after the last pass, so no instance is painted over its text.
    if (testing) {
        QPainter painter(&result);
        drawTestLog(painter, testLog, int(renderTimer.elapsed()));
    }
    return result;
}

// Lays the queued instances onto result and, as long as uncopied is set, copies the photo beneath
// them band by band. Afterwards the plan is empty and uncopied is null, so it can be called again
// with the next batch.
void FilterLensFlareWorker::_composite(QImage &result, const QImage *&uncopied, LensflareDrawPlan &plan,
                                       int progress)
{
    if (plan.ops.isEmpty() && !uncopied)
        return;
    // Taken once before the bands start: the non-const bits() may detach the image, which must not
    // happen while several threads write to it. The bands share this pointer but write separate
    // rows.
    uchar *bits = result.bits();
    const int bpl = result.bytesPerLine();
    const auto copyRows = [&](int first, int last) {
        const int from = uncopied->bytesPerLine();
        const size_t row = size_t(result.width()) * 4;
        // With equal strides the band is one block, padding included; otherwise only the pixels of
        // each row are copied. The qsizetype casts matter for large photos: 30000 rows of 120000
        // bytes pass the range of int.
        if (from == bpl) {
            std::memcpy(bits + qsizetype(first) * bpl, uncopied->constBits() + qsizetype(first) * from,
                        size_t(qsizetype(last - first) * bpl));
        } else {
            for (int y = first; y < last; ++y)
                std::memcpy(bits + qsizetype(y) * bpl, uncopied->constBits() + qsizetype(y) * from, row);
        }
    };
    // Counts rows rather than bands, atomically because bands may finish at the same time. If any
    // row is left out, the whole photo is copied again below, which also wipes what finished bands
    // had drawn.
    std::atomic<int> copied{0};
    const auto rows = [&](int first, int last) {
        if (uncopied) {
            copyRows(first, last);
            copied += last - first;
        }
        if (plan.ops.isEmpty())
            return;
        // A view onto the band's rows that neither copies nor owns them, so each band can have a
        // painter of its own.
        QImage band(bits + qsizetype(first) * bpl, result.width(), last - first, bpl, result.format());
        const QRect bandRect(0, first, result.width(), last - first);
        QPainter painter(&band);
        painter.setRenderHints(kLensflareHints);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        // Ops are in photo coordinates while the band starts at its own row 0: with first at 128,
        // photo row 130 becomes band row 2.
        const QTransform up = QTransform::fromTranslate(0, -first);
        // qAsConst avoids the non-const begin(), which may detach the vector while other bands are
        // reading it.
        for (const LensflareDrawOp &op : qAsConst(plan.ops)) {
            if (!op.covered.intersects(bandRect))
                continue;
            painter.setCompositionMode(op.mode);
            painter.setOpacity(op.opacity);
            // The painter is reused for all ops of the band, so the clip of the op before has to
            // be replaced or switched off.
            if (op.clipped)
                painter.setClipRegion(op.clip.translated(0, -first), Qt::ReplaceClip);
            else
                painter.setClipping(false);
            painter.setTransform(op.transform * up);
            painter.drawImage(op.offset, op.image);
        }
    };
    PixelBrushRows::run(controller(), result.height(), progress, progress, rows);
    // A cancelled job runs no bands: the result is then the photo, never memory
    // nothing wrote.
    if (uncopied && copied.load() != result.height())
        copyRows(0, result.height());
    // The pointer belongs to the caller; left set, it would make the next call copy the photo over
    // the instances already laid down.
    uncopied = nullptr;
    plan.ops.clear();
    plan.bytes = 0;
}

// Does nothing here. drawLensFlare calls it for instances without a soft clip, even when they miss
// the photo, with the draw offset already included in the transform.
void FilterLensFlareWorker::instanceDrawn(const QImage &, const QTransform &, double)
{
}

// Takes the first candidate that can be decoded, so an unreadable file under the given name does
// not hide a good one beside the description. Null when none can be read.
QImage FilterLensFlareWorker::_readElementPicture(const QString &file, const QString &root) const
{
    for (const QString &path : elementFileCandidates(file, root)) {
        IMG::Image picture;
        picture.readFile(path, kMaxElementPixels, 0);
        if (!picture.isNull())
            return picture.qImage();
    }
    return QImage();
}

// Returns true when the source was made now and false when a kept one was used. A name starting
// with '$' is a resource to be drawn; any other is a picture file.
bool FilterLensFlareWorker::loadImage(QImage &image, const QString &file, const QVariantMap &resourceParams,
                                      const QSize &photoSize, int progress)
{
    const QString root = resourceParams.value(QStringLiteral("rootPath")).toString();
    if (file.startsWith(QLatin1Char('$'))) {
        const auto kept = mSourceImages.constFind(file);
        const auto params = mSourceParams.constFind(file);
        // A drawn resource depends on its parameters, so the kept one serves only if they are
        // equal. Picture files are looked up by name alone.
        if (kept != mSourceImages.constEnd() && params != mSourceParams.constEnd() && *params == resourceParams) {
            image = *kept;
            return false;
        }
        QImage drawn;
        {
            const ElementThreads threads(threadCount());
            drawn = loadResourceImage(resourceParams, photoSize);
        }
        // Stored even if the drawing failed, so a null result is kept too and not tried again
        // until the parameters change.
        mSourceParams.insert(file, resourceParams);
        if (!drawn.isNull()) {
            drawn = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Blurred before it is cached, so a kept resource is never blurred twice.
            _blurResource(drawn, resourceParams, progress);
        }
        mSourceImages.insert(file, drawn);
        image = drawn;
        return true;
    }
    const auto kept = mSourceImages.constFind(file);
    if (kept != mSourceImages.constEnd()) {
        image = *kept;
        return false;
    }
    QImage picture = _readElementPicture(file, root);
    if (!picture.isNull())
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A picture that cannot be read is kept as a null image and draws nothing.
    mSourceImages.insert(file, picture);
    image = picture;
    return true;
}

// Blurs the image in place, with radii that follow its width so that the softness looks the same
// at each size. A "singlepoly" resource with a softness gets a vertical lens blur first.
void FilterLensFlareWorker::_blurResource(QImage &image, const QVariantMap &resourceParams, int progress)
{
    const auto run = [&](const QString &kernel, double radius, bool twoPasses) {
        // The kernel reads from this deep copy while it writes the image; otherwise it would pick
        // up rows it had already blurred.
        const QImage source = image.copy();
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(source, image);
        const QVariantMap band{{QStringLiteral("radius"), radius}};
        if (twoPasses)
            runThreadWorkerYX(&req, band, true, progress, progress);
        else
            runThreadWorkerY(&req, band, true, progress, progress);
    };
    if (resourceParams.value(QStringLiteral("type")).toString() == QLatin1String("singlepoly")) {
        const double softness = getDrawDouble(QStringLiteral("softness"), resourceParams, 0);
        // A softness of 4 on an image 640 wide gives a radius of 4 * 2 * 0.25 = 2.
        if (softness != 0)
            run(QStringLiteral("LensBlur"), softness * (image.width() / 320.0) * 0.25, false);
    }
    const double blurScale = getDrawDouble(QStringLiteral("blurscale"), resourceParams, 1.0);
    // With a blur scale of 1, an image 960 wide gets a radius of 0.5 and one 1920 wide gets 1.
    run(QStringLiteral("Blur"), blurScale * (image.width() * 0.5) / 960, true);
}

// A file keeps its number until mResourceIds is cleared; after that it gets a new one from the
// shared counter.
int FilterLensFlareWorker::getResourceID(const QString &file)
{
    auto it = mResourceIds.find(file);
    if (it == mResourceIds.end())
        it = mResourceIds.insert(file, gLensflareNextResourceId.fetch_add(1));
    return *it;
}

QString FilterLensFlareWorker::scaleType(const QVariantMap &resources, const QString &file)
{
    // Drops the leading '$', since resources are listed without it: "$glow" is looked up as
    // "glow". A name that is not listed gives an empty map and so "fix".
    const QVariantMap entry = resources.value(file.mid(1)).toMap();
    const auto it = entry.constFind(QStringLiteral("scaletype"));
    return it != entry.constEnd() ? it->toString() : QStringLiteral("fix");
}

QString FilterLensFlareWorker::testLogRow(const QVariantMap &entry)
{
    const QSize size = entry.value(QStringLiteral("size")).toSize();
    // A source of 64 x 128 made in 5 ms reads "064x128 ( 5ms )".
    return QString::asprintf("%03dx%03d ( %dms )", size.width(), size.height(),
                             entry.value(QStringLiteral("time")).toInt());
}

// Writes the total time and one row for each drawn resource. The painter's state is saved and
// restored, and the transform reset so that positions are plain image pixels.
void FilterLensFlareWorker::drawTestLog(QPainter &painter, const QVector<QVariantMap> &log, int totalMs)
{
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(20, 20), QString::asprintf("total time : %dms", totalMs));
    double y = 44.0;
    for (const QVariantMap &entry : log) {
        const QString name = entry.value(QStringLiteral("name")).toString();
        // Picture files are logged as well but not shown, and they leave no gap because y moves
        // only after a row is written.
        if (!name.startsWith(QLatin1Char('$')))
            continue;
        painter.drawText(QPoint(20, int(y)), name);
        painter.drawText(QPoint(220, int(y)), testLogRow(entry));
        y += 24;
    }
    painter.restore();
}

// Removes the recoloured images made from this element's source, under whatever colours they were
// stored.
void removeObjectCache(LensflareObjVar &element, ColouredImageCache &cache)
{
    // The colon ends the number: without it the prefix of number 1 would also match the keys of
    // number 26, which start with "1a:".
    const QString prefix = QString::asprintf("%x:", unsigned(element.resourceId));
    cache.removeStartingWith(element.file, prefix);
}

LV_FILTER_WORKER(FilterLensFlareWorker);
