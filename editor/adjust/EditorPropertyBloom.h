#pragma once

#include "EditorAdjustWidget.h"

#include <QList>

class CoSliderBox;
class FilterBloomWorker;
class QVBoxLayout;

// The bloom tool ("Bloom"): opacity, blur and contrast of a screened glow,
// previewed on a copy reduced to the screen, three presets, the adjustment mask.
class EditorPropertyBloom : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyBloom(EditorArea *area);

    // In the order "alpha", "radius", "contrast"; each carries its key as "_name".
    const QList<CoSliderBox *> &sliderBoxes() const { return mBoxes; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onValueChanged();

private:
    CoSliderBox *createSliderBox(QVBoxLayout *layout, const QString &name, const QString &prefix, int min,
                                 int middle, int max, int defaultValue);

    QList<CoSliderBox *> mBoxes;
    FilterBloomWorker *mWorker;
};
