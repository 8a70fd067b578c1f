#pragma once

#include "EditorAdjustWidget.h"
#include "EditorToneControls.h"

class CoIconButton;
class CoSliderBox;
class EditorCurveFrame;
class FilterCurveWorker;
class QButtonGroup;

// The curves tool ("Curve"): a tone curve for the composite and each colour channel,
// edited in the curve editor and applied to the full-size photo with an amount.
// Undo, redo and reset act on the channel being edited; curve files load and save
// through the editor.
class EditorPropertyCurve : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyCurve(EditorArea *area);
    ~EditorPropertyCurve() override;

    void enter() override;
    void leave() override;

    // Compare, apply and save: usable when the curve changes something at an amount
    // above 0.
    void updateState();

    // The controls, for tests and the screenshots.
    EditorCurveFrame *curveFrame() const { return mEditor; }
    QAbstractButton *channelButton(int channel) const;
    CoSliderBox *amountBox() const { return mAmount; }
    CoIconButton *undoButton() const { return mHistory.undo; }
    CoIconButton *redoButton() const { return mHistory.redo; }
    CoIconButton *loadButton() const { return mLoadButton; }
    CoIconButton *saveButton() const { return mSaveButton; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onResetClicked() override;

private Q_SLOTS:
    void onCurveChanged();
    void onCurveStateChanged(int channel, int undoCount, int redoCount, bool canReset);
    void onChannelButtonClicked(QAbstractButton *button);

private:
    EditorCurveFrame *mEditor;
    QButtonGroup *mChannels;
    CoSliderBox *mAmount;
    EditorToneControls::HistoryButtons mHistory;
    CoIconButton *mLoadButton;
    CoIconButton *mSaveButton;
};
