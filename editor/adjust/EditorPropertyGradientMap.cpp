#include "EditorPropertyGradientMap.h"

#include "BlendModeComboBox.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "EditorGradientFavoritesPopup.h"
#include "EditorPropertyGradientFill.h"
#include "FilterGradientMapWorker.h"
#include "GradientButton.h"
#include "JsonConverter.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EditorPropertyGradientMap::EditorPropertyGradientMap(EditorArea *area)
    : EditorAdjustWidget(area)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);

    auto *gradientRow = new QHBoxLayout;
    gradientRow->setContentsMargins(0, 0, 0, 0);
    mGradientButton =
        new GradientButton(QStringLiteral("://res/filter/grd"), QStringLiteral("filter/gradientmap"), this);
    mGradientButton->setObjectName(QStringLiteral("gradientButton"));
    // Only the colours make the map.
    mGradientButton->showOpacity = false;
    mGradientButton->setTracking(false);
    gradientRow->addWidget(mGradientButton, 1);
    mFavoritesButton = new CoIconButton(QStringLiteral("editor_favorite"), this);
    mFavoritesButton->setObjectName(QStringLiteral("favoritesButton"));
    mFavoritesButton->setToolTip(tr("favorites"));
    mFavoritesButton->setProperty("_style", QStringLiteral("minIcon"));
    gradientRow->addWidget(mFavoritesButton);
    grid->addWidget(new QLabel(tr("object/gradient")), 0, 0);
    grid->addLayout(gradientRow, 0, 1);

    mReverseBox = new QCheckBox(tr("filteroption/reverse"));
    grid->addWidget(mReverseBox, 1, 1);

    mBlendBox = new BlendModeComboBox;
    mBlendBox->setMaxVisibleItems(mBlendBox->count());
    WheelEventEater::instance()->addComboBox(mBlendBox);
    grid->addWidget(new QLabel(tr("blendmode/blendmode")), 2, 0);
    grid->addWidget(mBlendBox, 2, 1);

    mOpacityBox = new CoSliderBox(CoSliderBox::Integer);
    mOpacityBox->setSliderType(CoSlider::Bar);
    mOpacityBox->setPrefix(tr("opacity"));
    mOpacityBox->setRange(0, 100);
    mOpacityBox->setValue(25);
    mOpacityBox->setTracking(false);
    grid->addWidget(mOpacityBox, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    contentLayout()->addLayout(grid);

    connect(mGradientButton, &GradientButton::valueChanged, this, &EditorPropertyGradientMap::onValueChanged);
    connect(mFavoritesButton, &QAbstractButton::clicked, this, &EditorPropertyGradientMap::onButtonClicked);
    connect(mReverseBox, &QAbstractButton::clicked, this, &EditorPropertyGradientMap::onValueChanged);
    connect(mBlendBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyGradientMap::onSliderBoxValueChanged);
    connect(mOpacityBox, &CoSliderBox::valueChanged, this, &EditorPropertyGradientMap::onSliderBoxValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(new FilterGradientMapWorker);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

void EditorPropertyGradientMap::onSourceImagePrepared()
{
    {
        const QSignalBlocker opacity(mOpacityBox);
        const QSignalBlocker blend(mBlendBox);
        const QSignalBlocker reverse(mReverseBox);
        const QSignalBlocker gradient(mGradientButton);
        mOpacityBox->setValue(100);
        mBlendBox->setBlendMode(ColorUtil::BlendNormal);
        mReverseBox->setChecked(false);
        mGradientButton->setGradientDefault();
        mGradientButton->setReverse(false);
        const QVariantMap stored = subModeActionProperty().parameters();
        if (isSubMode() && !stored.isEmpty()) {
            mOpacityBox->setValue(stored.value(QStringLiteral("alpha")).toInt());
            mBlendBox->setBlendMode(ColorUtil::blendModeFromId(stored.value(QStringLiteral("blend")).toString()));
            const bool reversed = stored.value(QStringLiteral("reverse")).toBool();
            mReverseBox->setChecked(reversed);
            mGradientButton->setReverse(reversed);
            mGradientButton->setGradient(stored.value(QStringLiteral("gradientColor")).value<QGradient>(),
                                         stored.value(QStringLiteral("gradientOpacity")).value<QGradient>());
        }
    }
    onSliderBoxValueChanged();
}

void EditorPropertyGradientMap::onSliderBoxValueChanged()
{
    if (!isActive() || sourceImage().isNull())
        return;
    runOnSource();
}

void EditorPropertyGradientMap::onValueChanged()
{
    if (sender() == mReverseBox)
        mGradientButton->setReverse(mReverseBox->isChecked());
    onSliderBoxValueChanged();
}

void EditorPropertyGradientMap::onButtonClicked()
{
    if (sender() != mFavoritesButton)
        return;
    EditorGradientFavoritesPopup *popup = EditorPropertyGradientFill::openFavorites(mFavoritesButton, mGradientButton);
    connect(popup, &EditorGradientFavoritesPopup::polyGradientsChanged, this,
            &EditorPropertyGradientMap::onGradientFavoritesPolyChanged);
}

void EditorPropertyGradientMap::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    {
        const QSignalBlocker blocker(mGradientButton);
        mGradientButton->setGradient(colorGradient, opacityGradient);
    }
    onSliderBoxValueChanged();
}

ActionProperty EditorPropertyGradientMap::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/gradientmap"));
    property.set(QStringLiteral("gradient"), QVariant::fromValue(mGradientButton->gradient()));
    property.set(QStringLiteral("gradientColor"), QVariant::fromValue(mGradientButton->gradientColor()));
    property.set(QStringLiteral("gradientOpacity"), QVariant::fromValue(mGradientButton->gradientOpacity()));
    property.set(QStringLiteral("smoothness"), mGradientButton->smoothness);
    property.set(QStringLiteral("reverse"), mReverseBox->isChecked());
    property.set(QStringLiteral("blend"), mBlendBox->currentData().toString());
    property.set(QStringLiteral("alpha"), mOpacityBox->value());
    return property;
}
