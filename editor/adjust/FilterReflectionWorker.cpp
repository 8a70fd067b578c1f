#include "FilterReflectionWorker.h"

#include "CoBrush.h"
#include "FilterPerspectiveEngine.h"
#include "FilterRotateWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "MathUtil.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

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
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        progressChanged(S + step);
        // Onto transparency the photo's own pixels are the result: copied, not blended.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        progressChanged(S + 2 * step);

        // Logical row y lands on canvas row 2H - 1 - y: the strip below the photo
        // shows the photo's rows upside down.
        painter.save();
        painter.scale(1, -1);
        painter.translate(0, -2 * H);
        const double alpha = ((level - 1) * -0.5 + 1) * 255;
        QLinearGradient fade(0, H - Rh, 0, H);
        for (int i = 0; i <= 200; ++i) {
            const double at = i / 200.0;
            fade.setColorAt(at, QColor(255, 255, 255, int(std::sin(at * M_PI / 2) * alpha)));
        }
        painter.fillRect(QRect(QPoint(0, H - Rh), QPoint(W - 1, H - 1)), fade);
        progressChanged(S + 3 * step);
        // The mirrored photo takes the strip's alpha; the photo above is untouched.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(QRect(0, 0, W, H), source);
        painter.restore();
        progressChanged(S + 4 * step);
    }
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
