#include "FilterReflectionWorker.h"

#include "CoBrush.h"
#include "FilterPerspectiveEngine.h"
#include "FilterKernelRegistry.h"
#include "FilterRotateWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "KernelBand.h"
#include "MathUtil.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

double reflectionReal(const QVariantMap &parameters, const char *key, double defaultValue)
{
    bool ok = false;
    const double v = parameters.value(QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(v) ? v : defaultValue;
}

// The background filled by "backgroundBrush" and drawn behind what image holds;
// nothing to draw for a transparent fill. False when its memory cannot be had.
bool reflectionBackground(QImage &image, const QVariantMap &parameters)
{
    CoBrush fill(Qt::transparent, QString(), 0);
    const QVariant saved = parameters.value(QStringLiteral("backgroundBrush"));
    if (saved.isValid())
        fill.restore(saved.toString());
    if (fill.opacity() <= 0)
        return true;
    QImage background = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (background.isNull())
        return false;
    FilterRotateWorker::fillImage(background, parameters);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.drawImage(0, 0, background);
    return true;
}

// Rows "startY" .. "endY" - 1 of the canvas: above the photo's height the photo's
// own rows (onto transparency the result is the source: copied, not blended), below
// it the "strip" rows of the photo upside down under a fade from transparent to
// "alpha". Each block of rows is painted through an image of its own rows only, so
// that the threads' painters never share pixels.
void kernelReflectionCanvas(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    const int Rh = band.value(QStringLiteral("strip")).toInt();
    const double alpha = band.value(QStringLiteral("alpha")).toDouble();
    const int limit = qMin(req->dstHeight, H + Rh);
    if (!req->src || !req->dst || req->dstWidth < W || limit <= 0)
        return;
    runner->initProgress(req, band.value(QStringLiteral("startY")).toInt(), band.value(QStringLiteral("endY")).toInt());
    const QImage source(req->src, W, H, req->srcBytesPerLine, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient fade(0, H - Rh, 0, H);
    for (int i = 0; i <= 200; ++i) {
        const double at = i / 200.0;
        fade.setColorAt(at, QColor(255, 255, 255, int(std::sin(at * M_PI / 2) * alpha)));
    }
    KernelBand::RowBlocks blocks(req, band, limit, 64, 16, runner);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < qMin(bottom, H); ++y)
            std::memcpy(req->dst + qint64(y) * req->dstBytesPerLine, req->src + qint64(y) * req->srcBytesPerLine,
                        size_t(W) * 4);
        const int first = qMax(top, H);
        if (first >= bottom)
            continue;
        QImage rows(req->dst + qint64(first) * req->dstBytesPerLine, W, bottom - first, req->dstBytesPerLine,
                    QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&rows);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Canvas row 2H - 1 - y shows the photo's row y.
        painter.translate(0, -first);
        painter.scale(1, -1);
        painter.translate(0, -2 * H);
        painter.fillRect(QRect(QPoint(0, H - Rh), QPoint(W - 1, H - 1)), fade);
        // The mirrored photo takes the strip's alpha.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(QRect(0, 0, W, H), source);
    }
}

} // namespace

QImage FilterReflectionWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                            int progressEnd)
{
    if (image.isNull())
        return QImage();
    const double size = reflectionReal(parameters, "refSize", 0.5);
    const double level = qBound(1.0, reflectionReal(parameters, "refSlope", 1.0), 2.0);
    // At a quarter turn the far edge would shrink to nothing and its mapping divide
    // by zero: the turn stays within the panel's range.
    const double turn = qBound(-0.5, reflectionReal(parameters, "refPerspective", 0.0), 0.5);

    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const int W = source.width();
    const int H = source.height();
    const int Rh = qMin(MathUtil::neari(size * H), H);
    if (Rh < 1)
        return image;

    // Zeroed by the system: no clearing pass.
    QImage canvas = ImageUtil::newTransparentImage(QSize(W, H + Rh), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return QImage();
    const int S = progressStart;
    const int E = progressEnd;
    const int step = int((E - S) * (turn == 0 ? 0.2 : 0.05));
    // The photo's rows and the strip's, in blocks of rows over the threads.
    FilterThreadWorkerReq strip;
    strip.name = QStringLiteral("ReflectionCanvas");
    strip.setImages(source, canvas);
    runThreadWorkerY(&strip, {{QStringLiteral("alpha"), ((level - 1) * -0.5 + 1) * 255}, {QStringLiteral("strip"), Rh}},
                     false, S, S + 4 * step);
    if (isAborted())
        return QImage();
    progressChanged(S + 5 * step);

    if (turn == 0) {
        if (!reflectionBackground(canvas, parameters))
            return QImage();
        progressChanged(E);
        return canvas;
    }

    const int W4 = canvas.width();
    const int H4 = canvas.height();
    FilterPerspectiveEngine engine;
    engine.setOverflowMethod(ImageMath::OverflowNone);
    engine.setBackgroundColor(0);
    engine.setRect(QRect(0, 0, W4, H4));
    const float q = std::cos(float(turn * M_PI / 2));
    const double d = (1 - q) * H4 * 0.5;
    const double right = W4 * double(q);
    if (turn < 0)
        engine.setCorners(QPointF(0, d), QPointF(right, 0), QPointF(right, H4), QPointF(0, H4 - d), true);
    else
        engine.setCorners(QPointF(0, 0), QPointF(right, d), QPointF(right, H4 - d), QPointF(0, H4), true);
    const QRect rect = engine.transformedRect();
    QImage output = ImageUtil::newImage(QSize(qMax(1, rect.width()), qMax(1, rect.height())),
                                        QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Transform");
    req.setImages(canvas, output);
    runThreadWorkerY(&req, {{QStringLiteral("engine"), QVariant::fromValue(static_cast<void *>(&engine))}}, false,
                     S + 5 * step, E);
    if (isAborted())
        return QImage();
    // The turned canvas is drawn; its memory goes before the background's comes.
    canvas = QImage();
    if (!reflectionBackground(output, parameters))
        return QImage();
    return output;
}

FilterParamSpec FilterReflectionWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addReal(QStringLiteral("refSize"), 0.5, 0.1, 1)
        .addReal(QStringLiteral("refSlope"), 1.2, 1, 2)
        .addReal(QStringLiteral("refPerspective"), 0, -0.5, 0.5)
        .addText(QStringLiteral("backgroundBrush"), QString());
}

LV_FILTER_WORKER(FilterReflectionWorker);

LV_FILTER_KERNEL("ReflectionCanvas", kernelReflectionCanvas, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addReal(QStringLiteral("alpha"), 255, 0, 255)
                     .addInt(QStringLiteral("strip"), 1, 1, 1 << 30));
