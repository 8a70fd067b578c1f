/*
 * Draws the picture onto a transparent canvas and lays a rounded rectangular line over it. A QPen
 * collects the width, caps, joins and dashes, a path stroker turns the rectangle's outline into an
 * area with those settings, and the brush fills that area. The pen itself never draws, so each
 * setting that matters has to be copied to the stroker.
 */
#include "FilterBorderLineWorker.h"

#include "CoBrush.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "LinePatternComboBox.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

namespace {

constexpr int kMaxBorderLength = 65535;

// A dash pattern from outside with no positive length, or a negative one, draws solid.
void keepDashesDrawable(QPen &pen)
{
    if (pen.style() != Qt::CustomDashLine)
        return;
    qreal sum = 0;
    for (qreal part : pen.dashPattern()) {
        // A negative part latches the sum at -1, and later parts are no longer added. The lengths
        // 4, -1, 9 therefore end at -1 and draw solid, although their plain sum is positive.
        if (part < 0)
            sum = -1;
        if (sum >= 0)
            sum += part;
    }
    if (sum <= 0)
        pen.setStyle(Qt::SolidLine);
}

} // namespace

QImage FilterBorderLineWorker::processImage(const QImage &image, const QVariantMap &parameters, int, int)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return image;
    // A missing or non-numeric parameter reads as 0 here, not as the default in parameterSpec; the
    // result is then clamped to 0..maximum.
    auto number = [&](const char *key, int maximum) {
        return qBound(0, parameters.value(QLatin1String(key)).toInt(), maximum);
    };
    const int thickness = number("thickness", kMaxBorderLength);
    const int inside = number("inside", kMaxBorderLength);
    const int round = number("round", 100);
    const int opacity = number("opacity", 100);
    const QImage source = prepareSourceImage(image);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, w, h), source);

    QPen pen;
    if (parameters.value(QStringLiteral("cap")).toString() == QLatin1String("square")) {
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    pen.setWidth(thickness);
    LinePatternComboBox::setDashPattern(pen, parameters.value(QStringLiteral("pattern")).toString());
    keepDashesDrawable(pen);

    // The radius is taken from the whole picture, not the inset rectangle. For 400 × 300, round 50
    // gives 75 and round 100 gives 150, half the shorter side. The product is formed in 64 bits so
    // it cannot overflow.
    const int radius = int(qint64(qMin(w, h)) * round / 200);
    QPainterPath path;
    // The rectangle shrinks by inside at both ends: 400 × 300 with inside 10 leaves 380 × 280. The
    // stroke is centred on this outline, so half the thickness falls on either side.
    path.addRoundedRect(QRectF(inside, inside, w - 2.0 * inside, h - 2.0 * inside), radius, radius, Qt::AbsoluteSize);
    QPainterPathStroker stroker;
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setWidth(pen.widthF());
    stroker.setMiterLimit(pen.miterLimit());
    // A dash pattern is copied just for a custom dash line, so a pen that keepDashesDrawable has
    // reset to solid gives an unbroken stroke.
    if (pen.style() == Qt::CustomDashLine) {
        stroker.setDashPattern(pen.dashPattern());
        stroker.setDashOffset(pen.dashOffset());
    }
    const QPainterPath stroke = stroker.createStroke(path);

    CoBrush fill;
    fill.restore(parameters.value(QStringLiteral("brush")).toString());
    // A fully transparent brush skips the drawing, and the picture is returned without a line.
    if (fill.opacity() > 0) {
        painter.setPen(Qt::NoPen);
        QBrush brush = fill.qBrush(QSizeF(w, h), QSizeF(-1, -1));
        // The translation is applied after the brush's own transform and moves its origin to the
        // picture's centre.
        brush.setTransform(brush.transform() * QTransform::fromTranslate(w / 2, h / 2));
        // Set after the picture has been drawn, so the opacity affects the line alone.
        painter.setOpacity(opacity / 100.0);
        painter.fillPath(stroke, brush);
    }
    painter.end();
    return result;
}

FilterParamSpec FilterBorderLineWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("thickness"), 2, 0, kMaxBorderLength)
        .addInt(QStringLiteral("inside"), 0, 0, kMaxBorderLength)
        .addInt(QStringLiteral("round"), 0, 0, 100)
        .addInt(QStringLiteral("opacity"), 100, 0, 100)
        .addText(QStringLiteral("brush"), QString())
        .addText(QStringLiteral("pattern"), QString())
        .addText(QStringLiteral("cap"), QStringLiteral("square"));
}

LV_FILTER_WORKER(FilterBorderLineWorker);
