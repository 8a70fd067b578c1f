#pragma once

#include "FilterCacheGuard.h"
#include "FilterWorker.h"
#include "LensflareEngine.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QVector>

class QPainter;
class QTransform;
struct LensflareDrawPlan;

// Renders a light-effect description (".len") onto a copy of a photo: every
// element, every instance, placed relative to the render's header and centre
// points, recoloured and blended in. Between renders it keeps the description,
// the element source images, the parameters each resource image was drawn with,
// a number per image source and the recoloured images, so that moving a point
// or a slider reads no file and redraws no unchanged element image.
//
// Descriptions and element pictures are read only from below the resource root.
//
// Render parameters: "path", "seed", "brightness", "edgeglare", "tint",
// "tintcolor", "controlparameters", and for the layout and placement
// "pointparameters", "scale", "angle", "aspectratio", "anchorAngle".
//
// Threads: renders run on the owner's filter thread, and every cache belongs to the
// render lock (FilterCacheGuard). reset and resourceReset may come from any thread:
// when no render runs they drop at once; during a render the next render carries
// them out before it reads a cache.
class FilterLensFlareWorker : public FilterWorker
{
public:
    FilterLensFlareWorker();
    ~FilterLensFlareWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &params, int progressStart,
                        int progressEnd) override;
    // Forgets every image and number; the next render starts from nothing.
    void reset(const QVariant &value) override;
    // Drops the recoloured images (a new brightness, tint colour or effect).
    void resourceReset();

    // The render loop: draws description onto a copy of image; folder is the
    // description's folder, where element files are looked for.
    QImage drawLensFlare(const QImage &image, const QString &folder, const QVariantMap &description,
                         const QVariantMap &params, int progressStart, int progressEnd);
    // Fills image with the element source image of file ("$name" a generated
    // resource drawn from resourceParams, else a picture file); true when it was
    // made now, false when it came from what the worker keeps.
    virtual bool loadImage(QImage &image, const QString &file, const QVariantMap &resourceParams,
                           const QSize &photoSize, int progress);
    // The number of an image source, issued once per render state.
    int getResourceID(const QString &file);
    // The "scaletype" of the resource file names ("fix" when it has none).
    static QString scaleType(const QVariantMap &resources, const QString &file);
    // The developer overlay: the whole render's time and one row per resource made.
    static void drawTestLog(QPainter &painter, const QVector<QVariantMap> &log, int totalMs);
    // The overlay's row text of a log entry: "064x064 ( 12ms )".
    static QString testLogRow(const QVariantMap &entry);

    // Called for every instance laid straight onto the photo (not through a soft
    // clip's layer) with its transform from image pixels to photo pixels.
    virtual void instanceDrawn(const QImage &instance, const QTransform &transform, double opacity);

    // Read between renders only.
    const LensflareEngine::ColouredImageCache &colouredImages() const { return mColouredImages; }
    // The most pixels of an element picture file; larger ones are read scaled down.
    static constexpr unsigned int kMaxElementPixels = 4096u * 4096u;

private:
    enum Drop { DropColoured = 1, DropAll = 2 };
    void _drop(int drops);
    void _dropRenderState();
    // Lays the planned instances onto result in row bands on the filter threads.
    // While uncopied is given, each band first copies its rows of it; it is null
    // afterwards.
    void _composite(QImage &result, const QImage *&uncopied, LensflareDrawPlan &plan, int progress);
    void _blurResource(QImage &image, const QVariantMap &resourceParams, int progress);
    QImage _readElementPicture(const QString &file, const QString &root) const;

    QVariantMap mDescription;
    QHash<QString, QImage> mSourceImages;
    LensflareEngine::ColouredImageCache mColouredImages;
    QHash<QString, QVariantMap> mSourceParams;
    QHash<QString, int> mResourceIds;
    QString mLenPath;
    QSize mLastImageSize = QSize(-1, -1);
    bool mLastTint = false;
    unsigned int mLastTintColor = 0;
    unsigned int mLastSeed = 0;
    // Guards every member above.
    FilterCacheGuard mCaches{[this](int drops) { _drop(drops); }};
};

// Drops the recoloured images of an element's image source.
void removeObjectCache(LensflareEngine::LensflareObjVar &element, LensflareEngine::ColouredImageCache &cache);
