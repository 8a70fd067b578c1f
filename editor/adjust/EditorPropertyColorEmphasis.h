#pragma once

#include "EditorColorPickWidget.h"

#include <QList>

class CoIconButton;
class CoSliderBox;
class FilterColorEmphasisWorker;
class QButtonGroup;
class QFrame;

// The colour emphasis tool ("ColorEmphasis"): the user picks a colour on the photo
// or one of thirteen hue swatches; pixels of the chosen hues take the foreground
// saturation change, all others the background change (by default the rest turns
// grey). Every pick, swatch, slider release or mask change runs on the full-size
// photo at once. Switching the mask on starts it from the chosen hues: every
// coloured pixel then takes the foreground change and the mask decides where.
class EditorPropertyColorEmphasis : public EditorColorPickWidget
{
    Q_OBJECT

public:
    // The picker (0), the hue swatches 1 to 12 and the primaries swatch (13).
    enum { PickedMode = 0, PrimariesMode = 13, ModeCount = 14 };

    explicit EditorPropertyColorEmphasis(EditorArea *area);

    void leave() override;

    // The swatch image of mode 1 to 13, w x h device pixels for scale s: a rounded
    // shape of the mode's hue (three bands of the primaries for 13), or of Qt's grey
    // at alpha 64 for the disabled look.
    static QPixmap swatchPixmap(int mode, double scale, bool disabled);

    int mode() const { return mMode; }
    bool isPicked() const { return mPicked; }
    QRgb pickedColor() const { return mPickedColor; }
    CoIconButton *modeButton(int mode) const { return mModeButtons.value(mode); }
    CoSliderBox *toleranceBox() const { return mToleranceBox; }
    CoSliderBox *foregroundBox() const { return mForegroundBox; }
    CoSliderBox *backgroundBox() const { return mBackgroundBox; }
    QFrame *topFrame() const { return mTopFrame; }
    QFrame *saturationFrame() const { return mSaturationFrame; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onMaskStateChanged(bool activated) override;
    void onResetClicked() override;
    void colorPicked(QRgb color, const QPoint &point) override;

private Q_SLOTS:
    void onModeButtonClicked(int id);
    void onParameterChanged();

private:
    // Nothing chosen: the source is the preview and only the mode buttons act.
    void showNothingChosen();

    int mMode = PickedMode;
    bool mPicked = false;
    QRgb mPickedColor = 0;
    QFrame *mTopFrame;
    QButtonGroup *mModeGroup;
    QList<CoIconButton *> mModeButtons;
    CoSliderBox *mToleranceBox;
    QFrame *mSaturationFrame;
    CoSliderBox *mForegroundBox;
    CoSliderBox *mBackgroundBox;
    FilterColorEmphasisWorker *mWorker;
};
