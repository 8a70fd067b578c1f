#include "EditorEffectPanels.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "EditorPointSelectFrame.h"
#include "FilterBlendImageWorker.h"
#include "FilterEmbossingWorker.h"
#include "FilterSimpleWorker.h"
#include "FilterWorkerRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kPointParameters = QStringLiteral("pointparameters");

} // namespace

// ---- emboss ----

EditorPropertyEmbossing::EditorPropertyEmbossing(EditorArea *area)
    : EditorEffectWidget(area, "filter/embossing", false, new FilterEmbossingWorker)
    , mAmount(addSliderBox("amount", 1, 20, 10))
    , mBias(addSliderBox("color/bright", -100, 100, 0, 0))
{
    CoSliderBox::adjustGroupLayout({mAmount, mBias});
    finishControls();
}

void EditorPropertyEmbossing::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("amount"), mAmount->value());
    property.set(QStringLiteral("bias"), mBias->value());
}

// ---- motion blur ----

EditorPropertyMotionBlur::EditorPropertyMotionBlur(EditorArea *area)
    : EditorEffectWidget(area, "filter/motionblur", true, new FilterSimpleWorker(QStringLiteral("MotionBlur")))
    , mAmount(addSliderBox("amount", 1, 100, 80))
    , mAngle(addSliderBox("angle", 0, 360, 0))
{
    CoSliderBox::adjustGroupLayout({mAmount, mAngle});
    finishControls();
}

void EditorPropertyMotionBlur::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("amount"), mAmount->value());
    property.set(QStringLiteral("angle"), mAngle->value());
}

// ---- radial blur ----

EditorPropertyRadialBlur::EditorPropertyRadialBlur(EditorArea *area)
    : EditorEffectWidget(area, "filter/radialblur", true, new FilterSimpleWorker(QStringLiteral("RadialBlur")))
    , mAngle(addSliderBox("angle", 1, 20, 5))
{
    setPreviewsReplaceable(true);
    addPointSelectFrame();
    finishControls();
}

void EditorPropertyRadialBlur::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("angle"), mAngle->value());
    property.set(kPointParameters, pointSelectFrame()->parameters());
}

// ---- zoom blur ----

EditorPropertyZoomBlur::EditorPropertyZoomBlur(EditorArea *area)
    : EditorEffectWidget(area, "filter/zoomblur", true, new FilterSimpleWorker(QStringLiteral("ZoomBlur")))
    , mAmount(addSliderBox("amount", 1, 100, 50))
{
    addPointSelectFrame();
    finishControls();
}

void EditorPropertyZoomBlur::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("amount"), mAmount->value());
    property.set(kPointParameters, pointSelectFrame()->parameters());
}

// ---- swirl ----

EditorPropertySwirl::EditorPropertySwirl(EditorArea *area)
    : EditorEffectWidget(area, "filter/swirl", true, new FilterSimpleWorker(QStringLiteral("Swirl")))
    , mAmount(addSliderBox("amount", 1, 200, 100))
    , mReverse(new QCheckBox(tr("filteroption/reverse"), this))
{
    connect(mReverse, &QCheckBox::clicked, this, &EditorPropertySwirl::onValueChanged);
    contentLayout()->addWidget(mReverse);
    addPointSelectFrame();
    finishControls();
}

void EditorPropertySwirl::restoreDefaults()
{
    const QSignalBlocker blocker(mReverse);
    mReverse->setChecked(false);
}

void EditorPropertySwirl::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("amount"), mAmount->value());
    property.set(QStringLiteral("reverse"), mReverse->isChecked());
    property.set(kPointParameters, pointSelectFrame()->parameters());
}

// ---- kaleidoscope ----

EditorPropertyKaleidoscope::EditorPropertyKaleidoscope(EditorArea *area)
    : EditorEffectWidget(area, "filter/kaleidoscope", false, new FilterSimpleWorker(QStringLiteral("Kaleidoscope")))
    , mAmount(addSliderBox("amount", 0, 100, 50))
    , mAngle(addSliderBox("angle", -180, 180, 0, 0))
{
    CoSliderBox::adjustGroupLayout({mAmount, mAngle});
    addPointSelectFrame();
    finishControls();
}

void EditorPropertyKaleidoscope::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("amount"), mAmount->value());
    property.set(QStringLiteral("angle"), mAngle->value());
    property.set(kPointParameters, pointSelectFrame()->parameters());
}

// ---- wave ----

EditorPropertyWave::EditorPropertyWave(EditorArea *area)
    : EditorEffectWidget(area, "filter/wave", true, new FilterSimpleWorker(QStringLiteral("Wave")))
    , mWavelength(addSliderBox("amount", 1, 200, 100))
    , mAmplitude(addSliderBox("filteroption/amplitude", 1, 100, 50))
{
    CoSliderBox::adjustGroupLayout({mWavelength, mAmplitude});
    addPointSelectFrame();
    finishControls();
}

double EditorPropertyWave::amplitude(double value, const QSize &size)
{
    return value * qMin(size.width(), size.height()) / 3264.0;
}

void EditorPropertyWave::fillProperty(ActionProperty &property, bool full)
{
    property.set(QStringLiteral("wavelength"), mWavelength->value());
    property.set(kPointParameters, pointSelectFrame()->parameters());
    property.set(QStringLiteral("amplitude"),
                 amplitude(mAmplitude->value(), full ? originalImageSize() : sourceImageSize()));
}

// ---- glass tile ----

EditorPropertyGlassTile::EditorPropertyGlassTile(EditorArea *area)
    : EditorEffectWidget(area, "filter/glasstile", false, new FilterSimpleWorker(QStringLiteral("GlassTile")))
    , mModeGroup(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const char *const icons[] = {"editor_glasstile_tile", "editor_glasstile_ver", "editor_glasstile_hor"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new CoIconButton(QString::fromLatin1(icons[i]), this);
        button->setIconModeTab();
        button->setCheckable(true);
        button->setProperty("_tab", true);
        button->setProperty("_first", i == 0);
        button->setProperty("_last", i == 2);
        button->setStyleSheet(QStringLiteral("qproperty-stretch: stretchIcon;"));
        mModeGroup->addButton(button, i);
        row->addWidget(button);
    }
    mModeGroup->setExclusive(true);
    mModeGroup->button(0)->setChecked(true);
    connect(mModeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyGlassTile::onModeButtonClicked);
    contentLayout()->addLayout(row);
    mWidth = addSliderBox("width", 10, 100, 20);
    mHeight = addSliderBox("height", 10, 100, 20);
    finishControls();
}

CoIconButton *EditorPropertyGlassTile::modeButton(int mode) const
{
    return static_cast<CoIconButton *>(mModeGroup->button(mode));
}

int EditorPropertyGlassTile::tileSize(double value, const QSize &size)
{
    const double scale = qMin(size.width(), size.height()) * 4 / 960.0;
    return qMax(2, int(std::trunc(std::trunc(value) * scale)));
}

void EditorPropertyGlassTile::onModeButtonClicked(int index)
{
    if (index == mMode)
        return;
    mMode = index;
    // Stripes have one size: vertical ones a width, horizontal ones a height.
    mWidth->setVisible(index != 2);
    mHeight->setVisible(index != 1);
    onValueChanged();
}

void EditorPropertyGlassTile::fillProperty(ActionProperty &property, bool)
{
    // The panel works on the photo itself, so the source is the full size.
    property.set(QStringLiteral("mode"), mMode);
    property.set(QStringLiteral("width"), tileSize(mWidth->value(), sourceImageSize()));
    property.set(QStringLiteral("height"), tileSize(mHeight->value(), sourceImageSize()));
}

// ---- edges ----

EditorPropertyEdge::EditorPropertyEdge(EditorArea *area)
    : EditorEffectWidget(area, "filter/edge", false, FilterWorkerRegistry::create(QStringLiteral("FilterEdgeWorker")))
    , mTypeGroup(new QButtonGroup(this))
{
    contentLayout()->addWidget(new QLabel(tr("type"), this));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(11, 0, 0, 0);
    const char *const types[] = {QT_TR_NOOP("filter/sobeledge"), QT_TR_NOOP("filter/cannyedge")};
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(tr(types[i]), this);
        mTypeGroup->addButton(radio, i);
        column->addWidget(radio);
    }
    mTypeGroup->setExclusive(true);
    mTypeGroup->button(0)->setChecked(true);
    connect(mTypeGroup, &QButtonGroup::idClicked, this, &EditorPropertyEdge::onValueChanged);
    contentLayout()->addLayout(column);
    mAmount = addSliderBox("amount", 5, 100, 50, 50);
    finishControls();
}

void EditorPropertyEdge::restoreDefaults()
{
    QAbstractButton *sobel = mTypeGroup->button(0);
    const QSignalBlocker blocker(sobel);
    sobel->setChecked(true);
}

void EditorPropertyEdge::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("type"), qMax(0, mTypeGroup->checkedId()));
    property.set(QStringLiteral("amount"), mAmount->value());
}

// ---- posterize ----

EditorPropertyPosterization::EditorPropertyPosterization(EditorArea *area)
    : EditorEffectWidget(area, "filter/posterize", false, new FilterBlendImageWorker)
    , mAmount(addSliderBox("amount", 1, 100, 100))
    , mBlur(addSliderBox("filter/blur", 0, 100, 0, 10, true))
{
    CoSliderBox::adjustGroupLayout({mAmount, mBlur});
    finishControls();
}

void EditorPropertyPosterization::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("alpha"), int(mAmount->value()));
    property.set(QStringLiteral("blend"), ColorUtil::idOfBlendMode(ColorUtil::BlendHardMix));
    property.set(QStringLiteral("blur"), mBlur->value());
}
