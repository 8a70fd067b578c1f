#include "FilterTransformWorker.h"

#include "CoBrush.h"
#include "EditorTransformRubberBand.h"
#include "FilterParamSpec.h"
#include "FilterPerspectiveEngine.h"
#include "FilterRotateWorker.h"
#include "FilterScaleWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTransformWarpEngine.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

using FilterTransformWarpEngine::TransformWarp;

// Corners farther out than this cannot be placed on any canvas (whose offsets are
// ints); such a shape is a failure like a canvas above the pixel limit.
constexpr double kTransformMaxCoordinate = double(1 << 28);

const QString kTransformKernel = QStringLiteral("Transform");
const QString kWarpKernel = QStringLiteral("Warp");

bool transformFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Nearest integer, halves upward.
int transformRound(double v)
{
    return int(std::floor(v + 0.5));
}

QVariantMap transformBand(const QVariantMap &parameters)
{
    return parameters.value(QStringLiteral("transformParameters")).toMap();
}

// The fill as the rotate worker paints it: transparent when none is given.
CoBrush transformFill(const QVariantMap &parameters)
{
    CoBrush fill(Qt::transparent, QString(), 0);
    const QVariant saved = parameters.value(QStringLiteral("backgroundBrush"));
    if (saved.isValid())
        fill.restore(saved.toString());
    return fill;
}

} // namespace

FilterTransformWorker::FilterTransformWorker() = default;

FilterTransformWorker::~FilterTransformWorker() = default;

void FilterTransformWorker::setKeepsWarpEngine(bool keep)
{
    mKeepsEngine = keep;
    if (!keep)
        mEngine.reset();
}

QImage FilterTransformWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    const QVariantMap band = transformBand(parameters);
    if (image.isNull() || !band.value(QStringLiteral("canTransform")).toBool())
        return image;
    // Maps come back from presets, the history and project files: a map that cannot
    // describe a shape leaves the image as it is.
    const QRect orgRect = parameters.value(QStringLiteral("orgRect")).toRect();
    if (orgRect.isEmpty())
        return image;
    const QPointF center = band.value(QStringLiteral("center")).toPointF();
    QPointF corners[4] = {
        band.value(QStringLiteral("topLeft")).toPointF(), band.value(QStringLiteral("topRight")).toPointF(),
        band.value(QStringLiteral("bottomRight")).toPointF(), band.value(QStringLiteral("bottomLeft")).toPointF()};
    bool finite = transformFinite(center);
    for (const QPointF &c : corners)
        finite = finite && transformFinite(c);
    for (int i = 0; i < EditorTransformRubberBand::kMeshPoints; ++i)
        finite = finite && transformFinite(band.value(EditorTransformRubberBand::meshKey(i)).toPointF());
    if (!finite)
        return image;

    const int mid = int(progressStart + (progressEnd - progressStart) * 0.8);
    const double W0 = image.width();
    const double H0 = image.height();
    mScaleX = W0 / orgRect.width();
    mScaleY = H0 / orgRect.height();

    QPoint margins(0, 0);
    const QImage warped = processWarp(image, parameters, progressStart, mid, margins);
    if (warped.isNull())
        return QImage();
    for (QPointF &c : corners)
        c = QPointF((c.x() + center.x()) * mScaleX, (c.y() + center.y()) * mScaleY);
    // The margins the warp added are mapped with the picture, so that it keeps its
    // scale on the quadrilateral and the keep-original placement lines up.
    if (!margins.isNull())
        getRect(corners, QPointF(margins), image.size());

    double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF &c : corners) {
        if (!transformFinite(c) || std::abs(c.x()) > kTransformMaxCoordinate
            || std::abs(c.y()) > kTransformMaxCoordinate)
            return QImage();
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    // The corners' bounding box (the engine's transformed rectangle), at least one
    // pixel each way.
    const double Gw = std::max(1.0, std::trunc(maxX) - std::trunc(minX));
    const double Gh = std::max(1.0, std::trunc(maxY) - std::trunc(minY));
    if (Gw * Gh > double(FilterScaleWorker::kMaxPixels))
        return QImage();

    FilterPerspectiveEngine engine;
    engine.setOverflowMethod(ImageMath::OverflowNone);
    engine.setRect(QRect(0, 0, warped.width(), warped.height()));
    engine.setCorners(corners[0], corners[1], corners[2], corners[3], true);

    const bool fullSize = parameters.value(QStringLiteral("fullSize")).toBool();
    const bool keepOriginal = parameters.value(QStringLiteral("keepOriginal")).toBool();
    const double mx = margins.x();
    const double my = margins.y();
    double x = 0;
    double y = 0;
    double outW = Gw;
    double outH = Gh;
    if (fullSize) {
        // Centred on the image's centre, large enough for the whole shape, at most
        // twice the image each way.
        const double dx = (Gw - warped.width()) * 0.5 + minX;
        if (dx < 0) {
            outW = std::trunc(Gw - 2 * dx);
            x = 0;
        } else {
            outW = std::trunc(Gw + 2 * dx);
            x = 2 * dx;
        }
        if (outW > 2 * W0) {
            x = dx + (2 * W0 - Gw) * 0.5;
            outW = 2 * W0;
        }
        const double dy = (Gh - warped.height()) * 0.5 + minY;
        if (dy < 0) {
            outH = std::trunc(Gh - 2 * dy);
            y = 0;
        } else {
            outH = std::trunc(Gh + 2 * dy);
            y = 2 * dy;
        }
        if (outH > 2 * H0) {
            y = dy < 0 ? dy + double((2 * image.height() - int(Gh)) / 2) : dy + (2 * H0 - Gh) * 0.5;
            outH = 2 * H0;
        }
        if (keepOriginal) {
            if (outW < W0) {
                x += (W0 - outW) * 0.5;
                outW = W0;
            }
            if (outH < H0) {
                y += (H0 - outH) * 0.5;
                outH = H0;
            }
        }
    } else if (keepOriginal) {
        outW = W0;
        outH = H0;
        x = minX - mx;
        y = minY - my;
    }
    const bool trim = !fullSize && !keepOriginal;
    if (!trim && (outW < 1 || outH < 1 || outW * outH > double(FilterScaleWorker::kMaxPixels)))
        return QImage();

    FilterThreadWorkerReq req;
    req.name = kTransformKernel;
    const CoBrush fill = transformFill(parameters);
    const QVariantMap keys{{QStringLiteral("engine"), QVariant::fromValue(static_cast<void *>(&engine))}};

    // A plain colour (or no fill) is the kernel's own background: the shape is
    // rendered straight into the result, placed by the kernel's offsets, as the
    // picture drawn over the filled canvas would be.
    if (!trim && (fill.opacity() <= 0 || fill.type() == CoBrush::Color)) {
        QImage result = ImageUtil::newImage(QSize(int(outW), int(outH)), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return QImage();
        if (fill.opacity() > 0) {
            const QColor c = fill.color();
            const int alpha = transformRound(c.alphaF() * fill.opacity());
            engine.setBackgroundColor(qPremultiply(qRgba(c.red(), c.green(), c.blue(), alpha)));
        }
        QVariantMap placed = keys;
        placed.insert(QStringLiteral("offsetX"), -int(x));
        placed.insert(QStringLiteral("offsetY"), -int(y));
        req.setImages(warped, result);
        runThreadWorkerY(&req, placed, false, mid, progressEnd);
        return result;
    }

    QImage shape = ImageUtil::newImage(QSize(int(Gw), int(Gh)), QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return QImage();
    req.setImages(warped, shape);
    runThreadWorkerY(&req, keys, false, mid, progressEnd);
    if (trim) {
        shape = ImageUtil::trimImage(shape);
        if (fill.opacity() <= 0)
            return shape;
        outW = shape.width();
        outH = shape.height();
        x = 0;
        y = 0;
    }
    QImage result = ImageUtil::newImage(QSize(int(outW), int(outH)), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    fillImage(result, parameters);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(int(x), int(y), shape);
    painter.end();
    return result;
}

QImage FilterTransformWorker::processWarp(const QImage &image, const QVariantMap &parameters, int progressStart,
                                          int progressEnd, QPoint &margins)
{
    if (!mKeepsEngine) {
        TransformWarp engine;
        return processWarp(engine, image, parameters, progressStart, progressEnd, margins);
    }
    if (!mEngine)
        mEngine = std::make_unique<TransformWarp>();
    return processWarp(*mEngine, image, parameters, progressStart, progressEnd, margins);
}

QImage FilterTransformWorker::processWarp(TransformWarp &engine, const QImage &image, const QVariantMap &parameters,
                                          int progressStart, int progressEnd, QPoint &margins)
{
    const int W = image.width();
    const int H = image.height();
    const QVariantMap band = transformBand(parameters);
    QPointF offsets[EditorTransformRubberBand::kMeshPoints];
    for (int i = 0; i < EditorTransformRubberBand::kMeshPoints; ++i)
        offsets[i] = band.value(EditorTransformRubberBand::meshKey(i)).toPointF();

    engine.setScale(mScaleX, mScaleY);
    engine.setEdge(offsets[0], offsets[1], offsets[2], offsets[3]);
    engine.setControlPoint(offsets + 4);
    if (!engine.topBottomChanged() && !engine.leftRightChanged())
        return image;
    if (!engine.setSize(image.size(), threadCount()))
        return QImage();
    engine.transform();
    {
        // From the lower bound: an engine used before holds the offsets of its last run.
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.offsetX = std::max(0.0, double(margins.x()));
        engine.offsetY = std::max(0.0, double(margins.y()));
    }
    const int start = progressStart;
    const int mid = progressEnd;
    const int q1 = start + (mid - start) / 4;

    // One map for every pass: a key set for one stays set for the next.
    QVariantMap keys{{QStringLiteral("engine"), QVariant::fromValue(static_cast<void *>(&engine))},
                     {QStringLiteral("func"), QStringLiteral("calc")}};
    FilterThreadWorkerReq req;
    req.name = kWarpKernel;
    QImage none;
    req.setImages(image, none);
    runThreadWorkerY(&req, keys, true, start, q1);

    int mx = 0;
    int my = 0;
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        mx = int(engine.offsetX + 0.5);
        my = int(engine.offsetY + 0.5);
        if (W / 2 < mx)
            mx = transformRound(W * 0.5);
        if (H / 2 < my)
            my = transformRound(H * 0.5);
        engine.offsetX = mx;
        engine.offsetY = my;
    }
    margins = QPoint(mx, my);
    // Every pixel of the result is written by the splats' blocks, those no splat
    // reaches transparent.
    QImage result = ImageUtil::newImage(QSize(W + 2 * mx, H + 2 * my), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // The splats go into planes of the bands' own, a block of rows at a time.
    engine.setOutSize(result.width(), result.height());
    const bool transparent = parameters.value(QStringLiteral("transparent")).toBool();
    if (!transparent)
        engine.makeOutOrder(threadCount());
    engine.indexSplats(threadCount());

    // Every pass and the pixels over one block of the result's rows after another
    // (each band writing its own rows of the planes), with the reach of the source
    // rows noted once for them all.
    keys.insert(QStringLiteral("func"), QStringLiteral("calcImage"));
    keys.insert(QStringLiteral("passes"), warpPasses(image.size(), transparent));
    keys.insert(QStringLiteral("apply"), true);
    req.setImages(image, result);
    runThreadWorkerY(&req, keys, false, q1, mid);
    return result;
}

QVariantList FilterTransformWorker::warpPasses(const QSize &size, bool transparent)
{
    const int W = size.width();
    const int H = size.height();
    QVariantList passes;
    auto pass = [&passes](int order, int maptype, int minX, int maxX, int minY, int maxY) {
        passes.append(QVariantMap{{QStringLiteral("order"), order},
                                  {QStringLiteral("maptype"), maptype},
                                  {QStringLiteral("minX"), minX},
                                  {QStringLiteral("maxX"), maxX},
                                  {QStringLiteral("minY"), minY},
                                  {QStringLiteral("maxY"), maxY}});
    };
    if (transparent) {
        pass(-1, 1, 0, 0, 0, 0);
        return passes;
    }
    pass(2, 1, 0, W - 1, 0, H - 1);
    pass(0, 2, 0, W / 2 - 1, 0, H / 2 - 1);
    pass(0, 3, W / 2, W - 1, H / 2, H - 1);
    pass(0, 4, 0, W / 2 - 1, H / 2, H - 1);
    pass(0, 5, W / 2, W - 1, 0, H / 2 - 1);
    return passes;
}

void FilterTransformWorker::fillImage(QImage &image, const QVariantMap &parameters)
{
    FilterRotateWorker::fillImage(image, parameters);
}

void FilterTransformWorker::getRect(QPointF corners[4], const QPointF &margins, const QSize &size)
{
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0) || !(h > 0))
        return;
    FilterPerspectiveEngine engine;
    engine.setCorners(corners[0], corners[1], corners[2], corners[3], false);
    const double *m = engine.matrix();
    const double mx = margins.x();
    const double my = margins.y();
    const QPointF outer[4] = {{-mx, -my}, {w + mx, -my}, {w + mx, h + my}, {-mx, h + my}};
    for (int i = 0; i < 4; ++i) {
        // The forward mapping of the unit square onto the quadrilateral.
        const double px = outer[i].x() / w;
        const double py = outer[i].y() / h;
        const double d = m[6] * px + m[7] * py + m[8];
        corners[i] = QPointF((m[0] * px + m[1] * py + m[2]) / d + mx, (m[3] * px + m[4] * py + m[5]) / d + my);
    }
}

FilterParamSpec FilterTransformWorker::parameterSpec() const
{
    // The band's map is checked where it is read: non-finite values or an empty
    // "orgRect" leave the image unchanged.
    return FilterParamSpec()
        .addBool(QStringLiteral("fullSize"), false)
        .addBool(QStringLiteral("keepOriginal"), false)
        .addBool(QStringLiteral("transparent"), false)
        .addText(QStringLiteral("backgroundBrush"), QString())
        .addValue(QStringLiteral("orgRect"), QMetaType::QRect, QRect())
        .addValue(QStringLiteral("transformParameters"), QMetaType::QVariantMap, QVariantMap());
}

LV_FILTER_WORKER(FilterTransformWorker);
