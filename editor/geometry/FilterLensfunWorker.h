#pragma once

#include "FilterWorker.h"

// The lens-profile correction: the camera and lens of "lensinfo" ("make", "model",
// "lensmodel", "focallength", "aperture", "distance") looked up in the lens
// database, a lensfun modifier set up for the photo, and the "Lensfun" kernel run
// in up to two passes: vignetting ("vignetting", in place, a tenth of the progress
// when a second pass follows), then one geometry pass that remaps distortion,
// projection (to rectilinear) and scale, per colour channel when "chromatic" is on.
// "scale" enlarges by a fixed 1.024 instead of lensfun's automatic scale (1.01 for
// fisheye and other non-rectilinear lenses). Without "lensinfo", or for a camera or
// lens the database does not know, the result is a copy of the photo.
class FilterLensfunWorker : public FilterWorker
{
public:
    FilterLensfunWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
