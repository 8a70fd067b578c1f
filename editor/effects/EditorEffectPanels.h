#pragma once

// The effect panels of the blur, distortion and stylise tools: each turns its
// controls into the parameters of one worker (EditorEffectWidget tells their
// shared life cycle). The motion, radial and zoom blurs, the swirl and the wave
// preview on a copy reduced to the screen; the others work on the photo itself.

#include "EditorEffectWidget.h"

class CoIconButton;
class QButtonGroup;
class QCheckBox;

// "Embossing": relief in grey; "amount" (1 to 20) and the brightness "bias".
class EditorPropertyEmbossing : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyEmbossing(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAmount;
    CoSliderBox *mBias;
};

// "MotionBlur": a trail behind every pixel, "amount" long at "angle" degrees.
class EditorPropertyMotionBlur : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyMotionBlur(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAmount;
    CoSliderBox *mAngle;
};

// "RadialBlur": a turn of "angle" degrees smeared about the picked centre.
class EditorPropertyRadialBlur : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyRadialBlur(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAngle;
};

// "ZoomBlur": every pixel smeared toward the picked centre by "amount".
class EditorPropertyZoomBlur : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyZoomBlur(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAmount;
};

// "Swirl": the picture turned about the picked centre, more with the distance,
// clockwise or (reverse) the other way.
class EditorPropertySwirl : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertySwirl(EditorArea *area);
    QCheckBox *reverseBox() const { return mReverse; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAmount;
    QCheckBox *mReverse;
};

// "Kaleidoscope": the picture folded into mirrored wedges about the picked centre,
// zoomed by "amount" and turned by "angle".
class EditorPropertyKaleidoscope : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyKaleidoscope(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAmount;
    CoSliderBox *mAngle;
};

// "Wave": ripples about the picked centre; the amplitude is stated for a picture
// whose shorter side is 3264 pixels, so that the preview on a reduced copy
// matches the applied photo.
class EditorPropertyWave : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyWave(EditorArea *area);

    // The amplitude in pixels that value gives on a picture of that size.
    static double amplitude(double value, const QSize &size);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mWavelength;
    CoSliderBox *mAmplitude;
};

// "GlassTile": tiles, vertical or horizontal stripes of glass. The tile size is
// stated for a picture whose shorter side is 240 pixels; the pattern chosen stays
// from one use of the panel to the next.
class EditorPropertyGlassTile : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyGlassTile(EditorArea *area);

    int patternMode() const { return mMode; }
    CoIconButton *modeButton(int mode) const;
    // The tile side in pixels that value gives on a picture of that size (2 at least).
    static int tileSize(double value, const QSize &size);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private Q_SLOTS:
    void onModeButtonClicked(int index);

private:
    QButtonGroup *mModeGroup;
    CoSliderBox *mWidth;
    CoSliderBox *mHeight;
    int mMode = 0;
};

// "Edge": the colour Sobel edges (dark on white) or the Canny edge lines, with
// their strength.
class EditorPropertyEdge : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyEdge(EditorArea *area);
    QButtonGroup *typeGroup() const { return mTypeGroup; }

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;

private:
    QButtonGroup *mTypeGroup;
    CoSliderBox *mAmount;
};

// "Posterization": every channel pushed to 0 or 255 by a hard mix of the picture
// with itself, mixed in by "amount", after an optional blur.
class EditorPropertyPosterization : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyPosterization(EditorArea *area);

protected:
    void fillProperty(ActionProperty &property, bool full) override;

private:
    CoSliderBox *mAmount;
    CoSliderBox *mBlur;
};
