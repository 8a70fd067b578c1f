#pragma once

#include "FilterWorker.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Renders a filter object: cuts the part of the base image under the object out
// into the object's own unrotated (and, for a mirrored object, mirrored) frame,
// applies the object's effect to that tile and, for the "ellipse" shape, clears
// what lies outside the inscribed ellipse. The mosaic is computed here; jitter,
// blur, crystallize and newsprint run their own workers on the tile, with this
// worker's controller so that cancelling and progress reach them.
//
// Parameters: "rect" (QRectF, the object's unrotated rectangle in base-image
// pixels), "angle" (degrees), "filter" (type id), "strength" (1 to 100), "shape".
// The result is the tile, or a null image for an unknown type, an empty or
// non-finite rectangle, a type whose worker is missing, or a cancelled run.
class FilterObjectFilterWorker : public FilterWorker
{
public:
    // A tile is at most this many pixels per side and in all; a larger object gets
    // a reduced tile that its item stretches over the rectangle.
    static constexpr int kMaxTileSide = 16384;
    static constexpr qint64 kMaxTilePixels = qint64(1) << 26;

    // Jitter and blur workers of their own; crystallize and newsprint from the
    // worker registry (a missing one leaves its type out).
    FilterObjectFilterWorker();
    // The four effect workers given by the caller (tests, benchmarks); any may be
    // null, and the worker owns them.
    FilterObjectFilterWorker(FilterWorker *jitter, FilterWorker *blur, FilterWorker *crystallize,
                             FilterWorker *newsprint);
    ~FilterObjectFilterWorker() override;

    // The base image as it is: only the tile under the object is drawn from it, so a
    // converted copy of the whole picture per rendering would be wasted.
    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // Whether the type can be rendered by this worker.
    bool supportsType(const QString &type) const;
    // The type ids in their order of presentation.
    static QStringList typeIds();
    // The ids a worker made by the default constructor renders: those of typeIds()
    // whose effect worker is built in or registered.
    static QStringList availableTypeIds();
    // The one parameter the effect worker of a type receives for a strength (held
    // to 1 … 100) on a base image whose shorter side is shorterSide: "radius"
    // (jitter, blur), "cellSize" (crystallize and the mosaic's cell in pixels) or
    // "cellWidth" (newsprint); empty for an unknown type.
    static QVariantMap effectParameters(const QString &type, int strength, int shorterSide);
    // The tile size of an object rectangle: its truncated size, reduced to the
    // limits above keeping the proportions; empty below one pixel or when not finite.
    static QSize tileSize(const QRectF &rect);

private:
    FilterWorker *_effectWorker(const QString &type) const;

    FilterWorker *mJitterWorker = nullptr;
    FilterWorker *mBlurWorker = nullptr;
    FilterWorker *mCrystallizeWorker = nullptr;
    FilterWorker *mNewsprintWorker = nullptr;
};
