#include "FilterPerspectiveEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Limits a mapped position; one that is not a number reads as far outside.
inline __attribute__((always_inline)) float limitPosition(double v)
{
    if (std::isnan(v))
        return -65536.0f;
    return float(v < -65536.0 ? -65536.0 : v > 65536.0 ? 65536.0 : v);
}

// Rows of positions get an AVX2 version beside the baseline one.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LV_ENGINE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LV_ENGINE_CLONES
#endif

} // namespace

FilterPerspectiveEngine::FilterPerspectiveEngine() = default;

void FilterPerspectiveEngine::setCorners(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4,
                                         bool inverse)
{
    mCorners[0] = p1;
    mCorners[1] = p2;
    mCorners[2] = p4;
    mCorners[3] = p3;

    const double x0 = p1.x(), y0 = p1.y(), x1 = p2.x(), y1 = p2.y();
    const double x2 = p3.x(), y2 = p3.y(), x3 = p4.x(), y3 = p4.y();
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    double a, b, d, e, g, h;
    if (sx == 0.0 && sy == 0.0) {
        g = h = 0.0;
        a = x1 - x0;
        b = x2 - x1;
        d = y1 - y0;
        e = y2 - y1;
    } else {
        const double det = (x1 - x2) * (y3 - y2) - (y1 - y2) * (x3 - x2);
        if (det == 0.0) {
            g = h = 1.0;
        } else {
            g = (sx * (y3 - y2) - (x3 - x2) * sy) / det;
            h = ((x1 - x2) * sy - (y1 - y2) * sx) / det;
        }
        a = x1 - x0 + g * x1;
        b = x3 - x0 + h * x3;
        d = y1 - y0 + g * y1;
        e = y3 - y0 + h * y3;
    }
    const double tx = x0, ty = y0;
    if (inverse) {
        const double m[9] = {e - ty * h, tx * h - b, b * ty - tx * e, ty * g - d, a - tx * g,
                             tx * d - a * ty, d * h - e * g, b * g - a * h, a * e - b * d};
        std::copy(m, m + 9, mMatrix);
    } else {
        const double m[9] = {a, b, tx, d, e, ty, g, h, 1.0};
        std::copy(m, m + 9, mMatrix);
    }
    mInverse = inverse;
}

QRect FilterPerspectiveEngine::transformedRect() const
{
    double minX = mCorners[0].x(), maxX = minX, minY = mCorners[0].y(), maxY = minY;
    for (const QPointF &p : mCorners) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRect(QPoint(int(minX), int(minY)), QPoint(int(maxX) - 1, int(maxY) - 1));
}

void FilterPerspectiveEngine::transformInverse(int x, int y, float *out) const
{
    transformInverseRow(x, y, 1, out);
}

namespace {

// One position of a mapping (m, inverse) into a W x H source; inlined into both
// the per-pixel and the row operation, so that they give the same floats.
template <bool inverse>
inline __attribute__((always_inline)) void mapPoint(const double *m, double W, double H, int x, int y, float *out)
{
    double u, v;
    if (inverse) {
        const double w = m[6] * x + m[7] * y + m[8];
        u = (m[0] * x + m[1] * y + m[2]) * W / w;
        v = (m[3] * x + m[4] * y + m[5]) * H / w;
    } else {
        const double px = x / W, py = y / H;
        const double w = m[6] * px + m[7] * py + m[8];
        u = (m[0] * px + m[1] * py + m[2]) / w;
        v = (m[3] * px + m[4] * py + m[5]) / w;
    }
    out[0] = limitPosition(u);
    out[1] = limitPosition(v);
}

// One clone for both directions (multiversioned functions cannot be templates
// everywhere).
LV_ENGINE_CLONES void mapRow(bool inverse, const double *m, double W, double H, int x, int y, int count, float *out)
{
    if (inverse) {
        for (int i = 0; i < count; ++i)
            mapPoint<true>(m, W, H, x + i, y, out + 2 * i);
    } else {
        for (int i = 0; i < count; ++i)
            mapPoint<false>(m, W, H, x + i, y, out + 2 * i);
    }
}

} // namespace

void FilterPerspectiveEngine::transformInverseRow(int x, int y, int count, float *out) const
{
    const QRect r = rect();
    const double W = double(r.right() + 1 - r.left());
    const double H = double(r.bottom() + 1 - r.top());
    mapRow(mInverse, mMatrix, W, H, x, y, count, out);
}

QPointF FilterPerspectiveEngine::getPerspectivePoint(QPointF point) const
{
    // Corners in setCorners order: top left, top right, bottom right, bottom left.
    // Wherever a difference of two equal values would divide, 0.001 is added to
    // the second one first.
    double x0 = mCorners[0].x(), y0 = mCorners[0].y();
    double x1 = mCorners[1].x(), y1 = mCorners[1].y();
    double x2 = mCorners[3].x(), y2 = mCorners[3].y();
    double x3 = mCorners[2].x(), y3 = mCorners[2].y();
    if (x1 == x2)
        x2 += 0.001;
    if (x0 == x3)
        x3 += 0.001;
    if (x0 == x1)
        x1 += 0.001;
    if (x3 == x2)
        x2 += 0.001;

    double sR = (y1 - y2) / (x1 - x2);
    double sL = (y0 - y3) / (x0 - x3);
    double sT = (y0 - y1) / (x0 - x1);
    double sB = (y3 - y2) / (x3 - x2);
    if (sR == sL)
        sL += 0.001;
    if (sT == sB)
        sB += 0.001;

    // Vanishing points of the left and right edges, and of the top and bottom ones.
    const double v1x = (y0 - y1 + x1 * sR - x0 * sL) / (sR - sL);
    const double v1y = y1 + sR * (v1x - x1);
    double v2x = (y2 - y1 + x1 * sT - x2 * sB) / (sT - sB);
    const double v2y = y1 + sT * (v2x - x1);

    if (v1x == v2x)
        v2x += 0.001;
    const double sH = (v1y - v2y) / (v1x - v2x);
    if (sH == sT)
        sT += 0.001;
    if (sH == sR)
        sR += 0.001;

    // The horizon's parallel through the bottom left corner meets the top edge in
    // A and the right edge in B.
    const double ax = (y0 - y3 + x3 * sH - x0 * sT) / (sH - sT);
    const double ay = y3 + sH * (ax - x3);
    const double bx = (y1 - y3 + x3 * sH - x1 * sR) / (sH - sR);
    const double by = y3 + sH * (bx - x3);

    const QRect r = rect();
    const double tv = (r.bottom() - point.y()) / double(r.bottom() - r.top());
    const double tu = (point.x() - r.left()) / double(r.right() - r.left());
    double qx = x3 + tv * (ax - x3);
    const double qy = y3 + tv * (ay - y3);
    double rx = x3 + tu * (bx - x3);
    const double ry = y3 + tu * (by - y3);

    if (qx == v2x)
        qx += 0.001;
    if (rx == v1x)
        rx += 0.001;
    const double s1 = (v2y - qy) / (v2x - qx);
    double s2 = (v1y - ry) / (v1x - rx);
    if (s1 == s2)
        s2 += 0.001;
    const double X = (v2x * s1 - v1x * s2 + v1y - v2y) / (s1 - s2);
    const double Y = (X - qx) * s1 + qy;
    return QPointF(X, Y);
}
