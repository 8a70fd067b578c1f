/*
 * Turns three slider values from 0 to 100 into one run of the bloom worker. parameters() gathers
 * them in a map on top of the base class's entries, and processImage() works from the map it is
 * given, never from the sliders, so strokes can be filtered again after a slider has moved. A
 * moved slider ends in parameterChanged().
 */
#include "EditorBrushBloom.h"

#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "EditorBrushFactory.h"
#include "FilterBloomWorker.h"

#include <QVBoxLayout>

namespace {

const QString kBloomBrushWorker = QStringLiteral("FilterBloomWorker");
constexpr int kBloomValueMax = 100;
constexpr int kBloomValueStart = 50;

} // namespace

LV_EDITOR_BRUSH(EditorBrushBloom, 10, [] { return EditorWorkerBrush::workerAvailable(kBloomBrushWorker); });

EditorBrushBloom::EditorBrushBloom() : EditorWorkerBrush(kBloomBrushWorker)
{
    restoreConfig();
}

QString EditorBrushBloom::name() const
{
    return tr("filter/bloom");
}

QWidget *EditorBrushBloom::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    mLevelSlider = createSlider(widget, tr("level"), 0, kBloomValueMax, kBloomValueStart);
    mBlurSlider = createSlider(widget, tr("filter/blur"), 0, kBloomValueMax, kBloomValueStart);
    mContrastSlider = createSlider(widget, tr("color/contrast"), 0, kBloomValueMax, kBloomValueStart);
    // Connected only after createSlider() has set the start value, so setting it does not reach
    // onSliderChanged().
    for (CoSliderBox *slider : {mLevelSlider.data(), mBlurSlider.data(), mContrastSlider.data()}) {
        layout->addWidget(slider);
        connect(slider, &CoSliderBox::valueChanged, this, &EditorBrushBloom::onSliderChanged);
    }
    CoSliderBox::adjustGroupLayout({mLevelSlider, mBlurSlider, mContrastSlider});
    return widget;
}

void EditorBrushBloom::onSliderChanged(double value)
{
    Q_UNUSED(value)
    saveConfig();
    emit parameterChanged();
}

double EditorBrushBloom::_sliderValue(const QPointer<CoSliderBox> &slider) const
{
    // The slider belongs to the control widget, not to the brush; the QPointer turns null once
    // that widget is deleted, and the start value stands in again.
    return slider ? slider->value() : double(kBloomValueStart);
}

QVariantMap EditorBrushBloom::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendScreen));
    map.insert(QStringLiteral("alpha"), _sliderValue(mLevelSlider));
    map.insert(QStringLiteral("radius"), _sliderValue(mBlurSlider));
    map.insert(QStringLiteral("contrast"), _sliderValue(mContrastSlider));
    return map;
}

QImage EditorBrushBloom::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                      int progressStart, int progressEnd)
{
    QVariantMap work = parameters;
    // Values of a stored stroke set are held to what the sliders offer.
    for (const char *key : {"alpha", "radius", "contrast"})
        work.insert(QLatin1String(key), double(boundedValue(parameters.value(QLatin1String(key)), 0,
                                                            kBloomValueMax, kBloomValueStart)));
    // The worker is sent the slider value under "radius", not this result. The pixel radius it
    // leads to for a source of this size is needed here only as the margin, so that pixels at the
    // edge of rect are blurred together with their real neighbours.
    const double radius =
        FilterBloomWorker::blurRadius(source.width(), source.height(), work.value(QStringLiteral("radius")).toInt());
    return filterWithMargin(source, rect, int(radius), work, progressStart, progressEnd);
}
