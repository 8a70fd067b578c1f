#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;

// The chromatic-aberration tool ("ChromaticAberration"): the red-cyan and the
// blue-yellow fringes of a lens moved back, each in either direction. Every change
// runs at once on the full photo; Apply stays off while both are 0.
class EditorPropertyChromaticAberration : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyChromaticAberration(EditorArea *area);

    CoSliderBox *redCyanBox() const { return mRedCyan; }
    CoSliderBox *blueYellowBox() const { return mBlueYellow; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onValueChanged();

private:
    CoSliderBox *mRedCyan;
    CoSliderBox *mBlueYellow;
};
