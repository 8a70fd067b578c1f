#pragma once

#include "FilterChannels.h"

#include <QMap>
#include <QMetaType>
#include <QVariant>

// One channel of a tone curve: the control points through which a smooth curve runs.
class CurveChannel
{
public:
    CurveChannel();
    virtual ~CurveChannel() = default;

    bool operator==(const CurveChannel &other) const { return points == other.points; }
    bool operator!=(const CurveChannel &other) const { return !(*this == other); }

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

// Tone curves: per channel (0 composite, 1 to 3 red, green, blue) the control
// points through which a smooth curve runs. The variant form of a channel is its
// point text.
class Curve : public FilterChannelList<CurveChannel>
{
public:
    using Channel = CurveChannel;
};

Q_DECLARE_METATYPE(Curve)
