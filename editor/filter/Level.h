#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>

// Levels per channel: index 0 is the composite, 1 to 3 red, green and blue. Each
// channel maps an input range through a gamma onto an output range.
class Level
{
public:
    class Channel
    {
    public:
        Channel() = default;
        virtual ~Channel() = default;

        bool operator==(const Channel &other) const;
        bool operator!=(const Channel &other) const { return !(*this == other); }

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

    Level();
    virtual ~Level() = default;

    bool operator==(const Level &other) const { return mChannels == other.mChannels; }
    bool operator!=(const Level &other) const { return !(*this == other); }

    // Replaces the channels by n default ones.
    void setChannelCount(int n);
    int channelCount() const { return mChannels.size(); }
    // The channel inside the list, writable; null for an index out of range.
    Channel *channel(int index);

    void reset();
    bool isIdentity() const;

    // {"n": channel count, "c": one map per channel}.
    QVariant toVariant() const;
    void fromVariant(const QVariant &value);

private:
    QList<Channel> mChannels;
};

Q_DECLARE_METATYPE(Level)
