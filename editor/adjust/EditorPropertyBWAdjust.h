#pragma once

#include "EditorAdjustWidget.h"

class CoColorButton;
class CoSliderBox;
class FilterBWAdjustWorker;
class QCheckBox;

// The black-and-white tool: six colour weights give each hue its grey, with an
// optional tint whose colour is remembered across runs of the program. Runs at
// once on the photo at full size; the preset menu offers the worker's five
// weight sets.
class EditorPropertyBWAdjust : public EditorAdjustWidget
{
    Q_OBJECT

public:
    // Red, yellow, green, cyan, blue, magenta.
    static constexpr int kWeights = 6;

    explicit EditorPropertyBWAdjust(EditorArea *area);

    void leave() override;

    using EditorAdjustWidget::clear;
    // The controls show p: each weight (0 when absent), the tint (off when absent)
    // and the colour (kept when absent, made opaque).
    void clear(const ActionProperty &p);
    // Whether the six weights equal p's; tint and colour are not compared.
    bool sameProperty(const ActionProperty *p) const;

    // The controls, for tests.
    CoSliderBox *weightBox(int index) const { return mWeightBoxes[index]; }
    QCheckBox *tintBox() const { return mTintBox; }
    CoColorButton *colorButton() const { return mColorButton; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void showPresetMenu() override;

private Q_SLOTS:
    void onSliderBoxValueChanged();
    void onTintClicked();

private:
    FilterBWAdjustWorker *mWorker = nullptr;
    CoSliderBox *mWeightBoxes[kWeights] = {};
    QCheckBox *mTintBox = nullptr;
    CoColorButton *mColorButton = nullptr;
};
