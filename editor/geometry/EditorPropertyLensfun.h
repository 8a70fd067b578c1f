#pragma once

#include "EditorAdjustWidget.h"

#include <QImage>
#include <QVariantMap>

class CoSliderBox;
class FilterLensfunWorker;
class QCheckBox;
class QComboBox;
class QLabel;

// The lens-profile correction tool ("Lensfun"): camera maker, camera model and lens
// from the lens database in three cascading lists, preselected from the photo's
// metadata (a hint says when no profile matches), the aperture, the focal length and
// the vignetting, chromatic aberration, distortion and fixed-scale switches. Every
// change previews on a copy reduced to the screen; apply, offered while a profile is
// chosen and a correction is on, runs again on the photo as one step. Reset, enabled while the lists or values differ from what the metadata
// gave, brings that choice back with the profile's switches.
class EditorPropertyLensfun : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyLensfun(EditorArea *area);

    void imageChanged() override;

    QComboBox *makerBox() const { return makerCombo; }
    QComboBox *modelBox() const { return modelCombo; }
    QComboBox *lensBox() const { return lensCombo; }
    QComboBox *apertureBox() const { return apertureCombo; }
    CoSliderBox *focalBox() const { return focalLengthBox; }
    QCheckBox *vignettingBox() const { return vignettingCheck; }
    QCheckBox *chromaticBox() const { return chromaticCheck; }
    QCheckBox *distortionBox() const { return distortionCheck; }
    QCheckBox *scaleBox() const { return scaleCheck; }
    QLabel *noProfileHint() const { return noProfileLabel; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onResetClicked() override;

private Q_SLOTS:
    void onValueChanged();
    void onCameraMakersChanged();
    void onCameraModelsChanged();
    void onLensChanged();

private:
    void prepareCameraMakers();
    void prepareCameraModels();
    void prepareLenses();
    // record: the metadata's aperture and focal length become the reset values.
    void prepareLensParameters(bool record);
    // showHint: the hint follows whether the metadata found a profile.
    void prepareExifModels(bool showHint);
    void checkDefaultStatus();
    // Apply is enabled only while it would change the photo: a lens profile chosen
    // and a correction on.
    void updateApplyButton();

    QComboBox *makerCombo;
    QComboBox *modelCombo;
    QComboBox *lensCombo;
    QComboBox *apertureCombo;
    CoSliderBox *focalLengthBox;
    CoSliderBox *distanceBox;
    QCheckBox *vignettingCheck;
    QCheckBox *chromaticCheck;
    QCheckBox *distortionCheck;
    QCheckBox *scaleCheck;
    QLabel *noProfileLabel;
    // "maker", "model", "lens", "aperture", "focallength" as the metadata gave them.
    QVariantMap exifDefaults;
    bool useVignetting = false;
    bool useTCA = false;
    bool useDistortion = false;
};
