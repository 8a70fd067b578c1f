/*
 * Looks up a camera and a lens, sets up one lensfun modifier for the photo and hands its address
 * to the "Lensfun" kernel. Both passes share that modifier, so the flags, focal length and scale
 * are settled before a pixel changes. Vignetting comes first because it belongs to the photo's own
 * pixel positions, which the remap then moves. When the lookup fails or no correction is switched
 * on, the premultiplied ARGB32 copy goes back unchanged.
 */
#include "FilterLensfunWorker.h"

#include "FilterLensfunEngine.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"

#include <lensfun.h>

#include <memory>

namespace {

// The search results of one run, freed with it.
struct LensfunRunLists
{
    // Freeing the arrays leaves the camera and lens records alone; those belong to the database.
    const lfCamera **cameras = nullptr;
    const lfLens **lenses = nullptr;
    ~LensfunRunLists()
    {
        lf_free(lenses);
        lf_free(cameras);
    }
};

float lensfunFloat(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toFloat();
}

} // namespace

FilterLensfunWorker::FilterLensfunWorker() = default;

QImage FilterLensfunWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    if (!parameters.contains(QStringLiteral("lensinfo")))
        return image.copy();
    if (image.isNull())
        return QImage();
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A deep copy, so that kernel writes do not reach the source and the early returns already
    // have a picture to give.
    QImage result = source.copy();
    if (source.isNull() || result.isNull())
        return QImage();

    const QVariantMap info = parameters.value(QStringLiteral("lensinfo")).toMap();
    const QByteArray make = info.value(QStringLiteral("make")).toString().toUtf8();
    const QByteArray model = info.value(QStringLiteral("model")).toString().toUtf8();
    const QByteArray lensModel = info.value(QStringLiteral("lensmodel")).toString().toUtf8();
    float focal = lensfunFloat(info, "focallength");
    const float aperture = lensfunFloat(info, "aperture");
    const float distance = lensfunFloat(info, "distance");
    const bool vignetting = parameters.value(QStringLiteral("vignetting")).toBool();
    const bool chromatic = parameters.value(QStringLiteral("chromatic")).toBool();
    const bool distortion = parameters.value(QStringLiteral("distortion")).toBool();
    const bool scale = parameters.value(QStringLiteral("scale")).toBool();

    FilterLensfunEngine::InitInterpolation();
    lfDatabase *db = FilterLensfunEngine::getDatabases();
    LensfunRunLists lists;
    lists.cameras = db->FindCameras(make.constData(), model.constData());
    if (!lists.cameras || !lists.cameras[0])
        return result;
    lists.lenses = db->FindLenses(static_cast<const lfCamera *>(nullptr), nullptr, lensModel.constData(), 0);
    if (!lists.lenses || !lists.lenses[0])
        return result;
    const lfLens *lens = lists.lenses[0];
    const lfCamera *camera = lists.cameras[0];

    const int W = source.width(), H = source.height();
    auto modifier = std::make_unique<lfModifier>(lens, camera->CropFactor, W, H);

    // This lensfun keeps the calibrations in the lens itself: they are its one set.
    int flags = LF_MODIFY_GEOMETRY;
    if (lens->CalibDistortion || lens->CalibTCA || lens->CalibVignetting) {
        // A correction needs both the caller's switch and at least one calibration entry in the
        // lens.
        if (chromatic && lens->CalibTCA && lens->CalibTCA[0])
            flags |= LF_MODIFY_TCA;
        if (vignetting && lens->CalibVignetting && lens->CalibVignetting[0])
            flags |= LF_MODIFY_VIGNETTING;
        if (distortion && lens->CalibDistortion && lens->CalibDistortion[0])
            flags |= LF_MODIFY_DISTORTION;
    }
    flags |= LF_MODIFY_SCALE;

    // For an 18 to 55 lens, 70 becomes 55 and a missing focal length, read as 0, becomes 18. The
    // negated second test also turns a NaN into the minimum.
    if (focal > lens->MaxFocal)
        focal = lens->MaxFocal;
    if (!(focal > lens->MinFocal))
        focal = lens->MinFocal;

    // Zero asks lensfun for its automatic scale. An unknown lens type sorts below LF_RECTILINEAR
    // and keeps it too.
    float scaleFactor = 0.0f;
    if (scale)
        scaleFactor = 1.024f;
    else if (lens->Type > LF_RECTILINEAR)
        scaleFactor = 1.01f;

    // The final false selects correcting the lens's errors, not simulating them.
    modifier->Initialize(lens, LF_PF_U8, focal, aperture, distance, scaleFactor, LF_RECTILINEAR, flags, false);

    float s = float(progressStart);
    const float e = float(progressEnd);
    // With progress 0 to 100, vignetting covers 0 to 10 and the remap 10 to 100; either pass alone
    // gets the whole range.
    const float step = 0.1f * (e - s);
    // The geometry flags are set in any case, but with vignetting alone no remap runs and the
    // projection stays as it is.
    const bool geometryPass = distortion || scale || chromatic;
    // The kernel gets a bare address, so the modifier has to stay alive until the last pass has
    // returned.
    const QVariant modifierAddress = bandAddress(modifier.get());

    if (vignetting) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Lensfun");
        req.setImages(source, result);
        runThreadWorkerY(&req, {{QStringLiteral("func"), QStringLiteral("vignetting")}, {QStringLiteral("modifier"), modifierAddress}},
                         true, int(s), geometryPass ? int(s + step) : int(e));
        if (!geometryPass || isAborted())
            return result;
        // The geometry pass reads the corrected pixels.
        source = result.copy();
        if (source.isNull())
            return QImage();
        s += step;
    } else if (!geometryPass) {
        return result;
    }

    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lensfun");
    req.setImages(source, result);
    // The kernel function names do not follow the switches: "distortion" is the choice for
    // chromatic, while a distortion request without it runs "geometry".
    runThreadWorkerY(&req,
                     {{QStringLiteral("func"), chromatic ? QStringLiteral("distortion") : QStringLiteral("geometry")},
                      {QStringLiteral("modifier"), modifierAddress}},
                     true, int(s), int(e));
    return result;
}

LV_FILTER_WORKER(FilterLensfunWorker);
