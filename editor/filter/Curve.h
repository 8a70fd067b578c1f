#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QVariant>

// Tone curves: per channel (0 composite, 1 to 3 red, green, blue) the control
// points through which a smooth curve runs.
class Curve
{
public:
    class Channel
    {
    public:
        Channel();
        virtual ~Channel() = default;

        bool operator==(const Channel &other) const { return points == other.points; }
        bool operator!=(const Channel &other) const { return !(*this == other); }

        // False (and no change) when the points already are the default ones.
        bool reset();
        // Exactly the default points (0, 0) and (255, 255).
        bool isIdentity() const;
        // The range in which the point at x may move without passing a neighbour;
        // false (and x..x) when x is not a control point.
        bool findMovableRange(int x, int &low, int &high) const;

        // The points as "x,y" pairs joined by ",".
        QVariant toVariant() const;
        void fromVariant(const QVariant &value);

        // Input value to output value, ascending, unique inputs.
        QMap<int, int> points;
    };

    Curve();
    virtual ~Curve() = default;

    bool operator==(const Curve &other) const { return mChannels == other.mChannels; }
    bool operator!=(const Curve &other) const { return !(*this == other); }

    void setChannelCount(int n);
    int channelCount() const { return mChannels.size(); }
    Channel *channel(int index);

    void reset();
    bool isIdentity() const;

    // {"n": channel count, "c": one point text per channel}.
    QVariant toVariant() const;
    void fromVariant(const QVariant &value);

private:
    QList<Channel> mChannels;
};

Q_DECLARE_METATYPE(Curve)
