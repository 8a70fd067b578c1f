#pragma once

#include "EditorAdjustWidget.h"

#include <QGradient>

class BlendModeComboBox;
class CoIconButton;
class CoSliderBox;
class EditorGradientFavoritesPopup;
class EditorPointSelectFrame;
class GradientButton;
class QCheckBox;
class QComboBox;

// The gradient fill tool: a linear, radial, angle or reflected gradient laid over
// the photo by a blend mode and an opacity, turned, scaled and centred on a
// thumbnail. Previews run on a copy reduced to the screen (the gradient's
// geometry is relative to the photo), apply reruns at full size. The first run
// comes from the centre picker once its thumbnail shows.
class EditorPropertyGradientFill : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyGradientFill(EditorArea *area);

    void leave() override;

    // The favourites of colour and opacity pairs, opened below button on the pair
    // of gradient and deleted when closed; the caller connects its change signal.
    static EditorGradientFavoritesPopup *openFavorites(QWidget *button, const GradientButton *gradient);

    // The controls, for tests.
    QComboBox *styleBox() const { return mStyleBox; }
    GradientButton *gradientButton() const { return mGradientButton; }
    CoIconButton *favoritesButton() const { return mFavoritesButton; }
    QCheckBox *reverseBox() const { return mReverseBox; }
    CoSliderBox *angleBox() const { return mAngleBox; }
    CoSliderBox *scaleBox() const { return mScaleBox; }
    CoSliderBox *opacityBox() const { return mOpacityBox; }
    BlendModeComboBox *blendBox() const { return mBlendBox; }
    EditorPointSelectFrame *pointSelect() const { return mPointSelect; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);

private:
    QComboBox *mStyleBox = nullptr;
    GradientButton *mGradientButton = nullptr;
    CoIconButton *mFavoritesButton = nullptr;
    QCheckBox *mReverseBox = nullptr;
    CoSliderBox *mAngleBox = nullptr;
    CoSliderBox *mScaleBox = nullptr;
    CoSliderBox *mOpacityBox = nullptr;
    BlendModeComboBox *mBlendBox = nullptr;
    EditorPointSelectFrame *mPointSelect = nullptr;
};
