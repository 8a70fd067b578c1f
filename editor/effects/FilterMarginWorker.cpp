/*
 * Paints a picture onto a new transparent canvas, with an optional fill beneath it and an optional
 * clip that cuts its edges or corners. The lengths are bounded first and the canvas size is
 * checked before anything is allocated. The fill is painted next, then the clip is set, and the
 * picture comes last, so the fill shows wherever the clip holds the picture back.
 */
#include "FilterMarginWorker.h"

#include "CoBrush.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>

QImage FilterMarginWorker::processImage(const QImage &image, const QVariantMap &parameters, int, int)
{
    // A missing key reads as 0 and a negative length is raised to 0.
    auto length = [&](const char *key) { return qBound(0, parameters.value(QLatin1String(key)).toInt(), kMaxMargin); };
    const int round = length("round");
    const int top = length("marginTop");
    const int bottom = length("marginBottom");
    const int left = length("marginLeft");
    const int right = length("marginRight");
    const bool inside = parameters.value(QStringLiteral("inside")).toBool();
    const int w = image.width();
    const int h = image.height();
    // 64 bits are needed for the product below: a 1000 pixel square with full margins is 132070 on
    // a side, about 17 billion pixels.
    const qint64 outW = inside ? w : qint64(w) + left + right;
    const qint64 outH = inside ? h : qint64(h) + top + bottom;
    // This comes before the size limit and the conversion, so an unframed picture returns in its
    // own format whatever its size.
    if (w <= 0 || h <= 0 || (top == 0 && bottom == 0 && left == 0 && right == 0 && round == 0))
        return image;
    if (outW * outH > FilterScaleWorker::kMaxPixels)
        return QImage();
    const QImage source = prepareSourceImage(image);
    QImage result = ImageUtil::newTransparentImage(QSize(int(outW), int(outH)), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();

    QPainter painter(&result);
    CoBrush fill;
    fill.restore(parameters.value(QStringLiteral("backgroundBrush")).toString());
    if (fill.opacity() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        QBrush brush = fill.qBrush(QSizeF(result.size()), QSizeF(-1, -1));
        // The translation is applied after the brush's own transform, so the fill is laid out
        // around the canvas centre.
        const QPoint centre = result.rect().center();
        brush.setTransform(brush.transform() * QTransform::fromTranslate(centre.x(), centre.y()));
        // The mode and the opacity stay for the picture drawn next.
        painter.setOpacity(qMin(fill.opacity(), 255) / 255.0);
        painter.fillRect(result.rect(), brush);
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // For a 100 x 80 picture with margins of 10, the window is 80 x 60 at (10, 10) when inside,
    // otherwise 100 x 80 at (10, 10) on a 120 x 100 canvas. Inside margins wider than the picture
    // leave an empty window.
    const QRect window = inside ? QRect(left, top, qMax(0, w - left - right), qMax(0, h - top - bottom))
                                : QRect(left, top, w, h);
    if (round > 0) {
        QPainterPath clip;
        clip.addRoundedRect(window, round, round, Qt::AbsoluteSize);
        painter.setClipPath(clip);
    } else if (inside) {
        painter.setClipRect(window);
    }
    // With "inside" the picture is drawn whole and unscaled at the origin, and the clip alone
    // hides its edges.
    painter.drawImage(inside ? QRect(0, 0, w, h) : window, source);
    painter.end();
    return result;
}

FilterParamSpec FilterMarginWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addBool(QStringLiteral("inside"), false)
        .addInt(QStringLiteral("marginTop"), 0, 0, kMaxMargin)
        .addInt(QStringLiteral("marginBottom"), 0, 0, kMaxMargin)
        .addInt(QStringLiteral("marginLeft"), 0, 0, kMaxMargin)
        .addInt(QStringLiteral("marginRight"), 0, 0, kMaxMargin)
        .addInt(QStringLiteral("round"), 0, 0, kMaxMargin)
        .addText(QStringLiteral("backgroundBrush"), QString());
}

LV_FILTER_WORKER(FilterMarginWorker);
