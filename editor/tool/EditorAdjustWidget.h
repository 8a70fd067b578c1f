#pragma once

#include "EditorPropertyWidget.h"

#include <QImage>
#include <QVariantMap>

#include <functional>

class EditorObjectLayer;
class FilterWorker;
class QMenu;

// What the adjustment and geometry panels share: the last finished preview
// (dropped on leave, handed to apply), the standard buttons below the content
// with one dispatch of their clicks, the running of the panel's worker, and the
// preset menu of a worker's levels.
class EditorAdjustWidget : public EditorPropertyWidget
{
    Q_OBJECT

public:
    explicit EditorAdjustWidget(EditorArea *area);

    QImage currentImage() const override { return mResultImage; }
    // Prepares the source: the photo itself, or a copy reduced to the screen after
    // setScaledSource(true).
    void enter() override;
    void leave() override;
    // The menu the preset button opened last, while it is open.
    QMenu *presetMenu() const { return mPresetMenu; }

    // Panels whose parameters have a neutral setting, at which the panel changes
    // nothing. Whether the parameters are away from it (always, without one).
    virtual bool isModified() const { return true; }
    // Puts the parameters back to the neutral setting.
    virtual void resetParameters() {}
    // showModified(isModified()).
    bool updateState();
    // resetParameters(), and the histogram shows the source's alone.
    void clear();

protected:
    // Whether the previews run on a copy of the photo reduced to the screen; the
    // apply then runs again at full size.
    void setScaledSource(bool scaled) { mScaledSource = scaled; }

    // The buttons addStandardButtons puts below the content besides cancel and apply.
    enum StandardButton {
        WithCompare = 0x1,      // compare alone
        WithSplitCompare = 0x2, // compare with the split toggle
        WithReset = 0x4,
        WithPresets = 0x8,
    };
    // Compare, reset, presets as asked, then cancel and apply (applyText, or
    // "apply" when empty). While a task runs their clicks do nothing; otherwise
    // presets calls showPresetMenu, reset onResetClicked, cancel closes the panel
    // and apply calls onApplyClicked.
    void addStandardButtons(int buttons, const QString &applyText = QString());
    virtual void showPresetMenu() {}
    // Back to the neutral setting: clear(), updateState(), showParameters(), then a
    // task runs.
    virtual void onResetClicked();
    // The controls show the parameters again after a reset.
    virtual void showParameters() {}
    // A parameter changed: the state follows it, and a task runs when the panel
    // has something to show.
    void parametersChanged();
    // Applies the last finished preview (a full-size run when there is none).
    virtual void onApplyClicked();

    // The panel's worker, kept until the panel's processor has stopped; the default
    // onFilterStarted runs it, not cancelable.
    void setWorker(FilterWorker *worker);
    // Lets a newer preview of the default onFilterStarted take the place of one still
    // queued, which then reports nothing; for panels whose previews need no answer each.
    void setPreviewsReplaceable(bool replaceable) { mPreviewsReplaceable = replaceable; }
    FilterWorker *worker() const { return mWorker; }
    // Runs worker on image with property as one request (options as the processor's).
    void startWorker(FilterWorker *worker, const QImage &image, const ActionProperty &property, int options);
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    // Runs the panel's filter on the source with the controls' values.
    void runOnSource();
    // A task runs the filter on the source.
    void runTask() override { runOnSource(); }
    // The memory of the task's result, where the worker knows its size, is made
    // ready while the changes are gathered.
    void taskRequested() override;

    // Keeps the image as the preview and shows it.
    void setResultImage(const QImage &image);
    // The image becomes the preview, unless the run failed (a null image or a result
    // code other than 0), which keeps the previous one; a task run ends its task.
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    // Compare, reset and apply are usable exactly when the panel has something to
    // show; without it the source is the preview. Answers modified.
    bool showModified(bool modified);
    void setActionButtonsEnabled(bool enabled);

    // A result that replaces the photo and moves the canvas objects with it: without
    // a result (a null image or a failed run) it says failedText and changes
    // nothing; otherwise moveObjects moves the object layer, whose state is saved,
    // and the panel finishes with image.
    bool finishReplacing(const QImage &image, int filterResult, const QString &failedText,
                         const std::function<void(EditorObjectLayer *)> &moveObjects);

    // The preset button's menu: the worker's levels as checkable entries, ticked
    // where isCurrent(level parameters) holds, centred below the button; choosing
    // one calls chosen(level parameters).
    void openPresetMenu(const FilterWorker *worker, const std::function<bool(const QVariantMap &)> &isCurrent,
                        const std::function<void(const QVariantMap &)> &chosen);

private Q_SLOTS:
    void onStandardButtonClicked();

private:
    QImage mResultImage;
    FilterWorker *mWorker = nullptr;
    bool mPreviewsReplaceable = false;
    QMenu *mPresetMenu = nullptr;
    bool mScaledSource = false;
};
