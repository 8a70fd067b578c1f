#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class FilterHighlightShadowWorker;

// The highlights and shadows tool ("HighlightShadow"): lightens shadows, darkens
// highlights and moves the black and white points, previewed on the full-size
// photo at once on entry and on every slider release. Behind "more" the mask
// radius, and in developer testing mode the two gammas. The worker's mask is
// dropped when the panel closes.
class EditorPropertyHighlightShadow : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyHighlightShadow(EditorArea *area);

    enum Box { LightenShadows, DarkenHighlights, Blacks, Whites, ShadowGamma, HighlightGamma, Radius, BoxCount };
    CoSliderBox *box(Box which) const { return mBoxes[which]; }
    FilterHighlightShadowWorker *worker() const { return mWorker; }

    void leave() override;

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onMoreButtonToggled(int index, bool checked) override;

private Q_SLOTS:
    void onValueChanged();

private:
    CoSliderBox *mBoxes[BoxCount];
    FilterHighlightShadowWorker *mWorker;
};
