/*
 * Finds corners in two scans. The first compares each pixel with the circle around it and stores a
 * response where few neighbours are alike and they lie to one side; the second keeps the responses
 * that are highest in their neighbourhood. Both leave a margin of 5 pixels, so that reads up to 3
 * pixels away stay inside the image.
 */
#include "LowPolyCorners.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace LowPolyCorners {

namespace {

struct MaskOffset
{
    int dx;
    int dy;
};

// The 36 neighbours of the radius-3 circle, row by row.
std::vector<MaskOffset> susanMask()
{
    // The rows hold 3, 5, 7, 7, 7, 5 and 3 pixels, 37 in all, less the centre.
    std::vector<MaskOffset> mask;
    const int halfWidths[] = {1, 2, 3, 3, 3, 2, 1};
    for (int row = 0; row < 7; ++row) {
        const int dy = row - 3;
        for (int dx = -halfWidths[row]; dx <= halfWidths[row]; ++dx)
            if (dx != 0 || dy != 0)
                mask.push_back({dx, dy});
    }
    return mask;
}

int roundAway(double a)
{
    return a >= 0 ? int(a + 0.5) : int(a - 0.5);
}

} // namespace

QVector<QPoint> detect(const QImage &source)
{
    QVector<QPoint> corners;
    const QImage image =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    if (w < 11 || h < 11)
        return corners;

    // table(k) for k = I(centre) − I(other), at entry 258 + k.
    std::vector<unsigned char> table(516, 0);
    // The value is 100 * exp(-(k / 30)^6), truncated: 100 for equal pixels, 98 at a difference of
    // 15, 36 at 30 and 0 at 60.
    for (int k = -256; k <= 255; ++k) {
        float t = float(k) / 30.0f;
        t = t * t;
        t = t * t * t;
        table[size_t(258 + k)] = (unsigned char)(100.0f * std::exp(-t));
    }
    table[258 + 256] = 0;
    auto similarity = [&](int centre, int other) { return int(table[size_t(258 + centre - other)]); };
    auto brightness = [&](int x, int y) { return int(image.constScanLine(y)[4 * x + 2]); };

    const std::vector<MaskOffset> mask = susanMask();
    std::vector<int> response(size_t(w) * size_t(h), 0);
    for (int y = 5; y < h - 5; ++y) {
        for (int x = 5; x < w - 5; ++x) {
            const int centre = brightness(x, y);
            // The centre counts as fully like itself, so n can reach 3700.
            int n = 100;
            int gx = 0;
            int gy = 0;
            bool dropped = false;
            for (const MaskOffset &m : mask) {
                const int u = similarity(centre, brightness(x + m.dx, y + m.dy));
                n += u;
                gx += u * m.dx;
                gy += u * m.dy;
                // Similarities are never negative, so n can't fall again; 1850 is half of 3700.
                if (n >= 1850) {
                    dropped = true;
                    break;
                }
            }
            if (dropped)
                continue;
            // The similar pixels must lean clearly to one side: at n = 1000 the vector (gx, gy)
            // has to be longer than about 707.
            if (gx * gx + gy * gy <= (n * n) / 2)
                continue;
            int sum = 0;
            // Walks three pixels along the longer axis, so q stays within -1 and 1. For gx = -40
            // and gy = 20 the offsets are (-1, 1), (-2, 1) and (-3, 2).
            if (gy * gy < gx * gx) {
                const int s = gx > 0 ? 1 : -1;
                const float q = float(gy) / float(std::abs(gx));
                for (int step = 1; step <= 3; ++step)
                    sum += similarity(centre, brightness(x + step * s, y + roundAway(double(float(step) * q))));
            } else {
                // gy can't be 0 here, as the test above has ruled out a zero vector.
                const int s = gy > 0 ? 1 : -1;
                const float q = float(gx) / float(std::abs(gy));
                for (int step = 1; step <= 3; ++step)
                    sum += similarity(centre, brightness(x + roundAway(double(float(step) * q)), y + step * s));
            }
            if (sum > 290)
                response[size_t(y) * size_t(w) + size_t(x)] = 1850 - n;
        }
    }

    for (int y = 5; y < h - 5; ++y) {
        for (int x = 5; x < w - 5; ++x) {
            const int r = response[size_t(y) * size_t(w) + size_t(x)];
            if (r <= 0)
                continue;
            bool corner = true;
            for (int dy = -3; dy <= 3 && corner; ++dy) {
                for (int dx = -3; dx <= 3 && corner; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int other = response[size_t(y + dy) * size_t(w) + size_t(x + dx)];
                    // Strictly above the ones before it in scan order, at least the ones after.
                    const bool before = dy < 0 || (dy == 0 && dx < 0);
                    // Of two equal responses close together, the earlier one wins, so a tie yields
                    // one corner and not two or none.
                    corner = before ? r > other : r >= other;
                }
            }
            if (!corner)
                continue;
            corners.append(QPoint(x, y));
            if (corners.size() >= kMaxCorners)
                return corners;
        }
    }
    return corners;
}

} // namespace LowPolyCorners
