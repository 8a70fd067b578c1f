#pragma once

#include "Editor3DPanelBase.h"

#include <QColor>

class CoColorButton;
class CoSliderBox;
class QComboBox;

// The full-screen panel of the tool "3DObject": the photo on a gallery wrap,
// sphere, cube (four styles, the fourth with a colour outside an ellipse), torus,
// cone, teapot, badge or square, each type remembering its own turn.
class Editor3DPanel : public Editor3DPanelBase
{
    Q_OBJECT

public:
    Editor3DPanel(QWidget *parent, const QMargins &margins);

    QWidget *galleryWrapBox() const { return mWrapBox; }
    QWidget *cubeBox() const { return mCubeBox; }
    QWidget *coneBox() const { return mConeBox; }
    CoColorButton *cubeColorButton() const { return mCubeColor; }
    QWidget *cubeSpacer() const { return mCubeSpacer; }
    QComboBox *cubeTypeBox() const { return mCubeType; }
    CoSliderBox *thicknessSlider() const { return mThickness; }
    CoSliderBox *roundnessSlider() const { return mRoundness; }
    CoSliderBox *heightSlider() const { return mHeight; }

protected:
    void initRotate() override;
    void makeProperty() override;
    void resetControls();

protected Q_SLOTS:
    void onValueChanged() override;
    void onReset() override;

private:
    QWidget *mWrapBox = nullptr;
    QWidget *mCubeBox = nullptr;
    QWidget *mConeBox = nullptr;
    CoColorButton *mCubeColor = nullptr;
    QWidget *mCubeSpacer = nullptr;
    QComboBox *mCubeType = nullptr;
    CoSliderBox *mThickness = nullptr;
    CoSliderBox *mRoundness = nullptr;
    CoSliderBox *mHeight = nullptr;
};
