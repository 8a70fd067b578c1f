#pragma once

#include "EditorAdjustWidget.h"
#include "EditorToneControls.h"
#include "Histogram.h"

class CoIconButton;
class EditorLevelFrame;
class FilterHistogramWorker;
class FilterLevelWorker;
class QButtonGroup;

// The levels tool ("Level"): black point, gamma and white point of the input and the
// output range for the composite and each colour channel, edited in the levels
// editor over the histogram of the photo and applied to the full-size photo. The
// photo's histogram is counted once per preparation, by the tool's first task,
// before the first levels run.
class EditorPropertyLevel : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyLevel(EditorArea *area);
    ~EditorPropertyLevel() override;

    void leave() override;

    // The editor back to the defaults; the histogram is counted again.
    void clear();
    // Compare and apply: usable when the level changes something.
    void updateState();
    // Whether the next task counts the histogram.
    bool isHistogramNeeded() const { return mHistogramNeeded; }

    // The controls, for tests and the screenshots.
    EditorLevelFrame *levelFrame() const { return mEditor; }
    QAbstractButton *channelButton(int channel) const;
    CoIconButton *undoButton() const { return mHistory.undo; }
    CoIconButton *redoButton() const { return mHistory.redo; }

protected:
    void runTask() override;
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onResetClicked() override;

private Q_SLOTS:
    void onLevelChanged();
    void onLevelStateChanged(int channel, int undoCount, int redoCount, bool canReset);
    void onChannelButtonClicked(QAbstractButton *button);

private:
    EditorLevelFrame *mEditor;
    QButtonGroup *mChannels;
    EditorToneControls::HistoryButtons mHistory;
    FilterLevelWorker *mLevelWorker;
    FilterHistogramWorker *mHistogramWorker;
    Histogram mHistogram;
    bool mHistogramNeeded = false;
};
