#pragma once

#include <QMetaType>

// Per-channel tone mapping of 8-bit images: three tables of 256 bytes (red,
// green, blue) from an input channel value to an output value. Builders give the
// common tables; concat chains two. An HSL Lut holds the hue (indexed by the hue
// scaled to 0..255), saturation and lightness tables in the same three places.
// Travels in parameter maps as the meta type "Lut" and in band maps as a pointer.
class Lut
{
public:
    // The identity, copied by every identity fill.
    static const unsigned char mDefaultData[256];

    Lut();
    // Copies each 256-byte table; a null pointer gives the identity for that channel.
    Lut(const unsigned char *red, const unsigned char *green, const unsigned char *blue);
    virtual ~Lut() = default;

    bool operator==(const Lut &other) const;
    bool operator!=(const Lut &other) const { return !(*this == other); }

    // channel 0 red (hue), 1 green (saturation), 2 blue (lightness).
    unsigned char *table(int channel) { return mTables[channel]; }
    const unsigned char *table(int channel) const { return mTables[channel]; }

    void reset();
    bool isIdentity() const;
    // Maps through this table first and then through next.
    void concat(const Lut &next);

    // Levels per channel: inLow, inHigh, outLow and outHigh are 0xAARRGGBB colours
    // whose red, green and blue bytes are that channel's points (alpha ignored);
    // inputs between the input points map as t^gamma onto the output points. False,
    // with identity tables, when a gamma is negative, an input low byte is not
    // below its high byte or an output low byte exceeds its high byte.
    bool setLevel(unsigned inLow, unsigned inHigh, unsigned outLow, unsigned outHigh, double gammaRed,
                  double gammaGreen, double gammaBlue);
    // A straight line lifted to level (above 0) or lowered from white (below 0),
    // then turned about 128 by contrast -100..100; -100 is flat 128.
    static void makeLight(long level, long contrast, unsigned char *table);
    void setLight(long level, long contrast);
    void setNegative();
    // Tables for an image held as hue, saturation and lightness.
    void setShiftHsl(int hueShift, int saturationLevel, int lightnessLevel, int saturationContrast,
                     int lightnessContrast);

private:
    unsigned char mTables[3][256];
};

Q_DECLARE_METATYPE(Lut)
