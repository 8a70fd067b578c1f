#pragma once

#include "EditorPropertyWidget.h"

#include <QImage>
#include <QVariantMap>

#include <functional>

class FilterWorker;
class QMenu;

// What the basic adjustment panels share: the last finished preview (dropped on
// leave, handed to apply), the compare, preset, cancel and apply buttons, and the
// preset menu of a worker's levels.
class EditorAdjustWidget : public EditorPropertyWidget
{
    Q_OBJECT

public:
    explicit EditorAdjustWidget(EditorArea *area);

    QImage currentImage() const override { return mResultImage; }
    void leave() override;
    // The menu the preset button opened last, while it is open.
    QMenu *presetMenu() const { return mPresetMenu; }

protected:
    // The compare button with the split toggle, the preset button when withPresets,
    // cancel and apply, all below the content.
    void addStandardButtons(bool withPresets);
    // The panel's one worker, kept until the panel's processor has stopped; the
    // default onFilterStarted runs it, not cancelable.
    void setWorker(FilterWorker *worker);
    // Runs worker on image with property as one request (options as the processor's).
    void startWorker(FilterWorker *worker, const QImage &image, const ActionProperty &property, int options);
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    // Keeps the image as the preview and shows it.
    void setResultImage(const QImage &image);
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

    // The preset button's menu: the worker's levels as checkable entries, ticked
    // where isCurrent(level parameters) holds, centred below the button; choosing
    // one calls chosen(level parameters).
    virtual void showPresetMenu() {}
    void openPresetMenu(const FilterWorker *worker, const std::function<bool(const QVariantMap &)> &isCurrent,
                        const std::function<void(const QVariantMap &)> &chosen);

private Q_SLOTS:
    void onStandardButtonClicked();

private:
    QImage mResultImage;
    FilterWorker *mWorker = nullptr;
    QMenu *mPresetMenu = nullptr;
};
