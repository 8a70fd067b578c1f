#pragma once

#include "FilterWorker.h"

// Fills the masked part of a photo with texture from the rest of it: the healing
// brush's strokes and the freckle filter's spots. "maskImage" points to the
// caller's 8-bit mask of the photo's size (not 0: fill), "type" picks the engine:
// 0 the exemplar engine on the whole photo; 1, 2 and 3 the multi-scale patch match
// on the work area around "srcRect" (its steps on the filter threads, every step
// including the search passes there, or every step on the controller thread).
// Always returns a full-size copy of the photo; anything it cannot serve (another
// type, no usable mask, a rectangle outside the photo) gives the copy unchanged.
class FilterInpaintWorker : public FilterWorker
{
public:
    FilterInpaintWorker() = default;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    QImage processImageExemplar(const QImage &image, const QVariantMap &parameters);
    QImage processImagePatchMatch(const QImage &image, const QVariantMap &parameters, int progressStart,
                                  int progressEnd);
    QImage processImagePatchMatchFast(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd);
    QImage processImagePatchMatchSingle(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd);

    // The work area of a painted rectangle: grown by its width and height, each
    // taken between 20 and 200, and cut to the photo.
    static QRect workArea(const QRect &rect, const QSize &imageSize);
    // The feathering radius class of a mask by its shorter side (blurMask blurs
    // with twice it).
    int blurRadius(const QSize &size) const;
    // The mask blurred inwards from its edge, each value eased so that the
    // faintest becomes 0.
    QImage blurMask(const QImage &mask);

private:
    QImage _patchMatch(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd,
                       bool withWorker, bool kernelIterations);
};
