#pragma once

#include "FilterWorker.h"

#include <QPointF>

class FilterPerspectiveEngine;

// Tilts the photo about its vertical ("perspectiveX") and horizontal
// ("perspectiveY") axes through a projective mapping rendered by the "Transform"
// kernel, optionally turned by "angle" degrees about the image origin.
//
// Two corner models ("p_mode"): 0, the perspective model, shortens the tilted edge
// (the perspective tool); any other value, the lens-correction model, lengthens it
// (the lens-correction worker). "size" adds a transparent margin of that fraction
// of the height around the source first; "crop" cuts the result to the rectangle
// between the second-smallest and second-largest corner coordinates, which
// "keepOriginalSize" limits to the source's size in the lens model (and with an
// angle scales the turned result back over the source's frame). "backgroundBrush"
// (a CoBrush in its saved text form) is painted under the result.
//
// Keys are bounded to "size" 0..1, tilts -1..1 and "angle" -360..360 here as well,
// since the lens-correction worker hands its parameters on directly. A result
// larger than the image layer allows, or one whose memory cannot be had, fails
// with a null image.
class FilterPerspectiveWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The corners of the two models for image's size, written to corners in the
    // order top left, top right, bottom left, bottom right; the engine (may be null)
    // receives them after every step that moves them.
    static void getPerspective(const QImage &image, const QVariantMap &parameters, FilterPerspectiveEngine *engine,
                               QPointF *corners);
    static void getLensCorrection(const QImage &image, const QVariantMap &parameters,
                                  FilterPerspectiveEngine *engine, QPointF *corners);
    // image laid over the fill of "backgroundBrush", centred on the image; a copy
    // of image for a fill of opacity 0, a null image when memory runs out.
    static QImage drawPattern(const QImage &image, const QVariantMap &parameters);
};
