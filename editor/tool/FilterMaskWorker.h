#pragma once

#include "FilterWorker.h"

// Makes the final image of a tool applied through its adjustment mask: the mask
// (a mask parameter map of EditorMaskContext) is drawn at the source's size into
// a transparent image whose alpha then carries the weights, and the "MaskBlend"
// kernel mixes the filtered image into the unfiltered source by them. Keeps
// nothing between runs. The property-widget base makes one per tool through its
// mask worker hook.
//
// processImage takes the filtered image, the mask under "parameters" and the
// address of the unfiltered QImage under "sourceImagePtr"; without a source the
// filtered image comes back unchanged. With the address of a QImage under
// "resultImagePtr" the blend is written over that image's pixels (and it comes
// back); it may be the filtered image itself, whose pixels are then read as they
// are overwritten. The weights are then kept in an 8-bit image, so that a caller
// that holds its filtered image alone and hands it over this way needs a quarter
// of a full-size image beside the source and the filtered one instead of a third.
class FilterMaskWorker : public FilterWorker
{
public:
    FilterMaskWorker() = default;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The blend of filtered into source (same size, ARGB32 premultiplied) through
    // mask, into a new image or over into (ARGB32 premultiplied, the source's
    // size). A mask that paints nothing gives the source; null when the images do
    // not match or memory runs out.
    QImage makeImage(const QImage &source, const QImage &filtered, const QVariantMap &mask, int progressStart,
                     int progressEnd, QImage *into = nullptr);
};
