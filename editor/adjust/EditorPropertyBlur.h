#pragma once

#include "EditorAdjustWidget.h"

#include <QList>

#include <memory>

class CoSliderBox;
class FilterWorker;
class QButtonGroup;
class QRadioButton;
class WidgetStateHolder;

// The blur tool ("Blur"): six methods chosen by radio buttons, each with its own
// radius box and worker: blur, box blur and lens blur always, median and bilateral
// while the denoise worker is registered (the sixth, a fast bilateral, stays
// hidden). Previews can be cancelled: a cancelled preview puts the controls back to
// the last finished one, or closes the panel when none has finished yet.
class EditorPropertyBlur : public EditorAdjustWidget
{
    Q_OBJECT

public:
    static constexpr int kModeCount = 6;

    explicit EditorPropertyBlur(EditorArea *area);

    int currentIndex() const { return mIndex; }
    QRadioButton *modeButton(int index) const;
    CoSliderBox *radiusBox(int index) const { return mBoxes.at(index); }
    FilterWorker *worker(int index) const { return mWorkers.at(index); }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onModeButtonClicked(int index);
    void onSliderBoxValueChanged();

private:
    void _showMode(int index);

    WidgetStateHolder *mStateHolder;
    QButtonGroup *mModeGroup;
    QList<CoSliderBox *> mBoxes;
    // Null for a mode whose worker is not registered.
    QList<FilterWorker *> mWorkers;
    int mIndex = 0;
};
