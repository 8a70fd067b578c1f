#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class QCheckBox;
class QWidget;

// The tiny-planet tool ("TinyPlanet"): the photo, taken as a panorama, wrapped
// round the centre so that its bottom edge (with invert, its top edge) gathers
// into a small planet. Zoom, the seam's blend and invert are always shown; the
// turn, the swirl and the mirrored panorama sit behind the "more" toggle, which
// starts collapsed. Mirror needs no seam, so it disables the blend. Previews run
// at once on a copy reduced to the screen; Apply runs again on the photo.
class EditorPropertyTinyPlanet : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyTinyPlanet(EditorArea *area);

    CoSliderBox *zoomBox() const { return mZoom; }
    CoSliderBox *blendBox() const { return mBlend; }
    QCheckBox *invertBox() const { return mInvert; }
    CoSliderBox *angleBox() const { return mAngle; }
    CoSliderBox *swirlBox() const { return mSwirl; }
    QCheckBox *mirrorBox() const { return mMirror; }
    QWidget *extraControls() const { return mExtra; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onMoreButtonToggled(int index, bool shown) override;

private Q_SLOTS:
    void onValueChanged();

private:
    CoSliderBox *mZoom;
    CoSliderBox *mBlend;
    QCheckBox *mInvert;
    QWidget *mExtra;
    CoSliderBox *mAngle;
    CoSliderBox *mSwirl;
    QCheckBox *mMirror;
};
