#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Single-image haze removal on whole images and byte planes, on the calling
// thread: the dark channel (the smallest colour component of every pixel), the
// airlight (the brightest value of a plane), the atmospheric veil (two 11 x 11
// medians of the dark channel, FilterMedianEngine), the transmission it leaves and
// the haze-free pixels, joined by doDehaze. The dehaze tool runs the same steps
// band-parallel on its kernels and takes only estimateA from here.
//
// Images hold 32-bit pixels (0xAARRGGBB) of width x height, planes width x height
// bytes with row y at byte y x width; sizes are not checked. An airlight of 0 (a
// picture in which every pixel has a colour component of 0) means no haze: the
// transmission is 1 and every pixel keeps its value.
class FilterDehazeEngine
{
public:
    virtual ~FilterDehazeEngine();

    static void generateDarkestImage(const QImage &image, unsigned char *out);
    // The largest byte of the plane; 0 for a height of 0 or less.
    static int estimateA(const QSize &size, const unsigned char *plane);
    // |a[i] - b[i]| for the size's elements; empty for an empty size.
    static std::vector<unsigned char> doImageSubtract(const QSize &size, const std::vector<unsigned char> &a,
                                                      const std::vector<unsigned char> &b);
    // The veil: never above the dark channel at the same position.
    static std::vector<unsigned char> doSmooth(const QSize &size, std::vector<unsigned char> &dark);
    // (1 - veil x 0.75 / airlight) x 255 per pixel.
    static std::vector<double> estimateTransmission(const QSize &size, unsigned char *veil, int airlight);
    // Every byte of every pixel, alpha included, as (b - airlight) / d + airlight
    // with d = max(0.01, transmission / 255), its magnitude limited to 255.
    static void getDehazed(const QImage &source, QImage &destination, double *transmission, int airlight);
    static void doDehaze(const QImage &source, QImage &destination);
};
