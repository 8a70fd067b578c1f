/*
 * Gathers a key colour, a distance type and the matching sliders into the parameters of a keying
 * run. Type 0 works with the four hue positions, types 1 to 4 with tolerance and feathering;
 * showSlidersOfType shows the set that mType needs. A new key colour moves the hue range through
 * updateHueRange, and changes to the controls end in onParameterChanged. mWorker is the object
 * given to setWorker, kept under its own type so that the panel can reset it for a new source and
 * on leaving.
 */
#include "EditorPropertyChromakey.h"

#include "ColorUtil.h"
#include "CoHueSlider.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "FilterChromakeyWorker.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

CoSliderBox *chromakeyBox(QWidget *parent, const char *prefix, bool withStop)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    if (withStop)
        box->setRange(0, 50, 100);
    else
        box->setRange(1, 100);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyChromakey::EditorPropertyChromakey(EditorArea *area)
    : EditorKeyColorWidget(area)
    , mTypeGroup(new QButtonGroup(this))
    , mHueSlider(new CoHueSlider(this))
    , mToleranceBox(chromakeyBox(this, "filteroption/colorrange", false))
    , mFeatheringBox(chromakeyBox(this, "filteroption/feathering", true))
    , mWorker(new FilterChromakeyWorker)
{
    setWorker(mWorker);
    topLayout()->addWidget(new QLabel(tr("type"), topFrame()));
    auto *typeLayout = new QVBoxLayout;
    typeLayout->setSpacing(0);
    typeLayout->setContentsMargins(11, 0, 0, 0);
    const char *typeKeys[] = {"filter/normal", "filter/cie1976", "filter/cie94", "filter/ciede2000", "filter/cmc"};
    // The button id is the type number that gets recorded, so reordering typeKeys would put the
    // labels on the wrong types.
    for (int id = 0; id < 5; ++id) {
        auto *radio = new QRadioButton(tr(typeKeys[id]), topFrame());
        mTypeGroup->addButton(radio, id);
        typeLayout->addWidget(radio);
    }
    topLayout()->addLayout(typeLayout);
    for (QWidget *control : {static_cast<QWidget *>(mHueSlider), static_cast<QWidget *>(mToleranceBox),
                             static_cast<QWidget *>(mFeatheringBox)})
        sliderLayout()->addWidget(control);
    CoSliderBox::adjustGroupLayout({mToleranceBox, mFeatheringBox});
    finishKeyLayout();

    connect(mTypeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyChromakey::onTypeButtonClicked);
    connect(mHueSlider, &CoHueSlider::hueChanged, this, &EditorPropertyChromakey::onParameterChanged);
    for (CoSliderBox *box : {mToleranceBox, mFeatheringBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyChromakey::onParameterChanged);
}

void EditorPropertyChromakey::onSourceImagePrepared()
{
    startPicking();
    WidgetUtil::blockSignalsChildren(this, true);
    mTypeGroup->button(1)->setChecked(true);
    // setChecked() raises no idClicked, so mType is set by hand to agree with the button.
    mType = 1;
    mToleranceBox->setValue(50);
    mFeatheringBox->setValue(50);
    WidgetUtil::blockSignalsChildren(this, false);
    showSlidersOfType();
    showNothingPicked();
    // A new source needs its own L*a*b* table.
    mWorker->reset(QVariant());
}

void EditorPropertyChromakey::onKeyCleared()
{
    // Keeps a hueChanged signal of the reset from starting a run when the key has just been
    // cleared.
    const QSignalBlocker blocker(mHueSlider);
    mHueSlider->reset();
}

void EditorPropertyChromakey::showSlidersOfType()
{
    mHueSlider->setVisible(mType == 0);
    mToleranceBox->setVisible(mType != 0);
    mFeatheringBox->setVisible(mType != 0);
}

void EditorPropertyChromakey::onTypeButtonClicked(int id)
{
    mType = id;
    showSlidersOfType();
    onParameterChanged();
}

void EditorPropertyChromakey::updateHueRange()
{
    const QRgb key = keyColor();
    int h, s, v;
    ColorUtil::RgbToHsv(qRed(key), qGreen(key), qBlue(key), h, s, v);
    int a, b, c, d;
    mHueSlider->getHue(a, b, c, d);
    // Distance going upwards round the hue circle: from 350 to 20 is -330, and adding 360 gives
    // 30. Positions a full 360 apart count as 0.
    auto width = [](int from, int to) {
        const int w = (to - from) % 360;
        return w < 0 ? w + 360 : w;
    };
    const int wL = width(a, b), w = width(b, c), wH = width(c, d);
    double centre;
    const QSignalBlocker blocker(mHueSlider);
    if (FilterChromakeyWorker::keysByBrightness(key)) {
        mHueSlider->setMode(CoHueSliderMode::Brightness);
        // Brightness 0 to 255 is stretched over 0 to 360: 51 lands at 72.
        centre = v * 360.0 / 255;
    } else {
        mHueSlider->setMode(CoHueSliderMode::Hue);
        centre = h;
    }
    // The three widths are kept and the range is moved. With a hue of 10 and widths 20, 40 and 20,
    // l is -10 and the positions become -30, -10, 30 and 50; they are passed on without being
    // wrapped into 0 to 359.
    const int l = int(centre - w * 0.5);
    mHueSlider->setHue(l - wL, l, l + w, l + w + wH);
}

ActionProperty EditorPropertyChromakey::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/chromakey"));
    // Settings of both kinds are recorded whatever the type, including those of hidden sliders.
    property.set(QStringLiteral("type"), mType);
    property.set(QStringLiteral("tolerance"), mToleranceBox->value());
    property.set(QStringLiteral("feathering"), mFeatheringBox->value());
    property.set(QStringLiteral("color"), uint(keyColor()));
    int hr[4];
    mHueSlider->getHue(hr[0], hr[1], hr[2], hr[3]);
    for (int i = 0; i < 4; ++i)
        property.set(QStringLiteral("hr%1").arg(i), hr[i]);
    return property;
}

void EditorPropertyChromakey::leave()
{
    mWorker->reset(QVariant());
    EditorKeyColorWidget::leave();
}
