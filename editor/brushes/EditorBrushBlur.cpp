/*
 * Blurs the stroked area with one of four methods, whose id selects the row of the method table,
 * the radio button and the worker parameters. mConfig holds the strengths under keys such as
 * Median.strength, while mStrength is the one in use; choosing a method loads its strength before
 * parameterChanged() goes out. processImage() reads method and strength from its parameter map,
 * not from the members, and derives the radius from them and the source size.
 */
#include "EditorBrushBlur.h"

#include "CoSliderBox.h"
#include "EditorBrushFactory.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kBlurBrushWorker = QStringLiteral("FilterMultiBlursWorker");
// The worker behind the median and bilateral methods.
const QString kBlurBrushDenoise = QStringLiteral("FilterDenoiseWorker");
constexpr int kBlurStrengthMin = 1;
constexpr int kBlurStrengthMax = 100;
constexpr double kBlurRadiusMax = 250.0;

struct BlurBrushMethod
{
    const char *name;
    const char *caption;
    // Whether the method needs the denoise worker.
    bool denoise;
};

// The index of a row is the id from EditorBrushBlur::Method, so the order here must follow that
// enum. The names are part of the settings keys; renaming one loses the strength stored for it.
const BlurBrushMethod kBlurBrushMethods[] = {
    {"Blur", "filter/blur", false},
    {"LensBlur", "filter/lensblur", false},
    {"Median", "filter/median", true},
    {"Bilateral", "filter/bilateral", true},
};
constexpr int kBlurBrushMethodCount = int(sizeof(kBlurBrushMethods) / sizeof(kBlurBrushMethods[0]));

} // namespace

LV_EDITOR_BRUSH(EditorBrushBlur, 8, [] { return EditorWorkerBrush::workerAvailable(kBlurBrushWorker); });

EditorBrushBlur::EditorBrushBlur() : EditorWorkerBrush(kBlurBrushWorker)
{
    restoreConfig();
}

QString EditorBrushBlur::name() const
{
    return tr("filter/blur");
}

QString EditorBrushBlur::methodName(int *defaultStrength) const
{
    // Set before the id is checked, so the caller gets a usable default even when the name comes
    // back empty.
    if (defaultStrength)
        *defaultStrength = kBlurStrengthMax;
    return mMethod >= 0 && mMethod < kBlurBrushMethodCount ? QString::fromLatin1(kBlurBrushMethods[mMethod].name)
                                                            : QString();
}

void EditorBrushBlur::_takeStrengthOfMethod()
{
    int fallback = kBlurStrengthMax;
    const QString name = methodName(&fallback);
    if (name.isEmpty())
        return;
    // A method without a stored strength starts at the fallback, 100.
    mStrength = boundedValue(mConfig.value(name + QStringLiteral(".strength"), fallback), kBlurStrengthMin,
                             kBlurStrengthMax, fallback);
    if (mSlider) {
        // Without the blocker a valueChanged from here would run onSliderChanged(), which would
        // store the loaded value as if the user had set it and emit parameterChanged() a second
        // time.
        const QSignalBlocker blocker(mSlider);
        mSlider->setValue(mStrength);
    }
}

void EditorBrushBlur::onSaveConfig(QVariantMap &map) const
{
    // Only methods whose slider was moved, or that came with the restored map, have an entry to
    // write.
    for (auto it = mConfig.cbegin(); it != mConfig.cend(); ++it)
        map.insert(it.key(), it.value());
}

void EditorBrushBlur::onRestoreConfig(const QVariantMap &map)
{
    // The whole map is kept, not just the current method's entry, so the next save writes the
    // strengths of the other methods back too.
    mConfig = map;
    _takeStrengthOfMethod();
}

QSize EditorBrushBlur::blockSize(const QSize &) const
{
    return QSize(512, 512);
}

QWidget *EditorBrushBlur::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    auto *group = new QButtonGroup(widget);
    const bool denoise = workerAvailable(kBlurBrushDenoise);
    for (int id = 0; id < kBlurBrushMethodCount; ++id) {
        auto *button = new QRadioButton(tr(kBlurBrushMethods[id].caption), widget);
        button->setChecked(id == mMethod);
        group->addButton(button, id);
        buttons->addWidget(button);
        // Without the noise reduction these methods would only copy the photo.
        button->setVisible(denoise || !kBlurBrushMethods[id].denoise);
    }
    layout->addLayout(buttons);
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushBlur::onButtonClicked);
    mSlider = createSlider(widget, tr("strength"), kBlurStrengthMin, kBlurStrengthMax, mStrength);
    layout->addWidget(mSlider);
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushBlur::onSliderChanged);
    return widget;
}

void EditorBrushBlur::onButtonClicked(int id)
{
    if (id == mMethod)
        return;
    mMethod = id;
    _takeStrengthOfMethod();
    emit parameterChanged();
}

void EditorBrushBlur::onSliderChanged(double value)
{
    // Only the slider made last counts. One from an earlier createControlWidget() call may still
    // be connected, and its value must not overwrite the strength.
    if (sender() != mSlider)
        return;
    mStrength = int(value);
    const QString name = methodName();
    if (!name.isEmpty())
        mConfig.insert(name + QStringLiteral(".strength"), mStrength);
    saveConfig();
    emit parameterChanged();
}

QVariantMap EditorBrushBlur::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("method"), mMethod);
    map.insert(QStringLiteral("strength"), mStrength);
    return map;
}

QImage EditorBrushBlur::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                     int progressStart, int progressEnd)
{
    const int method = parameters.value(QStringLiteral("method")).toInt();
    const int s = boundedValue(parameters.value(QStringLiteral("strength")), kBlurStrengthMin, kBlurStrengthMax,
                               kBlurStrengthMax);
    // A fiftieth of the shorter side, rounded, is the radius at strength 50; strength 100 doubles
    // it. For 4000 x 3000 the base is 3025 / 50 = 60, so strength 100 gives 120 and strength 1
    // gives 1.2. A 20 x 20 source has base 0 and is held to radius 1; at full strength the upper
    // limit of 250 takes hold from a shorter side of 6275.
    const int base = (qMin(source.width(), source.height()) + 25) / 50;
    const double radius = qBound(1.0, base * (s * 2.0 / 100.0), kBlurRadiusMax);
    QVariantMap work{{QStringLiteral("blurtype"), method}};
    switch (method) {
    case GaussianBlur:
    case LensBlur:
        work.insert(QStringLiteral("radius"), radius);
        break;
    case Median:
        // The denoise methods take an amount instead of a radius. A radius of 120 becomes 24 here
        // and 600 for the bilateral method.
        work.insert(QStringLiteral("amount"), radius * 0.2);
        work.insert(QStringLiteral("type"), 6);
        break;
    case Bilateral:
        work.insert(QStringLiteral("amount"), radius * 5.0);
        work.insert(QStringLiteral("type"), 1);
        break;
    default:
        break;
    }
    // Rounded up so that a radius of 1.2 gets a margin of 2 pixels and not 1, which would be too
    // narrow.
    return filterWithMargin(source, rect, int(std::ceil(radius)), work, progressStart, progressEnd);
}
