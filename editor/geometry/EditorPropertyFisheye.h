#pragma once

#include "EditorEffectWidget.h"

// "Fisheye": the picture bulged out (or, below 0, pinched in) about the picked
// centre. Previews on a copy reduced to the screen; apply runs on the photo. An
// amount of 0 changes nothing, so apply waits for another.
class EditorPropertyFisheye : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyFisheye(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

protected Q_SLOTS:
    void onValueChanged() override;

private:
    void enableApply();

    CoSliderBox *mAmount;
};
