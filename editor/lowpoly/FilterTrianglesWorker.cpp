/*
 * Redraws a photo as flat coloured triangles. run() shrinks the input to a working copy, has the
 * edge worker outline it, and computeTriangles() turns that edge image into weights and relaxes a
 * Delaunay mesh, under those weights unless uniform points are asked for; paintTriangles() then
 * scales the triangles up over a copy of the photo. The triangle list is what links the last two,
 * so a filled cache lets run() go straight to painting. Cancellation travels as an exception from
 * the checks between the stages up to processImage(), which turns it into a null image.
 */
#include "FilterTrianglesWorker.h"

#include "CoSys.h"
#include "FilterKernelRegistry.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "LowPolyCorners.h"
#include "OGFImage.h"
#include "OGFLloydRelax.h"
#include "OGFTriangulatedSurface.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

namespace {

constexpr int kTrianglesWorkingLimit = 1000;
constexpr float kTrianglesCornerWeight = 10000.0f;

// Thrown by a cancellation check; caught at the end of the run.
struct TrianglesCanceled : std::exception
{
};

struct TrianglesPass
{
    // The progress range of the pass: the first starts at 10, where the edge worker's range ends,
    // and each later one where the pass before it stopped.
    int from;
    int to;
    int iterations; // < 0: the detail's a
    double splitThreshold;
    int maxVertices; // < 0: the detail's b
};

// The passes run in this order on one surface, so each starts from the mesh left by the one
// before. With detail 2 (a = 50, b = 15000) the iteration counts are 50, 20, 50, 10 and 5, and the
// third pass gets 15000 as its vertex limit where the others get 10000.
const TrianglesPass kTrianglesPasses[] = {
    {10, 20, -1, 1e30, 10000}, {20, 30, 20, 1e30, 10000}, {30, 70, -1, 1000, -1},
    {70, 80, 10, 1e30, 10000}, {80, 90, 5, 1e30, 10000},
};

// A missing entry gives an invalid QVariant, whose type is not void*, so the result is null and
// the run uses a list of its own. The cast can't check what lies behind the pointer: it must be a
// QVector<double>.
QVector<double> *trianglesCache(const QVariantMap &parameters)
{
    const QVariant v = parameters.value(QStringLiteral("trixels"));
    return v.userType() == QMetaType::VoidStar ? static_cast<QVector<double> *>(v.value<void *>()) : nullptr;
}

} // namespace

QSize FilterTrianglesWorker::workingSize(const QSize &input)
{
    const int w = input.width();
    const int h = input.height();
    if (w <= kTrianglesWorkingLimit && h <= kTrianglesWorkingLimit)
        return input;
    // 4000 x 3000 becomes 1000 x 750. The product is taken in 64 bits because a side times 1000
    // can pass the int range. A very thin input can truncate to 0, as 3000 x 2 does, which run()
    // tests for.
    if (w > h)
        return QSize(kTrianglesWorkingLimit, int(qint64(h) * kTrianglesWorkingLimit / w));
    return QSize(int(qint64(w) * kTrianglesWorkingLimit / h), kTrianglesWorkingLimit);
}

FilterParamSpec FilterTrianglesWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("detail"), 0, 0, 2)
        .addBool(QStringLiteral("border"), false)
        .addBool(QStringLiteral("uniform"), false)
        .addBool(QStringLiteral("edge"), false)
        .addPointer(QStringLiteral("trixels"), false);
}

// Throws rather than returning a flag, so that a cancel leaves the nested stages at once and their
// locals are freed on the way. It must be called below the try block in processImage(); without a
// controller it does nothing.
void FilterTrianglesWorker::checkCanceled() const
{
    if (controller() && controller()->isCanceled())
        throw TrianglesCanceled();
}

QVector<QPoint> FilterTrianglesWorker::detectCorners(const QImage &edgeImage) const
{
    return LowPolyCorners::detect(edgeImage);
}

QImage FilterTrianglesWorker::scaleImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    const QSize size = parameters.value(QStringLiteral("size")).toSize();
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    // The resize worker's bilinear path: the "Scale" kernel stretching each axis.
    FilterScaleWorker scaler;
    scaler.setController(controller());
    const QVariantMap scale{{QStringLiteral("size"), size}, {QStringLiteral("interpolation"), QStringLiteral("bilinear")}};
    return scaler.processImage(image, scale, progressStart, progressEnd);
}

namespace {

// The triangles painted over one band of output rows, on a filter thread.
struct TrianglesPaintBand
{
    // Borrowed from paintTriangles(), on whose stack the job itself lies, so the pointers must not
    // be used once that call has returned.
    QImage *output;
    const QImage *working;
    const QVector<double> *triangles;
    bool border;
    // Bands finished so far; atomic because bands on different threads count themselves here.
    std::atomic<int> done{0};
};

// Paints the rows from y0 up to, but not including, y1. A triangle that reaches over several bands
// is drawn in each and clipped, and since the bands walk the list in the same order, overlaps come
// out alike on both sides of a seam.
void paintTrianglesRows(QImage &output, const QImage &working, const QVector<double> &triangles, bool border, int y0,
                        int y1)
{
    if (y1 <= y0)
        return;
    // Each band paints through an image of its own over the same pixels, clipped to
    // its rows, so that the bands give the pixels of one painter.
    QImage rows(output.bits(), output.width(), output.height(), output.bytesPerLine(), output.format());
    QPainter painter(&rows);
    // High-quality antialiasing is the raster engine's antialiasing in Qt 5.15.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (y0 > 0 || y1 < output.height())
        painter.setClipRect(QRect(0, y0, output.width(), y1 - y0));
    const QPen white(QBrush(Qt::white), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(white);
    painter.setBrush(Qt::NoBrush);
    // Vertices run from 0 to width - 1, so dividing by width - 1 puts the last one on the output's
    // edge: from 1000 to 4000 pixels the factor is 4000 / 999, and x = 999 lands on 4000. A side
    // of 1 would divide by zero, which paintTriangles() rules out.
    const double sx = output.width() / (working.width() - 1.0);
    const double sy = output.height() / (working.height() - 1.0);
    const int count = triangles.size() / 6;
    const double *t = triangles.constData();
    for (int k = 0; k < count; ++k, t += 6) {
        // Two rows of margin for the stroke and its antialiasing: with y0 = 100, a triangle ending
        // at 98.5 gets bottom = 100.5 and is still painted, as its outline may touch the band.
        const double top = std::min({t[1], t[3], t[5]}) * sy - 2;
        const double bottom = std::max({t[1], t[3], t[5]}) * sy + 2;
        if (bottom < y0 || top > y1)
            continue;
        // A cache of another image may point outside this one.
        const int cx = qBound(0, int(std::trunc(float((t[0] + t[2] + t[4]) / 3.0))), working.width() - 1);
        const int cy = qBound(0, int(std::trunc(float((t[1] + t[3] + t[5]) / 3.0))), working.height() - 1);
        const QRgb pixel = working.pixel(cx, cy);
        // Alpha is forced to 255, so a translucent source pixel still gives an opaque triangle.
        const QColor colour(qRed(pixel), qGreen(pixel), qBlue(pixel), 255);
        painter.setBrush(QBrush(colour));
        // Width 0 is Qt's cosmetic pen, one device pixel wide; in the fill colour it covers the
        // antialiased gap between neighbours. With border set, the white pen from before the loop
        // stays in use.
        if (!border)
            painter.setPen(QPen(QBrush(colour), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QPainterPath path;
        path.moveTo(t[0] * sx, t[1] * sy);
        path.lineTo(t[2] * sx, t[3] * sy);
        path.lineTo(t[4] * sx, t[5] * sy);
        painter.drawPath(path);
    }
    painter.end();
}

void kernelLowPolyPaint(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *)
{
    auto *job = static_cast<TrianglesPaintBand *>(band.value(QStringLiteral("paint")).value<void *>());
    if (!job)
        return;
    paintTrianglesRows(*job->output, *job->working, *job->triangles, job->border,
                       band.value(QStringLiteral("startY")).toInt(), band.value(QStringLiteral("endY")).toInt());
    // Counted after the painting, so that a full count means finished bands and not just started
    // ones.
    ++job->done;
}

// The name has to match the one paintTriangles() puts into the request, and "paint" the key under
// which the job travels.
LV_FILTER_KERNEL("LowPolyPaint", kernelLowPolyPaint, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("paint"), false));

} // namespace

void FilterTrianglesWorker::paintTriangles(QImage &output, const QImage &working, const QVector<double> &triangles,
                                           bool border, FilterWorker *runner)
{
    if (output.isNull() || working.width() < 2 || working.height() < 2)
        return;
    // Detached here, before any thread starts: bits() on a shared image makes a deep copy, and the
    // bands would otherwise do that at the same time on the same QImage.
    output.detach();
    if (runner && runner->controller() && runner->threadCount() > 1) {
        TrianglesPaintBand job{&output, &working, &triangles, border};
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("LowPolyPaint");
        req.dstWidth = output.width();
        req.dstHeight = output.height();
        QVariantMap common;
        common.insert(QStringLiteral("paint"), QVariant::fromValue(static_cast<void *>(&job)));
        runner->runThreadWorkerY(&req, common, false, 0, 0);
        // One band short is enough to paint the whole picture again on this thread, over whatever
        // the other bands have done.
        if (job.done == req.bandCount)
            return;
        // Nothing ran (a cancelled run): painted here, whole.
    }
    paintTrianglesRows(output, working, triangles, border, 0, output.height());
}

// The start of the progress range is ignored, since run() passes fixed ranges to its stages. The
// end is reported after a cancel or failure too, but not for a null input.
QImage FilterTrianglesWorker::processImage(const QImage &image, const QVariantMap &parameters, int,
                                           int progressEnd)
{
    if (image.isNull())
        return QImage();
    QImage output;
    // The specific handlers must stay ahead of the std::exception one, which would catch both of
    // their types as well.
    try {
        output = run(image, parameters);
    } catch (const TrianglesCanceled &) {
        // The framework drops the image of a cancelled run.
        output = QImage();
    } catch (const std::bad_alloc &) {
        output = QImage();
    } catch (const std::exception &) {
        // A cancelled relaxation.
        output = QImage();
    }
    progressChanged(progressEnd);
    return output;
}

QImage FilterTrianglesWorker::run(const QImage &image, const QVariantMap &parameters)
{
    const int detail = parameters.value(QStringLiteral("detail"), 0).toInt();
    const bool edge = parameters.value(QStringLiteral("edge")).toBool();
    const bool border = parameters.value(QStringLiteral("border")).toBool();
    const bool uniform = parameters.value(QStringLiteral("uniform")).toBool();
    QVector<double> *cache = trianglesCache(parameters);

    const QSize size = workingSize(image.size());
    // Too thin for a triangulation (or its scale factors): the photo stays.
    if (size.width() < 2 || size.height() < 2)
        return image.copy();
    QImage working = image;
    if (size != image.size()) {
        QVariantMap scale;
        scale.insert(QStringLiteral("size"), size);
        working = scaleImage(image, scale, 0, 2);
        if (working.isNull())
            return QImage();
    }
    checkCanceled();

    // Repainting the cached triangles needs neither edges nor a mesh.
    if (!edge && cache && cache->size() >= 2) {
        // Detail and uniform play no part here. The cached numbers are in working pixels, so they
        // fit only an image with the same working size as the one they were computed from.
        QImage output = image.copy();
        if (output.isNull())
            return QImage();
        paintTriangles(output, working, *cache, border, this);
        return output;
    }

    QImage edgeImage;
    {
        std::unique_ptr<FilterWorker> edgeWorker(
            FilterWorkerRegistry::create(QStringLiteral("FilterCannyEdgeWorker")));
        if (!edgeWorker)
            return QImage();
        edgeWorker->setController(controller());
        QVariantMap edgeParameters = parameters;
        edgeParameters.insert(QStringLiteral("reverse"), true);
        edgeImage = edgeWorker->processImage(working, edgeParameters, 2, 10);
    }
    checkCanceled();
    if (edgeImage.isNull())
        return QImage();
    if (edge)
        return edgeImage;

    QVector<double> triangles;
    // Bound to the caller's cache or to the local list, so filling and painting are the same
    // either way. The list is written after the last relaxation step, so a cancel before that
    // leaves the cache as it was.
    QVector<double> &list = cache ? *cache : triangles;
    computeTriangles(edgeImage, detail, uniform, list);
    // The photo's copy is made once the mesh and its weights are gone, with the heap
    // they freed given back first (it would stay resident under the copy).
    CoSys::returnFreedMemory();
    QImage output = image.copy();
    if (output.isNull())
        return QImage();
    paintTriangles(output, working, list, border, this);
    return output;
}

void FilterTrianglesWorker::computeTriangles(QImage &edgeImage, int detail, bool uniform, QVector<double> &list)
{
    // Has to come first, because the edge image is released as soon as its 32-bit copy exists.
    const QVector<QPoint> corners = detectCorners(edgeImage);
    checkCanceled();

    const int w = edgeImage.width();
    const int h = edgeImage.height();
    OGF::SmartPointer<OGF::Image> weights(new OGF::Image(OGF::Image::FLOAT32, w, h));
    {
        const QImage edgeRgb = edgeImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        edgeImage = QImage();
        for (int y = 0; y < h; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(edgeRgb.constScanLine(y));
            auto *out = reinterpret_cast<float *>(weights->data + size_t(y) * size_t(weights->step[1]));
            // The added 0.1 keeps black pixels from weighing nothing, so areas without outlines
            // still have mass; weights run from 0.1 to 255.1.
            for (int x = 0; x < w; ++x)
                out[x] = float(qRed(row[x])) + 0.1f;
        }
    }
    // Done after the row loop, which would overwrite these. A corner weighs about 39 times as much
    // as the brightest edge pixel.
    for (const QPoint &c : corners)
        *reinterpret_cast<float *>(weights->data + size_t(c.y()) * size_t(weights->step[1]) +
                                   size_t(c.x()) * size_t(weights->step[0])) = kTrianglesCornerWeight;

    // With uniform points the detail sets the count here; otherwise each detail starts from 300
    // points and differs through a and b below.
    const int points = !uniform ? 300 : (detail == 0 ? 600 : (detail == 1 ? 2000 : 4000));
    OGF::TriangulatedSurface surface;
    // The fixed seed makes equal inputs give equal meshes. The relaxation draws from the same
    // generator, so one extra draw here would change the numbers it gets.
    OGF::Random random(9999);
    {
        OGF::DelaunayDorvask builder(&surface);
        builder.begin();
        // The four image corners make the mesh span the whole working image; the random points
        // alone would leave its rim uncovered.
        builder.add_vertex(QPointF(0, 0));
        builder.add_vertex(QPointF(0, h - 1));
        builder.add_vertex(QPointF(w - 1, 0));
        builder.add_vertex(QPointF(w - 1, h - 1));
        for (int i = 0; i < points; ++i) {
            const double x = random.next() / double(OGF::Random::max_value) * (w - 1);
            const double y = random.next() / double(OGF::Random::max_value) * (h - 1);
            builder.add_vertex(QPointF(x, y));
        }
        builder.end();
    }
    checkCanceled();

    if (uniform) {
        OGF::LloydRelax relax(&surface);
        relax.set_random(&random);
        relax.relax(50, this, 2, 90);
    } else {
        const int a = detail == 0 ? 20 : (detail == 2 ? 50 : 40);
        const int b = detail == 0 ? 3000 : (detail == 2 ? 15000 : 9000);
        for (const TrianglesPass &pass : kTrianglesPasses)
            OGF::lloyd_relaxation(&surface, this, pass.from, pass.to, pass.iterations < 0 ? a : pass.iterations,
                                  weights.get(), pass.splitThreshold, pass.maxVertices < 0 ? b : pass.maxVertices,
                                  &random);
    }

    // Resized before data() is taken, as resizing may move the buffer. Two facets give 12 numbers.
    list.resize(int(surface.facets.size()) * 6);
    double *t = list.data();
    for (const OGF::Facet *f : surface.facets) {
        for (int j = 0; j < 3; ++j) {
            *t++ = f->vertex[j]->point.x();
            *t++ = f->vertex[j]->point.y();
        }
    }
}

LV_FILTER_WORKER(FilterTrianglesWorker);
