#pragma once

#include "FilterWorker.h"

// The light beam (spotlight): the photo under a black layer whose alpha is the
// ambient darkness outside an elliptical pool of light and falls to the diffuse
// level inside it over a soft edge, tinted by an ambient colour multiplied at a
// fixed strength, with an optional glow and wash of the specular colour inside the
// pool. The pool layer and its mask are drawn by the "Lightbeam" kernel, the glow
// faded by "LightbeamMask". An ellipse longer than 512 pixels on its major half
// axis is drawn on a layer of at most 1026 pixels and scaled up, so a large photo
// costs no more than the layer of a small one. The worker keeps nothing between runs.
class FilterLightbeamWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The pool layer into overlay and the mask into mask (an Alpha8 image of the
    // source size, replaced by one of the layer's size on the reduced path);
    // answers the factor by which both are drawn over the photo (1 at full size).
    double createEllipseThread(const QImage &source, const QVariantMap &parameters, QImage &overlay, QImage &mask,
                               int progressStart, int progressEnd);
    // The glow and wash of the specular colour on an image of overlaySize, faded
    // by mask (of the same size); a null image when no image could be made.
    QImage createSpecular(const QImage &source, const QSize &overlaySize, const QVariantMap &parameters,
                          QImage &mask, int progressStart, int progressEnd);

    // The semi-major axis above which the layers are drawn reduced.
    static constexpr double kFullSizeAxis = 512.0;
    // The long side of the reduced layers, before their borders.
    static constexpr int kReducedSide = 1024;
    // The scale at which the layers are drawn for an image of size whose ellipse
    // has the semi-major axis a, and the size of those layers.
    static double layerScale(const QSize &size, double a);
    static QSize layerSize(const QSize &size, double a);
};
