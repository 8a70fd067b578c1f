/*
 * Lays a gradient over the photo, shaped by style, angle, scale, opacity, blend mode and a centre
 * point picked on a thumbnail. Changes end in onValueChanged(), which runs the filter on the
 * source if the panel is active; style and reverse first pass through onSliderBoxValueChanged() to
 * update a dependent control. Preparing a photo fills the controls silently and leaves the first
 * run to the point picker's signal. Favourites open in a popup that deletes itself and sends the
 * chosen gradient back by signal.
 */
#include "EditorPropertyGradientFill.h"

#include "BlendModeComboBox.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "EditorGradientFavoritesPopup.h"
#include "EditorPointSelectFrame.h"
#include "FilterGradientFillWorker.h"
#include "GradientButton.h"
#include "GradientEngine.h"
#include "JsonConverter.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
namespace GradientFillPanel {

// The start value is set before the caller connects the box, so building the panel triggers no
// run.
CoSliderBox *barBox(const QString &prefix, double min, const QVector<double> &stops, double max, double value)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    box->setRange(min, stops, max);
    box->setValue(value);
    box->setTracking(false);
    return box;
}

} // namespace GradientFillPanel
} // namespace

EditorPropertyGradientFill::EditorPropertyGradientFill(EditorArea *area)
    : EditorAdjustWidget(area)
{
    using GradientFillPanel::barBox;
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);

    mStyleBox = new QComboBox;
    mStyleBox->setObjectName(QStringLiteral("styleBox"));
    // Entries are added in the order of the GradientUtil values, so a combo index can be compared
    // with Linear or Radial directly. Sorting the list or inserting an entry would break those
    // comparisons. The text is translated for display, while the id in the item data is what gets
    // stored.
    for (int i = 0; i < GradientUtil::StyleCount; ++i)
        mStyleBox->addItem(QCoreApplication::translate("EditorPropertyGradientFill", GradientUtil::gradientStyleName(i)),
                           QString::fromLatin1(GradientUtil::gradientStyleId(i)));
    mStyleBox->setMaxVisibleItems(mStyleBox->count());
    mStyleBox->setCurrentIndex(0);
    WheelEventEater::instance()->addComboBox(mStyleBox);
    grid->addWidget(new QLabel(tr("style")), 0, 0);
    grid->addWidget(mStyleBox, 0, 1);

    auto *gradientRow = new QHBoxLayout;
    gradientRow->setContentsMargins(0, 0, 0, 0);
    mGradientButton =
        new GradientButton(QStringLiteral("://res/filter/grd"), QStringLiteral("filter/gradientfill"), this);
    mGradientButton->setObjectName(QStringLiteral("gradientButton"));
    mGradientButton->setTracking(false);
    gradientRow->addWidget(mGradientButton, 1);
    mFavoritesButton = new CoIconButton(QStringLiteral("editor_favorite"), this);
    mFavoritesButton->setObjectName(QStringLiteral("favoritesButton"));
    mFavoritesButton->setToolTip(tr("favorites"));
    mFavoritesButton->setProperty("_style", QStringLiteral("minIcon"));
    gradientRow->addWidget(mFavoritesButton);
    grid->addWidget(new QLabel(tr("object/gradient")), 1, 0);
    grid->addLayout(gradientRow, 1, 1);

    mReverseBox = new QCheckBox(tr("filteroption/reverse"));
    grid->addWidget(mReverseBox, 2, 1);

    mAngleBox = barBox(tr("angle"), 0, {90, 180, 270}, 360, 0);
    grid->addWidget(mAngleBox, 3, 0, 1, 2);
    mScaleBox = barBox(tr("scale"), 10, {100}, 150, 100);
    grid->addWidget(mScaleBox, 4, 0, 1, 2);
    // The 25 is only a construction value; onSourceImagePrepared() replaces it with 100 or the
    // stored opacity.
    mOpacityBox = barBox(tr("opacity"), 0, {}, 100, 25);
    grid->addWidget(mOpacityBox, 5, 0, 1, 2);

    mBlendBox = new BlendModeComboBox;
    mBlendBox->setMaxVisibleItems(mBlendBox->count());
    WheelEventEater::instance()->addComboBox(mBlendBox);
    grid->addWidget(new QLabel(tr("blendmode/blendmode")), 6, 0);
    grid->addWidget(mBlendBox, 6, 1);
    grid->setColumnStretch(1, 1);
    contentLayout()->addLayout(grid);

    mPointSelect = new EditorPointSelectFrame(this);
    mPointSelect->setMode(EditorPointSelectItem::PointCenter);
    contentLayout()->addWidget(mPointSelect);

    connect(mStyleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyGradientFill::onSliderBoxValueChanged);
    connect(mGradientButton, &GradientButton::valueChanged, this, &EditorPropertyGradientFill::onValueChanged);
    connect(mFavoritesButton, &QAbstractButton::clicked, this, &EditorPropertyGradientFill::onButtonClicked);
    // clicked is emitted for user clicks and not by setChecked(), so code that changes the box has
    // to tell the gradient button about it as well.
    connect(mReverseBox, &QAbstractButton::clicked, this, &EditorPropertyGradientFill::onSliderBoxValueChanged);
    for (CoSliderBox *box : {mAngleBox, mScaleBox, mOpacityBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyGradientFill::onSliderBoxValueChanged);
    connect(mBlendBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyGradientFill::onSliderBoxValueChanged);
    connect(mPointSelect, &EditorPointSelectFrame::changed, this, &EditorPropertyGradientFill::onValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(new FilterGradientFillWorker);
    setMaskEnabled(true, 0);
    setScaledSource(true);
}

// Depends only on its arguments, not on this panel's controls. The popup is destroyed when it
// closes, so the returned pointer is good for connecting signals right away but must not be kept.
// The gradients are handed over before the caller can connect, so a signal emitted meanwhile
// doesn't come back to the caller as a user's choice.
EditorGradientFavoritesPopup *EditorPropertyGradientFill::openFavorites(QWidget *button, const GradientButton *gradient)
{
    CoFix::fixHover(button);
    auto *popup = new EditorGradientFavoritesPopup(EditorGradientFavoritesPopupPrivate::ListItem::Poly, button->window());
    popup->setObjectName(QStringLiteral("gradientFavoritesPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchorWidget(button, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    popup->show();
    popup->setPolyGradients(gradient->gradientColor(), gradient->gradientOpacity());
    return popup;
}

// Works in three steps whose order matters: defaults, then the values of a stored step in sub
// mode, then the image for the picker. The picker comes last because its signal starts the run,
// and by then the controls must hold their final values. No run is started here directly.
void EditorPropertyGradientFill::onSourceImagePrepared()
{
    {
        // These blockers cover both the defaults and the stored values and end with the inner
        // block. The picker isn't among them, as its signal is needed afterwards.
        const QSignalBlocker opacity(mOpacityBox);
        const QSignalBlocker blend(mBlendBox);
        const QSignalBlocker style(mStyleBox);
        const QSignalBlocker angle(mAngleBox);
        const QSignalBlocker scale(mScaleBox);
        const QSignalBlocker reverse(mReverseBox);
        const QSignalBlocker gradient(mGradientButton);
        mOpacityBox->setValue(100);
        mBlendBox->setBlendMode(ColorUtil::BlendOverlay);
        mStyleBox->setCurrentIndex(GradientUtil::Linear);
        mAngleBox->setValue(45);
        // An earlier Radial choice may have left the angle disabled. The style box is blocked
        // here, so onSliderBoxValueChanged() can't enable it again.
        mAngleBox->setEnabled(true);
        mScaleBox->setValue(100);
        mScaleBox->setEnabled(true);
        mReverseBox->setChecked(false);
        mGradientButton->setGradientDefault();
        mGradientButton->setReverse(false);
        const QVariantMap stored = subModeActionProperty().parameters();
        if (isSubMode() && !stored.isEmpty()) {
            mOpacityBox->setValue(stored.value(QStringLiteral("alpha")).toInt());
            mBlendBox->setBlendMode(ColorUtil::blendModeFromId(stored.value(QStringLiteral("blend")).toString()));
            // The reverse state lives in two places, the check box and the preview on the gradient
            // button. Both are set here because the handler that normally links them doesn't run.
            const bool reversed = stored.value(QStringLiteral("reverse")).toBool();
            mReverseBox->setChecked(reversed);
            mGradientButton->setReverse(reversed);
            mGradientButton->setGradient(stored.value(QStringLiteral("gradientColor")).value<QGradient>(),
                                         stored.value(QStringLiteral("gradientOpacity")).value<QGradient>());
            const int style = GradientUtil::indexOfGradientStyle(stored.value(QStringLiteral("style")).toString());
            mStyleBox->setCurrentIndex(style);
            // Repeats by hand what onSliderBoxValueChanged() does for a style picked by the user:
            // a stored Radial step opens with the angle disabled, a Linear one with it enabled.
            mAngleBox->setEnabled(style != GradientUtil::Radial);
            mAngleBox->setValue(stored.value(QStringLiteral("angle")).toInt());
            mScaleBox->setValue(stored.value(QStringLiteral("scale")).toInt());
            // The stored point is given to the picker before its image, so it is already there
            // when the picker reports and the filter runs.
            mPointSelect->setParameters(stored.value(QStringLiteral("pointparameters")).toMap());
        }
    }
    // The picker reports changed() once its thumbnail shows, which runs the filter.
    mPointSelect->setOriginalImage(sourceImage());
}

// One slot serves several controls and tells them apart by sender(), so the two special branches
// work only when a signal calls it. Sliders and blend mode match neither branch and go straight on
// to the run.
void EditorPropertyGradientFill::onSliderBoxValueChanged()
{
    if (sender() == mStyleBox)
        mAngleBox->setEnabled(mStyleBox->currentIndex() != GradientUtil::Radial);
    else if (sender() == mReverseBox)
        mGradientButton->setReverse(mReverseBox->isChecked());
    onValueChanged();
}

// Common end of the control signals, the picker's reports and the chosen favourites. The null test
// covers a signal that arrives before a photo is set.
void EditorPropertyGradientFill::onValueChanged()
{
    // The picker also reports while the panel is closed (its reset, a resize).
    if (!isActive() || sourceImage().isNull())
        return;
    runOnSource();
}

// sender() is null in a direct call, which therefore opens nothing. Each click makes a new popup
// with its own connection, so connections don't pile up on one object and a choice is handled
// once.
void EditorPropertyGradientFill::onButtonClicked()
{
    if (sender() != mFavoritesButton)
        return;
    EditorGradientFavoritesPopup *popup = openFavorites(mFavoritesButton, mGradientButton);
    connect(popup, &EditorGradientFavoritesPopup::polyGradientsChanged, this,
            &EditorPropertyGradientFill::onGradientFavoritesPolyChanged);
}

void EditorPropertyGradientFill::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    {
        // Setting the gradient could make the button emit valueChanged, which is connected to
        // onValueChanged() too. Blocking it leaves the explicit call below as the only run for one
        // choice.
        const QSignalBlocker blocker(mGradientButton);
        mGradientButton->setGradient(colorGradient, opacityGradient);
    }
    onValueChanged();
}

// onSourceImagePrepared() gives the picker no default point, unlike the other controls, so its
// reset takes place here, between two openings.
void EditorPropertyGradientFill::leave()
{
    mPointSelect->reset();
    EditorAdjustWidget::leave();
}

// The flag is ignored, so preview and final run use the same values. The keys are the ones
// onSourceImagePrepared() reads when a step is reopened, so a renamed key must change in both
// places. The angle is written even while Radial has its slider disabled.
ActionProperty EditorPropertyGradientFill::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/gradientfill"));
    // QGradient travels inside a QVariant and is taken out with value<QGradient>(), so the stored
    // type must match exactly or an empty default gradient results.
    property.set(QStringLiteral("gradientColor"), QVariant::fromValue(mGradientButton->gradientColor()));
    property.set(QStringLiteral("gradientOpacity"), QVariant::fromValue(mGradientButton->gradientOpacity()));
    property.set(QStringLiteral("smoothness"), mGradientButton->smoothness);
    property.set(QStringLiteral("reverse"), mReverseBox->isChecked());
    property.set(QStringLiteral("angle"), mAngleBox->value());
    property.set(QStringLiteral("scale"), mScaleBox->value());
    // Style and blend mode are stored by the id in the item data, not by index or translated text.
    // With nothing selected, the data is invalid and an empty string is stored.
    property.set(QStringLiteral("style"), mStyleBox->currentData().toString());
    property.set(QStringLiteral("blend"), mBlendBox->currentData().toString());
    property.set(QStringLiteral("alpha"), mOpacityBox->value());
    property.set(QStringLiteral("pointparameters"), mPointSelect->parameters());
    return property;
}
