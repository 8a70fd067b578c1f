#pragma once

#include "FilterWorker.h"

#include <QImage>
#include <QSize>

// Film grain: the bundle's grain photograph ":/res/img/filmgrain.jpg", tiled, laid
// over the photo in the overlay mode. "amount" 0 .. 200 is the strength in
// percent (each full 100 one pass at full opacity, the rest one pass at its
// share); "scale" the size of the grain before the photo's own factor (its shorter
// side / 720 above 720), the product bounded to 0.5 .. 10. Amount 0 returns an
// unchanged copy, and so does a grain photograph that cannot be read (logged once
// per worker).
//
// The preset has ten levels of amount 50, 75, 100, 150, 200 at full scale and,
// after a separator, the same at half scale (" (0.5x)"); "100" by default. The
// batch editor's combo offers them behind "no grain".
class FilterFilmGrainWorker : public FilterWorker
{
public:
    FilterFilmGrainWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    ActionProperty presetActionProperty() const override;
    QList<FilterBatchParameter *> createBatchParameterList() const override;
    ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const override;
    FilterParamSpec parameterSpec() const override;

    // The repeating tile of a grain photograph of w x h: the photograph above, and
    // below it the photograph upside down and turned left by w / 2 columns, so
    // that the seams of the two halves do not line up.
    static QImage grainTile(const QImage &grain);
    // The factor the tile is drawn at on a photo of imageSize for "scale".
    static double textureScale(double scale, const QSize &imageSize);

private:
    bool mMissingLogged = false;
};
