#pragma once

#include "EditorAdjustWidget.h"

#include <QGradient>

class BlendModeComboBox;
class CoIconButton;
class CoSliderBox;
class GradientButton;
class QCheckBox;

// The gradient map tool: the photo recoloured by its luminance through a
// gradient's colours, blended over it by a mode and an opacity. Runs on the
// photo at full size, at once on opening.
class EditorPropertyGradientMap : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyGradientMap(EditorArea *area);

    // The controls, for tests.
    GradientButton *gradientButton() const { return mGradientButton; }
    CoIconButton *favoritesButton() const { return mFavoritesButton; }
    QCheckBox *reverseBox() const { return mReverseBox; }
    BlendModeComboBox *blendBox() const { return mBlendBox; }
    CoSliderBox *opacityBox() const { return mOpacityBox; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);

private:
    GradientButton *mGradientButton = nullptr;
    CoIconButton *mFavoritesButton = nullptr;
    QCheckBox *mReverseBox = nullptr;
    BlendModeComboBox *mBlendBox = nullptr;
    CoSliderBox *mOpacityBox = nullptr;
};
