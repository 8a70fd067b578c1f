/*
 * Adds up the weight and the first moments of an image over a convex polygon, counting border
 * pixels by the share of them inside. The calls go set_image(), reset(), add_corner() around the
 * outline, rasterize(), then centroid(). rasterize() uses up the corners but adds to the sums, so
 * several polygons can be gathered before the next reset(). Edges run through pixel centres, and
 * corners must be pixels of the image, since they index the buffers unchecked.
 */
#include "OGFCoverageRasterizer.h"

#include "OGFGeom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OGF {

CoverageRasterizer::~CoverageRasterizer()
{
    _release();
}

// Sets the pointers to null so that it can run again, from set_image() and later from the
// destructor.
void CoverageRasterizer::_release()
{
    delete[] row_begin;
    delete[] row_end;
    row_begin = nullptr;
    row_end = nullptr;
    coverage.reset(nullptr);
    coverage_data = nullptr;
}

void CoverageRasterizer::set_image(Image *weights)
{
    _release();
    image = weights;
    width = weights->width;
    height = weights->height;
    // Points into the weight image's own buffer, so those pixels must outlive the calls to
    // rasterize().
    data = weights->data;
    bytes_per_pixel = weights->bytes_per_pixel;
    const int rows = std::max(width, height) + 1;
    row_begin = new int[size_t(rows)];
    row_end = new int[size_t(rows)];
    coverage.reset(new Image(Image::FLOAT64, weights->width, weights->height, weights->depth));
    coverage_data = reinterpret_cast<double *>(coverage->data);
}

void CoverageRasterizer::reset()
{
    mass = 0;
    moment_x = 0;
    moment_y = 0;
}

void CoverageRasterizer::add_corner(int x, int y)
{
    corner_x.push_back(x);
    corner_y.push_back(y);
}

// In pixel indices, as the moments are summed from x and y and not from pixel centres; zero mass
// gives (0, 0).
QPointF CoverageRasterizer::centroid() const
{
    return mass != 0 ? QPointF(moment_x / mass, moment_y / mass) : QPointF(0, 0);
}

void CoverageRasterizer::rasterize()
{
    const int n = int(corner_x.size());
    // The orientation needs three corners; fewer enclose nothing.
    if (n < 3 || !coverage_data) {
        corner_x.clear();
        corner_y.clear();
        return;
    }
    auto cov = [this](int x, int y) -> double & { return coverage_data[size_t(y) * size_t(width) + size_t(x)]; };

    int xLo = width - 1;
    int yLo = height - 1;
    int xHi = 0;
    int yHi = 0;
    for (int i = 0; i < n; ++i) {
        xLo = std::min(xLo, corner_x[size_t(i)]);
        yLo = std::min(yLo, corner_y[size_t(i)]);
        xHi = std::max(xHi, corner_x[size_t(i)]);
        yHi = std::max(yHi, corner_y[size_t(i)]);
    }
    // Only the polygon's box is prepared; the rest keeps values from earlier polygons. Rows start
    // as an empty span and pixels as fully covered, and each edge then subtracts what lies outside
    // it.
    for (int y = yLo; y <= yHi; ++y) {
        row_begin[y] = width - 1;
        row_end[y] = 0;
        for (int x = xLo; x <= xHi; ++x)
            cov(x, y) = 1.0;
    }

    const long long x0 = corner_x[0], y0 = corner_y[0];
    const long long x1 = corner_x[1], y1 = corner_y[1];
    const long long x2 = corner_x[2], y2 = corner_y[2];
    // The sign of the turn at the second corner, which lets corners come in either direction. For
    // (0,0), (4,0), (0,4) it is 16 < 0, false, so the rising-y edge from (4,0) to (0,4) bounds the
    // right.
    const bool negative = (y2 - y0) * (x1 - x0) < (y1 - y0) * (x2 - x0);

    Polygon2d &centres = corner_centres;
    centres.clear();
    for (int i = 0; i < n; ++i) {
        const int xs = corner_x[size_t(i)];
        const int ys = corner_y[size_t(i)];
        const int xe = corner_x[size_t((i + 1) % n)];
        const int ye = corner_y[size_t((i + 1) % n)];
        centres.push_back(QPointF(xs + 0.5, ys + 0.5));

        // The edge cuts these pixels in half. The end pixels are corners and get their exact value
        // later.
        if (ye == ys) {
            row_begin[ys] = std::min(row_begin[ys], std::min(xs, xe));
            row_end[ys] = std::max(row_end[ys], std::max(xs, xe));
            for (int x = std::min(xs, xe); x <= std::max(xs, xe); ++x)
                cov(x, ys) -= 0.5;
            continue;
        }
        const bool left = (ye < ys) != negative;
        int *bound = left ? row_begin : row_end;
        if (xe == xs) {
            for (int y = std::min(ys, ye); y <= std::max(ys, ye); ++y) {
                cov(xs, y) -= 0.5;
                bound[y] = xs;
            }
            continue;
        }

        const long long a = std::llabs(xe - xs);
        const long long b = std::llabs(ye - ys);
        const int sx = xe > xs ? 1 : -1;
        const int sy = ye > ys ? 1 : -1;
        // Tells which pixel of a row lies outermost: the last one reached when k is true, else the
        // first, so bound is set on leaving or on entering the row.
        const bool k = (xe > xs) != left;
        const double ab8 = 8.0 * double(a) * double(b);
        long long e = b - a;
        int x = xs;
        int y = ys;
        // Each step charges the pixel it enters. For a right edge from (0,0) to (4,2), e = -2 and
        // next = 2, so area = 4 / 64 = 0.0625; k is true, so 0.9375 goes and 0.0625 of pixel (1,0)
        // stays.
        auto xStep = [&] {
            const long long next = e + 2 * b;
            const double area = next > 0 ? double(e) * double(e) / ab8 : -double(e + b) / (2.0 * double(a));
            x += sx;
            cov(x, y) -= k ? 1.0 - area : area;
            e = next;
        };
        if (!k)
            bound[ys] = xs;
        while (y != ye) {
            // The walk never passes the edge's end column.
            while ((e < 0 || (e == 0 && !k)) && x != xe)
                xStep();
            if (k)
                bound[y] = x;
            const long long next = e - 2 * a;
            const double area = (double(e) * double(e) - (next > 0 ? double(next) * double(next) : 0.0)) / ab8;
            y += sy;
            cov(x, y) -= k ? area : 1.0 - area;
            e = next;
            if (!k)
                bound[y] = x;
        }
        while (x != xe)
            xStep();
        if (k)
            bound[ye] = xe;
    }

    // Corner pixels: the exact area of the pixel inside the polygon.
    Polygon2d &square = corner_square;
    // Assigned, not subtracted, so this must follow the edges, whose shares overlap at corners. A
    // large upright rectangle gets 0.25 in each.
    square.resize(4);
    Polygon2d &clipped = corner_clipped;
    for (int i = 0; i < n; ++i) {
        const double xi = corner_x[size_t(i)];
        const double yi = corner_y[size_t(i)];
        square[0] = QPointF(xi, yi);
        square[1] = QPointF(xi, yi + 1);
        square[2] = QPointF(xi + 1, yi + 1);
        square[3] = QPointF(xi + 1, yi);
        Geom::convex_clip_polygon(centres, square, clipped);
        cov(corner_x[size_t(i)], corner_y[size_t(i)]) = std::fabs(Geom::signed_area(clipped));
    }

    for (int y = yLo; y <= yHi; ++y) {
        for (int x = row_begin[y]; x <= row_end[y]; ++x) {
            // In a thin polygon two edges can charge one pixel and push it below zero.
            const double s = std::max(0.0, cov(x, y));
            float w = 0;
            const unsigned char *at = data + size_t(bytes_per_pixel) * (size_t(y) * size_t(width) + size_t(x));
            std::copy(at, at + sizeof(float), reinterpret_cast<unsigned char *>(&w));
            const double u = double(w) * s;
            mass += u;
            moment_x += x * u;
            moment_y += y * u;
        }
    }
    corner_x.clear();
    corner_y.clear();
}

} // namespace OGF
