#pragma once

#include "FilterWorker.h"

#include <QDateTime>
#include <QImage>
#include <QMutex>

class FilterLensFlareWorker;
class Lut;

// The one image operation behind every film and light action. The action's
// parameters carry a "mode" (compared case-sensitively) and that mode's keys; the
// worker reads the parameters only, never the action id.
//
// "Film" and "Duotone" map the photo through colour curves: "path" names an ".acv"
// curve file below the resource root (any other file counts as unreadable and so
// as the identity curve) or the built-in look "@Cinema"; "strength" (0.5 to 1.5,
// missing reads as 0.5) pulls the curve toward the identity; "Duotone" turns the
// photo grey first. "histogram" and "histogramOriginal", when they hold a void
// pointer to a Histogram the caller keeps alive until the result arrives, receive
// the counts of the result and of the source.
//
// "LightLeak", "Overlay", "Dirt" and "Texture" put a picture onto the photo;
// their pictures are opened only below the resource root, any other path acts as
// a missing picture and gives the source back. The worker keeps the last picture
// it decoded, so that the next run on the same unchanged file (a slider moved,
// dirt's second pass) does not read it again. A picture smaller than the photo is
// enlarged bilinearly, a larger one reduced by area averaging. "opacity" is limited to 0 … 100
// and a "compositionMode" the painter does not have draws as SourceOver.
// "Lensflare", "Lights", "Bokeh" and "LightsEtc" go to one light-effect worker,
// made on first use and kept, so that its element images serve later renders.
// Any other mode gives the source back.
class FilterFilmWorker : public FilterWorker
{
public:
    FilterFilmWorker();
    ~FilterFilmWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Forwarded to the light-effect worker once the light modes have made one.
    void reset(const QVariant &value) override;
    FilterParamSpec parameterSpec() const override;

    // The path of "Film" (grayscale false) and "Duotone" (grayscale true).
    QImage processFilm(const QImage &source, const QVariantMap &parameters, bool grayscale, int progressStart,
                       int progressEnd);
    // Fills the two tables (both start as the identity) from "path" and "strength";
    // false when "path" is empty.
    static bool prepareLut(const QVariantMap &parameters, Lut &lutRgb, Lut &lutHsl);

    // The most pixels of a leak, overlay or dirt picture; larger ones are read scaled down.
    static constexpr unsigned int kMaxPicturePixels = 1u << 26;
    // A picture of the compositing modes as premultiplied ARGB32: null when path
    // does not lie below the resource root or cannot be read.
    static QImage readPicture(const QString &path);

private:
    void _runHistogram(const QImage &image, void *histogram, int progressStart, int progressEnd);
    QImage processLightLeak(const QImage &source, const QVariantMap &parameters, int progressStart,
                            int progressEnd);
    QImage processOverlay(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processDirt(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    // Blends the overlay picture the parameters name over source into destination
    // (made when null; source itself blends in place); false, destination
    // untouched, when there is no picture.
    bool _blendOverlay(const QImage &source, QImage &destination, const QVariantMap &parameters, int progressStart,
                       int progressEnd);
    QImage processTexture(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processLensflare(const QImage &source, const QVariantMap &parameters, int progressStart,
                            int progressEnd);

    // The picture of "path" as readPicture gives it: the kept one while path names
    // the same file with the same time and size, else read and kept instead.
    QImage _picture(const QString &path);

    QMutex mPictureMutex;
    QString mPictureFile;
    QDateTime mPictureTime;
    qint64 mPictureSize = -1;
    QImage mPicture;

    // The worker of the light modes, made on first use and kept for this worker's
    // life; the mutex guards the pointer against a reset from another thread.
    QMutex mLensflareMutex;
    FilterLensFlareWorker *mLensflareWorker = nullptr;
};
