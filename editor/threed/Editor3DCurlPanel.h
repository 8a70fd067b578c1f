#pragma once

#include "Editor3DPanelBase.h"

class CoSliderBox;
class QComboBox;

// The full-screen panel of the tool "3DPlane": the photo as a sheet curled at its
// corners or sides, waved, bent, domed or folded; one turn for every type.
class Editor3DCurlPanel : public Editor3DPanelBase
{
    Q_OBJECT

public:
    Editor3DCurlPanel(QWidget *parent, const QMargins &margins);

    // The option box of a mode (10 to 16).
    QWidget *optionBox(int mode) const;
    QComboBox *foldCountBox() const { return mFoldCount; }
    // The sliders of a mode's box, in their order.
    QList<CoSliderBox *> modeSliders(int mode) const;

protected:
    void initRotate() override;
    void makeProperty() override;
    void resetControls();

protected Q_SLOTS:
    void onValueChanged() override;
    void onReset() override;

private:
    QWidget *mBoxes[7] = {};
    CoSliderBox *mCorner[5] = {};   // top left, top right, bottom left, bottom right, height
    CoSliderBox *mSide[5] = {};     // left amount, left balance, right amount, right balance, height
    CoSliderBox *mWave[2] = {};     // amount, amplitude
    CoSliderBox *mBend = nullptr;
    CoSliderBox *mDome = nullptr;
    CoSliderBox *mFold = nullptr;
    CoSliderBox *mFlaps = nullptr;
    QComboBox *mFoldCount = nullptr;
};
