/*
 * Turns one strength value into the radius, threshold and amount of an unsharp mask and has the
 * worker brush base run it on each block. The slider, the stored configuration and the parameters
 * map all carry this strength, and processImage() works from the map alone. The slot saves a new
 * strength before it announces the change.
 */
#include "EditorBrushSharpen.h"

#include "CoSliderBox.h"
#include "EditorBrushFactory.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSharpenWorker = QStringLiteral("FilterSharpenWorker");
constexpr int kSharpenStrengthMin = 1;
constexpr int kSharpenStrengthMax = 100;
// The strength from which the threshold rises, and the largest radius.
constexpr int kSharpenThresholdFrom = 80;
constexpr double kSharpenRadiusMax = 250.0;

} // namespace

// The lambda ties the brush to its worker: the availability is looked up when the lambda is
// called, not when it is handed over.
LV_EDITOR_BRUSH(EditorBrushSharpen, 7, [] { return EditorWorkerBrush::workerAvailable(kSharpenWorker); });

EditorBrushSharpen::EditorBrushSharpen() : EditorWorkerBrush(kSharpenWorker)
{
    restoreConfig();
}

QString EditorBrushSharpen::name() const
{
    return tr("filter/sharpen");
}

void EditorBrushSharpen::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("strength"), mStrength);
}

void EditorBrushSharpen::onRestoreConfig(const QVariantMap &map)
{
    // A missing entry gives 100, and the value is held to 1 to 100.
    mStrength = boundedValue(map.value(QStringLiteral("strength"), kSharpenStrengthMax), kSharpenStrengthMin,
                             kSharpenStrengthMax, kSharpenStrengthMax);
    // The slider is still null when the constructor restores the configuration. Later its signal
    // is blocked, or setting it would save the configuration again and report a change of
    // parameters.
    if (mSlider) {
        const QSignalBlocker blocker(mSlider);
        mSlider->setValue(mStrength);
    }
}

QSize EditorBrushSharpen::blockSize(const QSize &) const
{
    return QSize(512, 512);
}

QWidget *EditorBrushSharpen::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    mSlider = createSlider(widget, tr("strength"), kSharpenStrengthMin, kSharpenStrengthMax, mStrength);
    layout->addWidget(mSlider);
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushSharpen::onSliderChanged);
    return widget;
}

void EditorBrushSharpen::onSliderChanged(double value)
{
    // Accepts values only from the slider made last; one left from earlier controls, or a direct
    // call of the slot, changes nothing.
    if (sender() != mSlider)
        return;
    mStrength = int(value);
    saveConfig();
    emit parameterChanged();
}

QVariantMap EditorBrushSharpen::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("strength"), mStrength);
    return map;
}

QImage EditorBrushSharpen::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                        int progressStart, int progressEnd)
{
    const int s = boundedValue(parameters.value(QStringLiteral("strength")), kSharpenStrengthMin,
                               kSharpenStrengthMax, kSharpenStrengthMax);
    // The radius comes from the whole source and not from rect, so neighbouring blocks are
    // sharpened alike. For 4000 x 3000 and strength 50 it is 3000 * 3 / 960 = 9.375; for 640 x 480
    // and strength 10 the result 0.3 is raised to 1. At full strength the upper bound matters only
    // beyond a shorter side of 40000 pixels.
    const double radius = qBound(1.0, qMin(source.width(), source.height()) * (6.0 * s / 100.0) / 960.0,
                                 kSharpenRadiusMax);
    // Half a step for each point above 80, cut to a whole number: 81 still gives 0, 82 gives 1 and
    // 100 gives 10.
    const int threshold = s < kSharpenThresholdFrom ? 0 : int((s - kSharpenThresholdFrom) * 0.5);
    const QVariantMap work{{QStringLiteral("radius"), radius},
                           {QStringLiteral("threshold"), threshold},
                           {QStringLiteral("amount"), s}};
    // The margin is the radius rounded up, so 9.375 asks for 10 pixels.
    return filterWithMargin(source, rect, int(std::ceil(radius)), work, progressStart, progressEnd);
}
