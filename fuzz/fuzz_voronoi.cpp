// Point sets as the stippler hands them to the Voronoi generator: the bytes as pairs
// of floats (non-finite ones dropped, up to 4,096 points), clamped around a fixed
// 1024 x 768 rectangle. The first byte's bits snap the points to a coarse grid
// (repeated and collinear sites) and append a vertical run of collinear sites.
// Every segment must be finite and lie inside the rectangle.
#include "FuzzSupport.h"

#include "VoronoiDiagramGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr int kMaxPoints = 4096;
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 1 + kMaxPoints * 2 * sizeof(float), &control, &rest))
        return 0;

    std::vector<float> xs, ys;
    const int pairs = rest.size() / int(2 * sizeof(float));
    for (int i = 0; i < pairs; ++i) {
        float p[2];
        std::memcpy(p, rest.constData() + i * 2 * sizeof(float), sizeof(p));
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            continue;
        float x = std::min(std::max(p[0], -256.f), 1280.f);
        float y = std::min(std::max(p[1], -256.f), 1024.f);
        if (control & 1) {
            x = std::round(x / 64) * 64;
            y = std::round(y / 64) * 64;
        }
        xs.push_back(x);
        ys.push_back(y);
    }
    if (control & 2) {
        for (int i = 0; i < 16 && int(xs.size()) < kMaxPoints; ++i) {
            xs.push_back(512);
            ys.push_back(float(i * 48));
        }
    }

    const float minX = 0, maxX = 1024, minY = 0, maxY = 768;
    VoronoiDiagramGenerator gen;
    if (!gen.generateVoronoi(xs.data(), ys.data(), int(xs.size()), minX, maxX, minY, maxY, 0))
        return 0;
    const float tolerance = 0.5f;
    for (const ClippedEdge *e = gen.edges(); e; e = e->next) {
        for (float v : {e->x1, e->y1, e->x2, e->y2})
            if (!std::isfinite(v))
                std::abort();
        if (std::min(e->x1, e->x2) < minX - tolerance || std::max(e->x1, e->x2) > maxX + tolerance
            || std::min(e->y1, e->y2) < minY - tolerance || std::max(e->y1, e->y2) > maxY + tolerance)
            std::abort();
    }
    return 0;
}
