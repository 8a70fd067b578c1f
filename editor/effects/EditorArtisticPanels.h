#pragma once

// The glass, under-water, mosaic and brush-stroke effect panels: each previews on
// the photo itself and applies its last preview (EditorEffectWidget tells their
// shared life cycle).

#include "EditorEffectWidget.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

// "FrostedGlass": every pixel scattered by up to "radius".
class EditorPropertyFrostedGlass : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyFrostedGlass(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mRadius;
};

// "StainedGlass": cells of "radius" on a grid of 3, 4, 6 or 8 (triangles,
// squares, hexagons, octagons), their points jittered unless randomize is off,
// with dark leading between them (the border box stays hidden and checked).
class EditorPropertyStainedGlass : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyStainedGlass(EditorArea *area);

    QComboBox *gridBox() const { return mGrid; }
    QCheckBox *randomBox() const { return mRandom; }
    QCheckBox *borderBox() const { return mBorder; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mRadius;
    QComboBox *mGrid;
    QCheckBox *mRandom;
    QCheckBox *mBorder;
};

// "Swim": the photo rippled as under water, by "amount" and the wave phase
// "filter/turbulence".
class EditorPropertySwim : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertySwim(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAmount;
    CoSliderBox *mTurbulence;
};

// "Mosaic": square or leaning mosaics in four patterns, cells sized by "amount".
class EditorPropertyMosaic : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyMosaic(EditorArea *area);

    QButtonGroup *typeGroup() const { return mTypeGroup; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private:
    QButtonGroup *mTypeGroup;
    CoSliderBox *mAmount;
};

// "Strokes": the photo repainted with sprayed strokes, crosshatch, discs or
// squares; lines have an angle and a thickness, which the other shapes hide.
class EditorPropertyStrokes : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyStrokes(EditorArea *area);

    QButtonGroup *typeGroup() const { return mTypeGroup; }
    CoSliderBox *amountBox() const { return mAmount; }
    CoSliderBox *angleBox() const { return mAngle; }
    CoSliderBox *thicknessBox() const { return mThickness; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private Q_SLOTS:
    void onButtonClicked(int id);

private:
    QButtonGroup *mTypeGroup;
    CoSliderBox *mAmount;
    CoSliderBox *mAngle;
    CoSliderBox *mThickness;
};
