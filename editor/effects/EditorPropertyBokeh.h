#pragma once

#include "EditorEffectWidget.h"

class QCheckBox;
class QComboBox;

// "Bokeh": the photo blurred through an aperture of the chosen shape (pentagon,
// octagon, circle, star, heart) with a radius and how strongly highlights widen.
// Every change blurs the whole photo again in a run that can be cancelled; a
// cancelled run puts the controls back to the last finished one. The angle,
// threshold and working-copy controls stay hidden, bloom and the mask view show
// only to developers testing the program; all of them reach the parameters.
class EditorPropertyBokeh : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyBokeh(EditorArea *area);

    QComboBox *shapeBox() const { return mShape; }
    CoSliderBox *radiusBox() const { return mRadius; }
    CoSliderBox *angleBox() const { return mAngle; }
    CoSliderBox *highlightsBox() const { return mHighlights; }
    CoSliderBox *bloomBox() const { return mBloom; }
    CoSliderBox *thresholdBox() const { return mThreshold; }
    QCheckBox *scaleBox() const { return mScale; }
    QCheckBox *viewBox() const { return mView; }

protected:
    void onSourceImagePrepared() override;
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

protected Q_SLOTS:
    void onValueChanged() override;

private Q_SLOTS:
    void onShapeChanged(int index);

private:
    QComboBox *mShape;
    CoSliderBox *mRadius = nullptr;
    CoSliderBox *mAngle = nullptr;
    CoSliderBox *mHighlights = nullptr;
    CoSliderBox *mBloom = nullptr;
    CoSliderBox *mThreshold = nullptr;
    QCheckBox *mScale;
    QCheckBox *mView;
    // The shape of the last run started; -1 before the first.
    int mLastShape = -1;
    // Set while the panel is being prepared: the shape box's signal starts the first run.
    bool mPreparing = false;
};
