#pragma once

#include "EditorAdjustWidget.h"

#include <QList>
#include <QStringList>
#include <QVector>

class CoSliderBox;
class EditorPointSelectFrame;
class QButtonGroup;
class WidgetStateHolder;

// What the effect panels (emboss, blurs, distortions, edges, posterize and the
// later ones) share on top of the adjustment panels' life cycle: controls that
// start from their defaults on every opening, a run queued for every change with
// every result shown in the order the runs were queued (runs are never
// cancelled), and the effect-centre picker of the radiating effects, whose first
// changed() after the thumbnail is shown starts the first preview.
//
// A panel adds its slider boxes through addSliderBox (their defaults come back by
// themselves, signals blocked), resets any other control in restoreDefaults, and
// fills its parameters in fillProperty; full is true for the full-size run of an
// apply. Panels that preview on a copy reduced to the screen always rerun on the
// photo at apply (their size-dependent values are taken anew); full-size panels
// apply their preview, or run once when it has not arrived yet.
//
// Panels of slow effects make their previews cancellable (cancellablePreviews):
// the busy overlay then offers a cancel button; a cancelled preview puts the
// controls back to the values of the last finished one, and cancelling the first
// preview after opening closes the panel.
class EditorEffectWidget : public EditorAdjustWidget
{
    Q_OBJECT

public:
    // The centre picker; null in panels without one.
    EditorPointSelectFrame *pointSelectFrame() const { return mPointSelect; }
    QList<CoSliderBox *> sliderBoxes() const { return mSliderBoxes; }
    bool isDownscaled() const { return mDownscaled; }

    void leave() override;

protected:
    // titleKey names the action in the history; downscaled previews on a copy
    // reduced to the screen. The panel owns worker (may be null only when the panel
    // is never shown).
    EditorEffectWidget(EditorArea *area, const char *titleKey, bool downscaled, FilterWorker *worker);

    // An integer (or decimal, two places) bar slider box labelled by labelKey that
    // reports on release or typing, appended to the content; stop > min adds a
    // detent there.
    CoSliderBox *addSliderBox(const char *labelKey, double min, double max, double defaultValue,
                              double stop = -1e300, bool decimal = false);
    // The same with any number of stops.
    CoSliderBox *addSliderBox(const char *labelKey, double min, double max, double defaultValue,
                              const QVector<double> &stops, bool decimal = false);
    // Such a slider box (value min) that the panel places and resets itself.
    CoSliderBox *newSliderBox(const char *labelKey, double min, double max, const QVector<double> &stops,
                              bool decimal = false);
    // The picker in centre mode below the other controls.
    EditorPointSelectFrame *addPointSelectFrame();
    // The label, then below it a column of radio buttons without spacing, indented
    // under it, texts[i] with the id ids[i] in the exclusive group; appended to the
    // content.
    void addRadioColumn(const QString &label, QButtonGroup *group, const QStringList &texts, const QList<int> &ids);
    // The compare buttons (of kind compare), then the standard buttons asked for
    // (EditorAdjustWidget::StandardButton), cancel and apply, and the adjustment
    // mask; the constructor of each panel calls it after its controls.
    void finishControls(CompareButton compare = CompareSplitWide, int buttons = 0);
    // Previews run cancellable; the holder keeps the values of the last finished
    // one (the panel registers its controls with it).
    WidgetStateHolder *cancellablePreviews();
    WidgetStateHolder *stateHolder() const { return mStateHolder; }

    // Controls other than the slider boxes back to their defaults, each with its
    // signals blocked, so that no run starts yet.
    virtual void restoreDefaults() {}
    virtual void fillProperty(ActionProperty &property, bool full) = 0;

    ActionProperty makeProperty(bool full) final;
    // Slider boxes and other controls back to their defaults, then the first run.
    void onSourceImagePrepared() override;
    void onApplyClicked() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

protected Q_SLOTS:
    // One more run on the source with the controls' values (while the panel is open).
    virtual void onValueChanged();

private:
    const char *mTitleKey;
    bool mDownscaled;
    QList<CoSliderBox *> mSliderBoxes;
    EditorPointSelectFrame *mPointSelect = nullptr;
    WidgetStateHolder *mStateHolder = nullptr;
};
