/*
 * Tilts, rotates and crops a photo by mapping it onto a quadrilateral. processImage() adds an
 * optional margin, lets one of two models compute the four corners and load them into the engine,
 * turns the corners by the angle, and then has the "Transform" kernel render the engine's mapping.
 * Fitting to the original size and painting the background follow on the rendered result. The
 * models work with the corners clockwise but hand them out row by row, so the order must be
 * watched wherever corners change hands.
 */
#include "FilterPerspectiveWorker.h"

#include "CoBrush.h"
#include "FilterPerspectiveEngine.h"
#include "FilterRotateWorker.h"
#include "FilterScaleWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageMath.h"
#include "ImageUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPerspectiveHalfPi = 1.5707963267948966;

// A missing, non-numeric or infinite value reads as 0, meaning no effect; other values are held
// within the limits.
double perspectiveReal(const QVariantMap &parameters, const char *key, double minimum, double maximum)
{
    bool ok = false;
    const double v = parameters.value(QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(v) ? qBound(minimum, v, maximum) : 0.0;
}

// The engine takes the corners in the order top left, top right, bottom right,
// bottom left; the models keep them as TL, TR, BR, BL in c.
void perspectiveSetCorners(FilterPerspectiveEngine *engine, const QPointF *c)
{
    // Without an engine the models only compute the corners.
    if (engine)
        engine->setCorners(c[0], c[1], c[2], c[3], true);
}

void perspectiveWriteCorners(const QPointF *c, QPointF *corners)
{
    if (!corners)
        return;
    // The last two change places: the caller receives top left, top right, bottom left, bottom
    // right.
    corners[0] = c[0];
    corners[1] = c[1];
    corners[2] = c[3];
    corners[3] = c[2];
}

} // namespace

// The shrinking model: a tilted edge gets shorter and the quadrilateral stays within the photo's
// size. The engine is left untouched when both tilts are 0; processImage() then either returns
// early or sets the rotated corners itself.
void FilterPerspectiveWorker::getPerspective(const QImage &image, const QVariantMap &parameters,
                                             FilterPerspectiveEngine *engine, QPointF *corners)
{
    const double W = image.width();
    const double H = image.height();
    const double px = perspectiveReal(parameters, "perspectiveX", -1, 1);
    const double py = perspectiveReal(parameters, "perspectiveY", -1, 1);
    QPointF c[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    if (px != 0) {
        // For 400 x 300 and a tilt of 0.5, k is about 0.707: the width drops to 282.8, and the
        // right edge runs from 43.9 to 256.1 while the left one keeps its full height.
        const double k = std::cos(kPerspectiveHalfPi * px);
        const double h = (1 - k) * H * 0.5;
        const double w = W * k;
        if (px < 0) {
            c[0] = {0, h};
            c[1] = {w, 0};
            c[2] = {w, H};
            c[3] = {0, H - h};
        } else {
            c[0] = {0, 0};
            c[1] = {w, h};
            c[2] = {w, H - h};
            c[3] = {0, H};
        }
        perspectiveSetCorners(engine, c);
    }
    if (py != 0) {
        const double k = std::cos(kPerspectiveHalfPi * py);
        // The vertical tilt builds on the corners the horizontal one left, so it starts from the
        // narrowed width, here 282, and not from W.
        const double X = std::trunc(c[1].x());
        const double w = (1 - k) * X * 0.5;
        c[2].ry() *= k;
        c[3].ry() *= k;
        if (py < 0) {
            c[0].rx() = w;
            c[1].rx() = X - w;
            c[2].rx() = X;
            c[3].rx() = 0;
        } else {
            c[1].rx() = X;
            c[2].rx() = X - w;
            c[3].rx() = w;
        }
        // Passes the combined corners, which take the place of those set after the horizontal
        // tilt.
        perspectiveSetCorners(engine, c);
    }
    perspectiveWriteCorners(c, corners);
}

// The growing model: one edge is enlarged and the opposite one keeps its length, so the
// quadrilateral exceeds the photo and corners may have negative coordinates.
void FilterPerspectiveWorker::getLensCorrection(const QImage &image, const QVariantMap &parameters,
                                                FilterPerspectiveEngine *engine, QPointF *corners)
{
    const double W = image.width();
    const double H = image.height();
    const double px = perspectiveReal(parameters, "perspectiveX", -1, 1);
    const double py = perspectiveReal(parameters, "perspectiveY", -1, 1);
    QPointF c[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    if (px != 0) {
        // The sine has the sign of the tilt, so subtracting it in the negative branch also
        // enlarges. For 400 x 300 and 0.5 it is about 0.707: the width becomes 682.8 and the left
        // edge runs from -212.1 to 512.1.
        const double s = std::sin(kPerspectiveHalfPi * px);
        if (px < 0) {
            c[0] = {0, 0};
            c[1] = {W - s * W, s * H};
            c[2] = {W - s * W, H - s * H};
            c[3] = {0, H};
        } else {
            c[0] = {0, -s * H};
            c[1] = {W + s * W, 0};
            c[2] = {W + s * W, H};
            c[3] = {0, H + s * H};
        }
        perspectiveSetCorners(engine, c);
    }
    if (py != 0) {
        const double s = std::sin(kPerspectiveHalfPi * py);
        // The bottom corners may differ in height after a horizontal tilt, so each is moved down
        // from its own position.
        const double Yr = std::trunc(c[2].y());
        const double Yl = std::trunc(c[3].y());
        if (py < 0) {
            // A negative tilt widens the bottom edge by W times the sine on each side, a positive
            // one the top edge; both move the bottom down.
            c[3] = {c[3].x() + W * s, Yl - H * s};
            c[2] = {c[2].x() - W * s, Yr - H * s};
        } else {
            c[0].rx() -= W * s;
            c[1].rx() += W * s;
            c[3].ry() = Yl + H * s;
            c[2].ry() = Yr + H * s;
        }
        perspectiveSetCorners(engine, c);
    }
    perspectiveWriteCorners(c, corners);
}

QImage FilterPerspectiveWorker::drawPattern(const QImage &image, const QVariantMap &parameters)
{
    CoBrush brush;
    brush.restore(parameters.value(QStringLiteral("backgroundBrush")).toString());
    // An invisible fill needs no canvas; the copy keeps the image's own format.
    if (brush.opacity() <= 0 || image.isNull())
        return image.copy();
    QImage canvas = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return QImage();
    // Fills the canvas, the fill centred on it, at the fill's opacity.
    FilterRotateWorker::fillImage(canvas, parameters);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Drawn over the fill, the photo lets it show only where pixels are transparent or partly so.
    painter.drawImage(0, 0, image);
    return canvas;
}

QImage FilterPerspectiveWorker::processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    if (source.isNull())
        return QImage();
    const double size = perspectiveReal(parameters, "size", 0, 1);
    const double px = perspectiveReal(parameters, "perspectiveX", -1, 1);
    const double py = perspectiveReal(parameters, "perspectiveY", -1, 1);
    const double angle = perspectiveReal(parameters, "angle", -360, 360);
    const bool crop = parameters.value(QStringLiteral("crop")).toBool();
    const bool keepSize = parameters.value(QStringLiteral("keepOriginalSize")).toBool();
    const bool lensModel = parameters.value(QStringLiteral("p_mode")).toInt() != 0;
    const bool withBackground = parameters.contains(QStringLiteral("backgroundBrush"));
    const int W = source.width();
    const int H = source.height();

    // The working source, with the margin around it.
    QImage S = source;
    // The margin is a share of the height on both axes: 0.1 of 300 adds 30 pixels, 15 on each
    // side. An odd margin puts its extra pixel at the right and bottom.
    const int m = qMin(int(size * H + 0.5), H);
    if (m >= 1) {
        S = ImageUtil::newTransparentImage(QSize(W + m, H + m), QImage::Format_ARGB32_Premultiplied);
        if (S.isNull())
            return QImage();
        QPainter painter(&S);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(m / 2, m / 2, W, H), source);
    }
    // Without tilt or rotation the crop and size switches have no effect, and the engine is not
    // needed.
    if (px == 0 && py == 0 && angle == 0)
        return withBackground ? drawPattern(S, parameters) : S;

    FilterPerspectiveEngine engine;
    // The engine lives on the stack and the kernel gets its address, so it must not go out of
    // scope before the run has ended.
    engine.setOverflowMethod(ImageMath::OverflowNone);
    engine.setBackgroundColor(0);
    engine.setRect(QRect(0, 0, S.width(), S.height()));
    QPointF c[4]; // TL, TR, BL, BR
    if (lensModel)
        getLensCorrection(source, parameters, &engine, c);
    else
        getPerspective(source, parameters, &engine, c);
    if (angle != 0) {
        const double a = angle * M_PI / 180.0;
        const double cs = std::cos(a), sn = std::sin(a);
        // Turns about the top left origin, clockwise on screen since y points down: at 90 degrees
        // (400, 0) moves to (0, 400). Turning about a corner does no harm, as the crop below
        // counts from the smallest coordinate.
        for (QPointF &p : c)
            p = QPointF(p.x() * cs - p.y() * sn, p.x() * sn + p.y() * cs);
        // Indices 3 and 2 are swapped back into the clockwise order the engine takes.
        engine.setCorners(c[0], c[1], c[3], c[2], true);
    }

    const QRect bounds = engine.transformedRect();
    // A full tilt in the shrinking model leaves almost no width, so each side is held at one pixel
    // or more.
    int outW = qMax(1, bounds.width());
    int outH = qMax(1, bounds.height());
    int offsetX = 0, offsetY = 0;
    if (crop) {
        int xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            xs[i] = int(c[i].x());
            ys[i] = int(c[i].y());
        }
        // The crop box spans the two middle coordinates of each axis. With the shrinking tilt of
        // 0.5 on 400 x 300, y sorts to 0, 43, 256, 300: offset 43, height 213.
        std::sort(xs, xs + 4);
        std::sort(ys, ys + 4);
        offsetX = xs[1] - xs[0];
        offsetY = ys[1] - ys[0];
        int width = xs[2] - xs[1];
        int height = ys[2] - ys[1];
        if (lensModel && keepSize) {
            // The box is limited to the working source's size, at the side of the edge that was
            // not enlarged. A positive vertical tilt of 0.5 on 300 rows gives height 512, cut to
            // 300 with offset 212, the lower part; otherwise the box keeps its upper start.
            if (height > S.height()) {
                height = S.height();
                if (py > 0)
                    offsetY = ys[2] - ys[0] - S.height();
            }
            if (width > S.width()) {
                width = S.width();
                if (px > 0)
                    offsetX = xs[2] - xs[0] - S.width();
            }
        }
        outW = qMax(1, width);
        outH = qMax(1, height);
    }
    // A tilt near a quarter turn in the lens model spreads the photo over several
    // times its area: beyond what the image layer holds the run fails.
    if (double(outW) * outH > double(FilterScaleWorker::kMaxPixels))
        return QImage();
    QImage rendered = ImageUtil::newImage(QSize(outW, outH), QImage::Format_ARGB32_Premultiplied);
    if (rendered.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Transform");
    req.setImages(S, rendered);
    QVariantMap band{{QStringLiteral("engine"), QVariant::fromValue(static_cast<void *>(&engine))}};
    // The offsets are passed only for a crop; without one the whole transformed rectangle is
    // rendered.
    if (crop) {
        band.insert(QStringLiteral("offsetX"), offsetX);
        band.insert(QStringLiteral("offsetY"), offsetY);
    }
    runThreadWorkerY(&req, band, false, progressStart, progressEnd);
    // An aborted run returns a null image, not a partly rendered one.
    if (isAborted())
        return QImage();
    S = QImage();

    QImage result = rendered;
    if (angle != 0 && keepSize) {
        result = ImageUtil::newTransparentImage(QSize(W, H), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return QImage();
        // The larger ratio fills the whole frame and cuts the excess. A 400 x 300 photo turned by
        // 90 degrees renders as 300 x 400, is scaled by 1.333 to 400 x 533 and loses rows at top
        // and bottom.
        const double s = qMax(double(H) / rendered.height(), double(W) / rendered.width());
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // With the origin at the frame's centre, drawing from minus half the rendered size keeps
        // the picture centred.
        painter.translate(W / 2, H / 2);
        painter.scale(s, s);
        painter.drawImage(-(rendered.width() / 2), -(rendered.height() / 2), rendered);
    }
    if (withBackground) {
        // After a fit to the original size this drops the larger rendering before another canvas
        // is allocated; otherwise result still shares it.
        rendered = QImage();
        return drawPattern(result, parameters);
    }
    return result;
}

FilterParamSpec FilterPerspectiveWorker::parameterSpec() const
{
    // The limits match those processImage() applies when it reads the values, so a change must be
    // made in both places.
    return FilterParamSpec()
        .addReal(QStringLiteral("size"), 0, 0, 1)
        .addReal(QStringLiteral("perspectiveX"), 0, -1, 1)
        .addReal(QStringLiteral("perspectiveY"), 0, -1, 1)
        .addReal(QStringLiteral("angle"), 0, -360, 360)
        .addBool(QStringLiteral("crop"), false)
        .addBool(QStringLiteral("keepOriginalSize"), false)
        .addInt(QStringLiteral("p_mode"), 0, 0, 1)
        .addText(QStringLiteral("backgroundBrush"), QString());
}

LV_FILTER_WORKER(FilterPerspectiveWorker);
