#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QMutex>

#include <memory>

class FilterPerspectiveWorker;

// The lens correction in one run: the colour-fringe passes ("redcyan",
// "blueyellow"), the radial "Distortion" pass ("distortion", "crop"), then the
// tilt, rotation and crop of the perspective worker in its lens model
// ("perspectiveX", "perspectiveY", "angle", "crop", "keepOriginalSize"). The
// geometric result is kept for the next run: a run that changes only
// "backgroundBrush" on the same source repaints the fill under it. The panel empties
// the cache from the GUI thread while a run may hold it: a lock guards it.
class FilterLensCorrectionWorker : public FilterWorker
{
public:
    FilterLensCorrectionWorker();
    ~FilterLensCorrectionWorker() override;

    QImage processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Empties the cache.
    void reset(const QVariant &data) override;
    FilterParamSpec parameterSpec() const override;

private:
    QMutex mCacheMutex;
    ImageUtil::ImageCache mCache;
    std::unique_ptr<FilterPerspectiveWorker> mPerspective;
};
