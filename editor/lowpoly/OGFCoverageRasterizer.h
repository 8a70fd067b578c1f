#pragma once

#include "OGFImage.h"

#include <QPointF>

#include <vector>

namespace OGF {

// Integrates a single-channel FLOAT32 weight image over a convex polygon of pixel
// indices with area coverage: the polygon runs through the corners' pixel centres
// and each pixel counts with the part of its square inside it, the weight of pixel
// (x, y) acting at (x, y). Keeps its buffers between polygons; one thread.
class CoverageRasterizer
{
public:
    CoverageRasterizer() = default;
    ~CoverageRasterizer();
    CoverageRasterizer(const CoverageRasterizer &) = delete;
    CoverageRasterizer &operator=(const CoverageRasterizer &) = delete;

    // Attaches a weight image (not owned) and makes the row bounds and coverage
    // buffers of its size.
    void set_image(Image *image);
    // The sums to 0; rasterize only adds to them.
    void reset();
    // Callers clamp the corner to the image first.
    void add_corner(int x, int y);
    // Adds the polygon of the added corners to the sums, then forgets the corners. A
    // polygon of fewer than three corners adds nothing.
    void rasterize();
    // The weighted centroid, (0, 0) without mass.
    QPointF centroid() const;

    Image *image = nullptr;
    int width = 0;
    int height = 0;
    unsigned char *data = nullptr;
    int bytes_per_pixel = 0;
    int *row_begin = nullptr;
    int *row_end = nullptr;
    SmartPointer<Image> coverage;
    double *coverage_data = nullptr;
    std::vector<int> corner_x;
    std::vector<int> corner_y;
    double mass = 0;
    double moment_x = 0;
    double moment_y = 0;

private:
    void _release();

    // Working polygons of rasterize(), kept between cells.
    std::vector<QPointF> corner_centres;
    std::vector<QPointF> corner_square;
    std::vector<QPointF> corner_clipped;
};

} // namespace OGF
