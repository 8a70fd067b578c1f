#pragma once

#include "EditorAdjustWidget.h"

class CoSliderBox;
class QButtonGroup;
class QComboBox;

// The selective colour tool: cyan, magenta, yellow and black of one of nine colour
// classes at a time, by the relative or the absolute method, mixed with the photo
// by an amount. Previews run on a copy reduced to the screen as soon as a control
// is released; all nine classes are always sent. The method chosen last stays
// between openings.
class EditorPropertySelectiveColor : public EditorAdjustWidget
{
    Q_OBJECT

public:
    // Reds, yellows, greens, cyans, blues, magentas, whites, neutrals, blacks.
    static constexpr int kClasses = 9;

    explicit EditorPropertySelectiveColor(EditorArea *area);

    void leave() override;

    // Loads every class from a parameter map, but only one that describes exactly
    // the classes of the list.
    void getProperty(const ActionProperty &property);
    // The four slider boxes show the class's values.
    void updateSlider(int index);
    // Any class adjusted.
    bool isModified() const override;
    // Every class back to 0; the method stays.
    void resetParameters() override;

    // The controls, for tests.
    QComboBox *classBox() const { return mClassBox; }
    CoSliderBox *inkBox(int ink) const { return mInkBoxes[ink]; }
    CoSliderBox *amountBox() const { return mAmountBox; }
    QButtonGroup *methodGroup() const { return mMethodGroup; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onResetClicked() override;

private Q_SLOTS:
    void onChannelButtonClicked(int index);
    void onSliderBoxValueChanged();
    void onGroupButtonClicked(int id);

private:
    int currentClass() const;

    // Cyan, magenta, yellow, black per class; room for the ten the kernel knows.
    int mValues[10][4] = {};
    QComboBox *mClassBox = nullptr;
    CoSliderBox *mInkBoxes[4] = {};
    CoSliderBox *mAmountBox = nullptr;
    QButtonGroup *mMethodGroup = nullptr;
};
