#include "EditorPropertyHueSaturation.h"

#include "CoHueSlider.h"
#include "CoSliderBox.h"
#include "FilterHueSaturationWorker.h"
#include "WheelEventEater.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

struct ChannelRow
{
    const char *text;
    int range[4];
};

// The master has no range; the six colour ranges overlap their neighbours by
// their ramps.
const ChannelRow kRows[EditorPropertyHueSaturation::kChannels] = {
    {QT_TRANSLATE_NOOP("EditorPropertyHueSaturation", "color/master"), {0, 0, 0, 0}},
    {QT_TRANSLATE_NOOP("EditorPropertyHueSaturation", "color/reds"), {315, 345, 15, 45}},
    {QT_TRANSLATE_NOOP("EditorPropertyHueSaturation", "color/yellows"), {15, 45, 75, 105}},
    {QT_TRANSLATE_NOOP("EditorPropertyHueSaturation", "color/greens"), {75, 105, 135, 165}},
    {QT_TRANSLATE_NOOP("EditorPropertyHueSaturation", "color/cyans"), {135, 165, 195, 225}},
    {QT_TRANSLATE_NOOP("EditorPropertyHueSaturation", "color/blues"), {195, 225, 255, 285}},
    {QT_TRANSLATE_NOOP("EditorPropertyHueSaturation", "color/magentas"), {255, 285, 315, 345}},
};

QFrame *separator()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

CoSliderBox *barRow(const char *prefix, double minimum, double stop, double maximum, bool withStop)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    if (withStop)
        box->setRange(minimum, stop, maximum);
    else
        box->setRange(minimum, maximum);
    box->setTracking(false);
    return box;
}

QString key(const char *name, int channel)
{
    return QLatin1String(name) + QString::number(channel);
}

} // namespace

EditorPropertyHueSaturation::EditorPropertyHueSaturation(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setScaledSource(true);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    mChannelBox = new QComboBox;
    for (const ChannelRow &channel : kRows)
        mChannelBox->addItem(QObject::tr(channel.text));
    WheelEventEater::instance()->addComboBox(mChannelBox);
    row->addWidget(mChannelBox);
    contentLayout()->addLayout(row);

    mHueSlider = new CoHueSlider(nullptr, CoHueSliderMode::Hue);
    mHueSlider->hide();
    contentLayout()->addWidget(mHueSlider);
    contentLayout()->addWidget(separator());

    mHueBox = barRow("color/hue", -180, 0, 180, true);
    mSaturationBox = barRow("color/saturation", -100, 0, 100, true);
    mLightnessBox = barRow("color/lightness", -100, 0, 100, true);
    for (CoSliderBox *box : {mHueBox, mSaturationBox, mLightnessBox})
        contentLayout()->addWidget(box);
    contentLayout()->addWidget(separator());
    mAmountBox = barRow("amount", 0, 0, 100, false);
    contentLayout()->addWidget(mAmountBox);
    CoSliderBox::adjustGroupLayout({mHueBox, mSaturationBox, mLightnessBox, mAmountBox});

    for (CoSliderBox *box : {mHueBox, mSaturationBox, mLightnessBox, mAmountBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHueSaturation::onSliderBoxValueChanged);
    connect(mChannelBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyHueSaturation::onChannelButtonClicked);
    connect(mHueSlider, &CoHueSlider::hueChanged, this, &EditorPropertyHueSaturation::onHueChanged);

    addStandardButtons(WithSplitCompare | WithReset);
    setWorker(new FilterHueSaturationWorker);
    resetParameters();
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

int EditorPropertyHueSaturation::currentChannel() const
{
    return qBound(0, mChannelBox->currentIndex(), kChannels - 1);
}

void EditorPropertyHueSaturation::setAmount(int amount)
{
    const QSignalBlocker blocker(mAmountBox);
    mAmountBox->setValue(amount);
}

void EditorPropertyHueSaturation::leave()
{
    resetParameters();
    resetHistogram();
    mHueSlider->hide();
    EditorAdjustWidget::leave();
}

void EditorPropertyHueSaturation::getProperty(const ActionProperty &property)
{
    if (property.value(QStringLiteral("channel")).toInt() != mChannelBox->count())
        return;
    for (int i = 0; i < kChannels; ++i) {
        Channel &c = mChannels[i];
        c.hue = property.value(key("hue", i)).toInt();
        c.saturation = property.value(key("saturation", i)).toInt();
        c.lightness = property.value(key("lightness", i)).toInt();
        if (i == 0)
            continue;
        for (int k = 0; k < 4; ++k)
            c.range[k] = property.value(QStringLiteral("hr%1_%2").arg(k).arg(i)).toInt();
    }
}

void EditorPropertyHueSaturation::updateSlider(int index)
{
    const Channel &c = mChannels[qBound(0, index, kChannels - 1)];
    const std::pair<CoSliderBox *, int> values[] = {
        {mHueBox, c.hue}, {mSaturationBox, c.saturation}, {mLightnessBox, c.lightness}};
    for (const auto &v : values) {
        const QSignalBlocker blocker(v.first);
        v.first->setValue(v.second);
    }
    if (index == 0) {
        mHueSlider->hide();
        return;
    }
    mHueSlider->setHue(c.range[0], c.range[1], c.range[2], c.range[3]);
    mHueSlider->show();
}

bool EditorPropertyHueSaturation::isModified() const
{
    for (int i = 0; i < kChannels; ++i) {
        const Channel &c = mChannels[i];
        if (c.hue != 0 || c.saturation != 0 || c.lightness != 0)
            return true;
        for (int k = 0; k < 4; ++k) {
            if (c.range[k] != kRows[i].range[k])
                return true;
        }
    }
    return false;
}

bool EditorPropertyHueSaturation::updateState()
{
    return showModified(isModified());
}

void EditorPropertyHueSaturation::resetParameters()
{
    for (int i = 0; i < kChannels; ++i) {
        mChannels[i] = Channel();
        std::copy(kRows[i].range, kRows[i].range + 4, mChannels[i].range);
    }
    updateSlider(currentChannel());
}

void EditorPropertyHueSaturation::clear()
{
    resetParameters();
    resetHistogram();
}

void EditorPropertyHueSaturation::onSourceImagePrepared()
{
    {
        const QSignalBlocker blocker(mChannelBox);
        mChannelBox->setCurrentIndex(0);
    }
    mHueSlider->hide();
    setAmount(100);
    resetParameters();
    resetHistogram();
    if (isSubMode() && !subModeActionProperty().parameters().isEmpty()) {
        const ActionProperty property = subModeActionProperty();
        getProperty(property);
        setAmount(property.value(QStringLiteral("opacity")).toInt());
        updateSlider(currentChannel());
        updateState();
    }
    onSliderBoxValueChanged();
}

void EditorPropertyHueSaturation::onChannelButtonClicked(int index)
{
    updateSlider(index);
    updateState();
    runOnSource();
}

void EditorPropertyHueSaturation::onSliderBoxValueChanged()
{
    Channel &c = mChannels[currentChannel()];
    c.hue = int(mHueBox->value());
    c.saturation = int(mSaturationBox->value());
    c.lightness = int(mLightnessBox->value());
    updateState();
    runOnSource();
}

void EditorPropertyHueSaturation::onHueChanged()
{
    Channel &c = mChannels[currentChannel()];
    mHueSlider->getHue(c.range[0], c.range[1], c.range[2], c.range[3]);
    updateState();
    runOnSource();
}

void EditorPropertyHueSaturation::onResetClicked()
{
    resetParameters();
    resetHistogram();
    updateState();
    runOnSource();
}

ActionProperty EditorPropertyHueSaturation::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(QObject::tr("filter/huesaturation"));
    const int count = mChannelBox->count();
    property.set(QStringLiteral("channel"), count);
    bool process = false;
    for (int i = 0; i < count && i < kChannels; ++i) {
        const Channel &c = mChannels[i];
        property.set(key("hue", i), c.hue);
        property.set(key("saturation", i), c.saturation);
        property.set(key("lightness", i), c.lightness);
        if (i > 0) {
            for (int k = 0; k < 4; ++k)
                property.set(QStringLiteral("hr%1_%2").arg(k).arg(i), c.range[k]);
        }
        process = process || c.hue != 0 || c.saturation != 0 || c.lightness != 0;
    }
    property.set(QStringLiteral("process"), process ? 1 : 0);
    property.set(QStringLiteral("opacity"), mAmountBox->value());
    return property;
}
