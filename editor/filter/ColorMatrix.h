#pragma once

#include <QMetaType>
#include <QString>

// A linear colour transform of 8-bit RGBA pixels: four rows (output red, green,
// blue, alpha) of five floats (weights of input red, green, blue, alpha, then an
// offset on the 0..255 scale), stored row by row. Builders overwrite the whole
// matrix; adjustments are chained with postConcat.
class ColorMatrix
{
public:
    ColorMatrix() { reset(); }

    float *data() { return m; }
    const float *data() const { return m; }
    float at(int row, int column) const { return m[row * 5 + column]; }

    // The identity.
    void reset();
    void set(const ColorMatrix &other);
    void set(const float *values);
    // All twenty elements equal as floats (a NaN never equals).
    bool equals(const ColorMatrix &other) const;
    bool operator==(const ColorMatrix &other) const { return equals(other); }
    bool operator!=(const ColorMatrix &other) const { return !equals(other); }
    bool isIdentity() const;
    // "[e0, e1, ..., e19]", each element as %1 of a double.
    QString toString() const;

    void setScale(float r, float g, float b, float a);
    // axis 0 red, 1 green, 2 blue; any other axis gives the identity.
    void setRotate(int axis, float degrees);
    // this = a x b: b applies first, then a. Either operand may be this matrix.
    void setConcat(const ColorMatrix &a, const ColorMatrix &b);
    // this = this x m: m applies before the current transform.
    void preConcat(const ColorMatrix &m);
    // this = m x this: m applies after the current transform.
    void postConcat(const ColorMatrix &m);

    void setSaturation(float s);
    void setRgb2Yuv();
    void setYuv2Rgb();
    void setExposure(float ev);
    void setBrightness(float x);
    void setContrast(float c);
    void setHue(float degrees);
    void setGrayscale();
    void setNegative();
    void setTemperature(int kelvin);
    void setTint(int t);

private:
    void _clear();
    float m[20];
};

Q_DECLARE_METATYPE(ColorMatrix)
