#pragma once

// Focus shapes as the shape control stores them, and the blend of a tool's result
// through such a mask as one painter over the whole picture gives it: what the mask
// worker's bands and strips must come out as, at any thread count.

#include "../kernels/KernelHarness.h"
#include "EditorGradientRubberBand.h"
#include "EditorMaskContext.h"

#include <QBrush>
#include <QPainter>

namespace MaskFixtures {

// A shape of one of the focus kinds (circular, linear, reflected) about a point
// near the middle of a picture of size, as an adjustment mask's parameters.
inline QVariantMap focusShape(int mode, const QSize &size, double angle, bool inverted)
{
    const double w = size.width(), h = size.height();
    const bool circular = mode == EditorGradientRubberBand::Circular;
    const QVariant inner = circular ? QVariant(QPointF(w / 9, h / 7)) : QVariant(h / 9);
    const QVariant outer = circular ? QVariant(QPointF(w / 3, h / 3)) : QVariant(h / 3);
    return {{"mode", "shape"},
            {"size", QSizeF(size)},
            {"shapeParameters", QVariantMap{{"mode", mode},
                                            {"inverted", inverted},
                                            {"rect", QRectF(QPointF(0, 0), QSizeF(size))},
                                            {"innerPoint", inner},
                                            {"outerPoint", outer},
                                            {"center", QPointF(w * 0.47, h * 0.53)},
                                            {"angle", angle}}}};
}

// One channel as the weight w mixes it: the share of the source in single
// precision, the mix in double, truncated.
inline int mixed(int source, int filtered, int w)
{
    const double d = float(255 - w) / 255.0f;
    return int(source * d + filtered * (1.0 - d));
}

// The blend of filtered into source through the shape mask: its brush filled over
// a transparent picture by one painter, the alpha of each pixel its weight; 255
// the filtered pixel, 0 the source one, else every channel mixed and the colours
// held to the new alpha.
inline QImage wholePainterBlend(const QImage &source, const QImage &filtered, const QVariantMap &mask)
{
    QImage weights(source.size(), QImage::Format_ARGB32_Premultiplied);
    weights.fill(0);
    QBrush brush;
    if (EditorMaskContext::createShapeBrush(mask.value("shapeParameters").toMap(), QSizeF(source.size()), brush)) {
        QPainter painter(&weights);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.fillRect(QRectF(weights.rect()), brush);
    }
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const int w = qAlpha(KernelHarness::at(weights, x, y));
            const QRgb s = KernelHarness::at(source, x, y), f = KernelHarness::at(filtered, x, y);
            if (w == 0 || w == 255) {
                KernelHarness::setAt(out, x, y, w == 0 ? s : f);
                continue;
            }
            const int a = mixed(qAlpha(s), qAlpha(f), w);
            KernelHarness::setAt(out, x, y,
                                 qRgba(qMin(a, mixed(qRed(s), qRed(f), w)), qMin(a, mixed(qGreen(s), qGreen(f), w)),
                                       qMin(a, mixed(qBlue(s), qBlue(f), w)), a));
        }
    }
    return out;
}

} // namespace MaskFixtures
