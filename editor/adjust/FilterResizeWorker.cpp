/*
 * Builds one of two preset menus, chosen when the worker is constructed, and turns the selected
 * level into a "size" for the scaling done by FilterScaleWorker. The preset image size has to be
 * set before presetActionProperty() is asked, since the result is computed from it. In
 * processImage a size beyond the limit is refused before the base class starts.
 */
#include "FilterResizeWorker.h"

#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageSizeWidget.h"

#include <cmath>

namespace {

struct Fraction
{
    const char *name;
    float factor;
};

// The row number serves as the level's value and as the index read back for its factor, so
// reordering rows also moves the default.
const Fraction kFractions[] = {
    {"1/2", 0.5f}, {"1/3", 1.0f / 3.0f}, {"2/3", 2.0f / 3.0f}, {"1/4", 0.25f}, {"3/4", 0.75f}, {"1/5", 0.2f},
};
constexpr int kFractionCount = int(sizeof kFractions / sizeof kFractions[0]);
// Index into sizeList(), where 1024 stands: adding or removing a smaller size in that shared list
// shifts the default.
constexpr int kDefaultSizeLevel = 12;
constexpr int kDefaultFractionLevel = 2;

} // namespace

FilterResizeWorker::FilterResizeWorker(bool longerSide)
    : mLongerSide(longerSide)
{
    auto *preset = new FilterWorkerPreset;
    if (longerSide) {
        for (const int size : sizeList())
            preset->addLevel(size, QString::number(size), QStringLiteral("%1px").arg(size));
        preset->setDefaultLevel(kDefaultSizeLevel);
    } else {
        for (int i = 0; i < kFractionCount; ++i) {
            const QString name = QString::fromLatin1(kFractions[i].name);
            preset->addLevel(i, name, name);
        }
        preset->setDefaultLevel(kDefaultFractionLevel);
    }
    setPreset(preset);
}

QList<int> FilterResizeWorker::sizeList()
{
    return ImageSizeWidget::sizeList();
}

QImage FilterResizeWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    // Sizes from history or recipes are bounded as the size editor bounds them.
    const QSize size = parameters.value(QStringLiteral("size")).toSize();
    // A missing "size" reads as an invalid QSize of -1 by -1, passes this test and is left to the
    // base class.
    if (size.width() > kMaxResizeSide || size.height() > kMaxResizeSide)
        return QImage();
    return FilterScaleWorker::processImage(image, parameters, progressStart, progressEnd);
}

void FilterResizeWorker::setPresetImageSize(const QSize &size)
{
    // The comparison is strict: with a longer side of 1024 the 1024 level is disabled, as it would
    // change nothing.
    if (mLongerSide && preset()) {
        const int longer = qMax(size.width(), size.height());
        for (int i = 0; i < preset()->count(); ++i)
            preset()->setLevelEnabled(i, preset()->levelValue(i) < longer);
    }
    FilterScaleWorker::setPresetImageSize(size);
}

ActionProperty FilterResizeWorker::presetActionProperty() const
{
    const QSize image = presetImageSize();
    const int w = image.width(), h = image.height();
    QSize size(-1, -1);
    if (w > 0 && h > 0 && preset()) {
        // For 4000 x 3000, level 1024 gives 1024 x 768 and the 2/3 level 2667 x 2000.
        if (mLongerSide) {
            const int v = preset()->value();
            // Halves round up; the shorter side keeps at least one pixel.
            const auto shorter = [v](int side, int longer) {
                // At 5000 x 1 and level 1024 the shorter side computes to 0 and is raised to 1.
                return qMax(1, int(std::floor(double(side) * (double(v) / double(longer)) + 0.5)));
            };
            if (w < h) {
                if (v <= h)
                    size = QSize(shorter(w, h), v);
            } else if (v <= w) {
                size = QSize(v, shorter(h, w));
            }
        } else {
            const double f = double(kFractions[qBound(0, preset()->level(), kFractionCount - 1)].factor);
            size = QSize(int(std::round(w * f)), int(std::round(h * f)));
        }
    }
    ActionProperty property;
    property.set(QStringLiteral("size"), size);
    return property;
}

// The argument picks the kind: true (or none) the longer-side presets, false the fractions.
static const bool lv_filter_worker_FilterResizeWorker = FilterWorkerRegistry::add(
    QStringLiteral("FilterResizeWorker"),
    [](const QVariant &longerSide) -> FilterWorker * { return new FilterResizeWorker(!longerSide.isValid() || longerSide.toBool()); });
