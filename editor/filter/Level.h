#pragma once

#include "FilterChannels.h"
#include "Lut.h"

#include <QMetaType>
#include <QVariant>

// One channel of levels: an input range mapped through a gamma onto an output range.
class LevelChannel
{
public:
    LevelChannel() = default;
    virtual ~LevelChannel() = default;

    bool operator==(const LevelChannel &other) const;
    bool operator!=(const LevelChannel &other) const { return !(*this == other); }

    // False (and no change) when the channel already is the identity.
    bool reset();
    bool isIdentity() const;

    float gamma() const { return mGamma; }
    float inputLow() const { return mInputLow; }
    float gammaLinear() const { return mGammaLinear; }
    float inputHigh() const { return mInputHigh; }
    float outputLow() const { return mOutputLow; }
    float outputHigh() const { return mOutputHigh; }

    void setGamma(float gamma);
    void setInputLow(float value);
    void setGammaLinear(float position);
    void setInputHigh(float value);
    void setOutputLow(float value);
    void setOutputHigh(float value);
    // The midtone position on the input scale, from the gamma and input range.
    void updateGammaLinear();

    // Fills 256 bytes: the input range stretched onto 0..1, raised to 1/gamma and
    // mapped onto the output range (outputLow above outputHigh inverts it).
    void toLut(unsigned char *table) const;

    QVariant toVariant() const;
    // Reads the five values unclamped; missing keys take their defaults.
    void fromVariant(const QVariant &value);

private:
    float mGamma = 1.0f;
    float mInputLow = 0.0f;
    float mGammaLinear = 127.5f;
    float mInputHigh = 255.0f;
    float mOutputLow = 0.0f;
    float mOutputHigh = 255.0f;
};

// Levels per channel: index 0 is the composite, 1 to 3 red, green and blue. The
// variant form of a channel is a map of its five values.
class Level : public FilterChannelList<LevelChannel>
{
public:
    using Channel = LevelChannel;

    // Each colour channel's table followed by the composite's; a missing colour
    // channel stays the identity. One channel acts on all three colours.
    Lut toLut() const;
};

Q_DECLARE_METATYPE(Level)
