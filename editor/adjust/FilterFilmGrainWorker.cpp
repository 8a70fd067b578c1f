/*
 * Lays a repeated grain photograph over a copy of the photo in overlay mode. processImage makes
 * the copy first, then loads the grain, has grainTile double it into a taller tile and
 * textureScale fit it to the picture's size, and paints it in one or two passes. If the grain
 * cannot be had, the plain copy is the result. The preset's levels come in two groups that share
 * their amounts and differ in grain size.
 */
#include "FilterFilmGrainWorker.h"

#include "CoResource.h"
#include "CoSettings.h"
#include "FilterPresetLevels.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QBrush>
#include <QImageReader>
#include <QObject>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstring>

namespace {

// A grain photograph larger than this is not a grain: it is not read.
constexpr int kMaxGrainSide = 4096;
// Every full 100 of the amount is one pass; more than two passes are never made.
constexpr double kMaxAmount = 200.0;

// These five amounts make levels 0 to 4 of the full-size group, and presetActionProperty tells the
// half-size group by a level above 4. Adding or removing an amount means changing that test, and
// the default level 2 (100) is a position in this list too.
const int kGrainAmounts[] = {50, 75, 100, 150, 200};

// The grain photograph, bounded before it is decoded; null when it cannot be read.
QImage loadGrain(QString *why)
{
    const QString path = CoResource::path(QStringLiteral(":/res/img/filmgrain.jpg"));
    QImageReader reader(path);
    const QSize size = reader.size();
    // The size of an unreadable file is (-1, -1), which would pass both limits, so validity is
    // tested on its own.
    if (!size.isValid() || size.width() > kMaxGrainSide || size.height() > kMaxGrainSide) {
        *why = size.isValid() ? QStringLiteral("too large") : reader.errorString();
        return QImage();
    }
    QImage grain = reader.read();
    if (grain.isNull()) {
        *why = reader.errorString();
        return QImage();
    }
    return grain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

FilterFilmGrainWorker::FilterFilmGrainWorker()
{
    auto *preset = new FilterWorkerPreset;
    for (int half = 0; half < 2; ++half) {
        if (half)
            preset->addSeparator();
        const QString suffix = half ? QStringLiteral(" (0.5x)") : QString();
        for (int amount : kGrainAmounts)
            preset->addLevel(amount, QStringLiteral("%1").arg(amount) + suffix,
                             QStringLiteral("%1%").arg(amount) + suffix);
    }
    preset->setDefaultLevel(2);
    setPreset(preset);
}

QImage FilterFilmGrainWorker::grainTile(const QImage &grain)
{
    if (grain.isNull())
        return QImage();
    const QImage photo = grain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = photo.width();
    const int h = photo.height();
    const int shift = w / 2;
    QImage tile = ImageUtil::newImage(QSize(w, 2 * h), QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return QImage();
    for (int y = 0; y < h; ++y)
        std::memcpy(tile.scanLine(y), photo.constScanLine(y), size_t(w) * 4);
    // The lower half holds the rows in reverse order, so rows h - 1 and h both come from the
    // photo's last row, and the tile's last row comes from its first. With w = 5 the shift is 2
    // and a row a b c d e becomes c d e a b.
    for (int k = 0; k < h; ++k) {
        const auto *from = reinterpret_cast<const quint32 *>(photo.constScanLine(h - 1 - k));
        auto *to = reinterpret_cast<quint32 *>(tile.scanLine(h + k));
        // Turned left by shift columns: the first w - shift come from shift on.
        std::memcpy(to, from + shift, size_t(w - shift) * 4);
        std::memcpy(to + (w - shift), from, size_t(shift) * 4);
    }
    return tile;
}

double FilterFilmGrainWorker::textureScale(double scale, const QSize &imageSize)
{
    double f = std::isfinite(scale) ? scale : 0.0;
    // The limits apply to the asked scale, before the picture's size is counted in, so the result
    // may exceed 10. A scale that is not finite counts as 0 and ends up at 0.5.
    f = qBound(0.5, f, 10.0);
    const int shorter = qMin(imageSize.width(), imageSize.height());
    // Keeps the grain in proportion on larger photos: a shorter side of 1440 doubles the factor,
    // so a scale of 0.5 gives 1.0.
    if (shorter > 720)
        f *= shorter / 720.0;
    return f;
}

QImage FilterFilmGrainWorker::processImage(const QImage &image, const QVariantMap &parameters, int, int)
{
    if (image.isNull())
        return QImage();
    // Stored maps are bounded here too: each 100 costs a pass over the whole photo.
    const double asked = parameters.value(QStringLiteral("amount")).toDouble();
    const int amount = std::isfinite(asked) ? qRound(qBound(0.0, asked, kMaxAmount)) : 0;
    const double scale = parameters.value(QStringLiteral("scale")).toDouble();

    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    {
        QPainter copy(&result);
        // Source mode replaces the pixels, alpha included, so a translucent photo does not mix
        // with what the new image held. The block ends this painter before another one opens on
        // the same image.
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(0, 0, image);
    }
    if (amount <= 0)
        return result;

    QString why;
    const QImage tile = grainTile(loadGrain(&why));
    if (tile.isNull()) {
        // A null texture would paint black over the photo.
        if (!mMissingLogged) {
            // Logged once per worker, since a missing texture would otherwise add a line on every
            // run.
            mMissingLogged = true;
            CoSettings::addLog(QStringLiteral("Filter"),
                               QStringLiteral("FilterFilmGrainWorker: no grain texture (%1)").arg(why));
        }
        return result;
    }

    QBrush brush(tile);
    const double f = textureScale(scale, image.size());
    if (f != 1.0)
        brush.setTransform(QTransform::fromScale(f, f));
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    const QRect all(0, 0, image.width(), image.height());
    // An amount of 150 makes one pass at full opacity and one at 0.5, the second working on the
    // result of the first.
    for (int left = amount; left > 0;) {
        const int pass = qMin(left, 100);
        painter.setOpacity(pass / 100.0);
        painter.fillRect(all, brush);
        left -= pass;
    }
    return result;
}

ActionProperty FilterFilmGrainWorker::presetActionProperty() const
{
    ActionProperty property;
    const FilterWorkerPreset *levels = preset();
    property.set(QStringLiteral("amount"), levels ? levels->value() : 0);
    // The second group is the same amounts at half the grain size.
    property.set(QStringLiteral("scale"), levels && levels->level() > 4 ? 0.5 : 1.0);
    return property;
}

QList<FilterBatchParameter *> FilterFilmGrainWorker::createBatchParameterList() const
{
    return FilterPresetLevels::batchParameterList(preset(), QObject::tr("filter/filmgrain"));
}

ActionProperty FilterFilmGrainWorker::actionPropertyFromBatchParameter(
    const QList<FilterBatchParameter *> &parameters) const
{
    return FilterPresetLevels::actionProperty(*this, parameters);
}

FilterParamSpec FilterFilmGrainWorker::parameterSpec() const
{
    // The same bounds are enforced again in processImage and textureScale, so the two places have
    // to change together.
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 0, 0, int(kMaxAmount))
        .addReal(QStringLiteral("scale"), 1.0, 0.5, 10.0);
}

LV_FILTER_WORKER(FilterFilmGrainWorker);
