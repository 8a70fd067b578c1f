#pragma once

#include "EditorEffectWidget.h"

// The one-slider effects: a slider, compare with the split toggle, cancel, apply
// and an adjustment mask, in the effect panels' life cycle on the full-size
// photo. Every release of the slider runs the panel's worker on the photo and
// shows the result; apply keeps that result (or runs once on the photo when none
// has arrived yet). Each tool is a class of its own, built from its row: slider
// range and default, the parameter it sends and how that follows from the slider
// and the photo's size, and its worker.
class EditorPropertySliderEffect : public EditorEffectWidget
{
    Q_OBJECT

public:
    // How the slider value a becomes the sent parameter; s is the shorter side of
    // the photo. The sizes scale with the photo so that the effect looks the same
    // on every photo size.
    enum class Formula {
        Whole, // a, as an int
        Real, // a, as a double
        ShortSide, // s × (a × factor / 100 + offset) / 720
        KernelSize, // (a + 10) / 10
    };
    struct Row
    {
        const char *actionNameKey;
        const char *prefixKey;
        double minimum;
        double maximum;
        // Stop values of the slider's track (count 0 to 3).
        int stopCount;
        double stops[3];
        double defaultValue;
        const char *parameterKey;
        Formula formula;
        double factor;
        double offset;
        // A random seed goes with every run, so that the history can draw the same
        // picture again.
        bool seeded;
        // Changes are gathered by the task timer into one run.
        bool throughTask;
        FilterWorker *(*makeWorker)();
    };

    CoSliderBox *sliderBox() const { return mSliderBox; }

protected:
    EditorPropertySliderEffect(EditorArea *area, const Row &row);

    void fillProperty(ActionProperty &property, bool full) override;
    // Straight to a run, or through the task timer for the rows that ask for it.
    void onValueChanged() override;

private:
    const Row mRow;
    CoSliderBox *mSliderBox;
};

class EditorPropertyJitter : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyJitter(EditorArea *area);
};

class EditorPropertyCrystallize : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyCrystallize(EditorArea *area);
};

class EditorPropertyCellophane : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyCellophane(EditorArea *area);
};

class EditorPropertyWatercolorPencil : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyWatercolorPencil(EditorArea *area);
};

class EditorPropertyNewsprint : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyNewsprint(EditorArea *area);
};

class EditorPropertyColorPencil : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyColorPencil(EditorArea *area);
};

class EditorPropertyIllusion : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyIllusion(EditorArea *area);
};

class EditorPropertyDilate : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyDilate(EditorArea *area);
};

class EditorPropertyErode : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyErode(EditorArea *area);
};

class EditorPropertyCrayon : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyCrayon(EditorArea *area);
};

class EditorPropertyOpacity : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyOpacity(EditorArea *area);
};

class EditorPropertyLeveltest : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit EditorPropertyLeveltest(EditorArea *area);
};
