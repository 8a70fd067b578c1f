/*
 * Derives the blur radius from the strength and passes it, with a fixed threshold, to the worker
 * through the base class. The strength moves from the slider or the stored configuration into
 * mStrength and from there into the parameters map, which is where processImage() reads it. Photo
 * size plays no part, so equal strengths blur over equal numbers of pixels.
 */
#include "EditorBrushSmartBlur.h"

#include "CoSliderBox.h"
#include "EditorBrushFactory.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSmartBlurBrushWorker = QStringLiteral("FilterSmartBlurWorker");
constexpr int kSmartBlurStrengthMin = 1;
constexpr int kSmartBlurStrengthMax = 100;
// How far apart two values may be and still be averaged.
constexpr int kSmartBlurBrushThreshold = 20;

} // namespace

LV_EDITOR_BRUSH(EditorBrushSmartBlur, 9, [] { return EditorWorkerBrush::workerAvailable(kSmartBlurBrushWorker); });

// The configuration is restored here and not in the base class, because during base construction
// the call would not reach this class's onRestoreConfig().
EditorBrushSmartBlur::EditorBrushSmartBlur() : EditorWorkerBrush(kSmartBlurBrushWorker)
{
    restoreConfig();
}

QString EditorBrushSmartBlur::name() const
{
    return tr("filter/smartblur");
}

void EditorBrushSmartBlur::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("strength"), mStrength);
}

void EditorBrushSmartBlur::onRestoreConfig(const QVariantMap &map)
{
    // Unbounded, a stored strength would ask for a kernel as wide as the photo.
    mStrength = boundedValue(map.value(QStringLiteral("strength"), kSmartBlurStrengthMax), kSmartBlurStrengthMin,
                             kSmartBlurStrengthMax, kSmartBlurStrengthMax);
    // No slider exists during construction. When there is one, the blocker keeps this update from
    // coming back through onSliderChanged() and being saved a second time.
    if (mSlider) {
        const QSignalBlocker blocker(mSlider);
        mSlider->setValue(mStrength);
    }
}

QSize EditorBrushSmartBlur::blockSize(const QSize &) const
{
    return QSize(512, 512);
}

QWidget *EditorBrushSmartBlur::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    mSlider = createSlider(widget, tr("strength"), kSmartBlurStrengthMin, kSmartBlurStrengthMax, mStrength);
    layout->addWidget(mSlider);
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushSmartBlur::onSliderChanged);
    return widget;
}

void EditorBrushSmartBlur::onSliderChanged(double value)
{
    // mSlider follows the most recent createControlWidget() call, so a slider from earlier
    // controls is ignored.
    if (sender() != mSlider)
        return;
    mStrength = int(value);
    // Saved first, so whoever reacts to parameterChanged finds the stored value already up to
    // date.
    saveConfig();
    emit parameterChanged();
}

QVariantMap EditorBrushSmartBlur::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("strength"), mStrength);
    return map;
}

QImage EditorBrushSmartBlur::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                          int progressStart, int progressEnd)
{
    // The map is bounded again because it need not come from this object's member; the kernel size
    // depends on this value.
    const int s = boundedValue(parameters.value(QStringLiteral("strength")), kSmartBlurStrengthMin,
                               kSmartBlurStrengthMax, kSmartBlurStrengthMax);
    // Dividing by 10.0 keeps the fraction: strength 35 gives 3.5, where whole numbers would give
    // 3. The range is 0.1 to 10.
    const double radius = s / 10.0;
    const QVariantMap work{{QStringLiteral("radius"), radius},
                           {QStringLiteral("threshold"), kSmartBlurBrushThreshold}};
    // Rounding up keeps the margin at least as wide as the radius: 4 pixels for 3.5, and still 1
    // for 0.1.
    return filterWithMargin(source, rect, int(std::ceil(radius)), work, progressStart, progressEnd);
}
