#pragma once

#include "FilterWorker.h"

// Resizes an image to "size" pixels along one of four paths chosen by
// "interpolation":
// - empty: the area-averaging scaler (kernel "ScaleQt" over row bands);
// - "sharper": the same, then the sharpen worker with a strength that follows the
//   scale factor (the two stages share the progress range evenly);
// - "lanczos": resizeImage on the calling thread: three-lobe Lanczos, or adaptive
//   supersampling where a destination pixel spans more than sqrt(2) source pixels;
// - anything else: kernel "Scale", which reads the text itself ("fast" is the
//   nearest pixel, "bicubic", "lanczos", otherwise bilinear).
// "scaleMode" "fill" crops the source to the target's shape around its centre
// (the "Scale" kernel scales uniformly and centres instead); anything else scales
// each axis on its own.
//
// Results are new premultiplied images of exactly the target size; a target side
// below 1, or a target that cannot be allocated, gives a null image.
class FilterScaleWorker : public FilterWorker
{
public:
    // The image layer's limits, which "size" is bounded by.
    static constexpr int kMaxSide = 65535;
    static constexpr qint64 kMaxPixels = qint64(1) << 28;

    FilterScaleWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The area-averaging path; reads "size" and "scaleMode".
    QImage processQtScale(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    // The Lanczos path on the calling thread; reports no progress and does not stop
    // when the run is cancelled. The source is read as premultiplied pixels.
    QImage resizeImage(const QImage &image, const QSize &size, int = 0, int = 0);

    // Separate operations of the module that the paths above do not use.
    //
    // The gamma tables of the gamma-correct resizer (FilterScaleEngine), shared
    // with it; nothing happens when both pointers are set.
    static void InitGamma(const float *&toLinear, const unsigned char *&fromLinear);
    // The Lanczos-3 kernel.
    static double _Lanczos3(double x);
    // Separable Lanczos-3 resampling of tightly packed 32-bit pixels with the
    // given support (the kernel's radius when enlarging); colours are limited to
    // the alpha. 1 on success, 0 (nothing written) for a null pointer, a size below
    // 1 or a buffer that cannot be allocated.
    static int _resample(const unsigned char *src, int srcWidth, int srcHeight, unsigned char *dst, int dstWidth,
                         int dstHeight, double support);
};
