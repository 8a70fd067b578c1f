#pragma once

#include "FilterChannels.h"
#include "Lut.h"

#include <QByteArray>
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
//
// Curve files (".acv") hold four curves (composite, red, green, blue) as big-endian
// 16-bit words: version (1 or 4), curve count (at least 4, those after the fourth
// ignored), then per curve its point count (at least 2) and the points as
// (output, input) pairs.
class Curve : public FilterChannelList<CurveChannel>
{
public:
    using Channel = CurveChannel;

    // Curve files larger than this are refused before they are read: four curves
    // of 256 points take about 4 KiB.
    static constexpr qint64 kMaxAcvFileSize = 1024 * 1024;

    // False, leaving the channels reset, when the file cannot be opened; false with
    // four default channels when it is too large or malformed.
    bool fromAcvFile(const QString &path);
    // False with four default channels when the data is malformed.
    bool fromAcvData(const QByteArray &data);
    // Replaces the file in one step: a failed save leaves the old file.
    bool toAcvFile(const QString &path) const;
    // Channels 0 to 3, default points for a channel the curve does not have.
    QByteArray toAcvData() const;

    // The 256-entry table of the spline through points, moved strength of the way
    // from no change (0) to the full curve (1, and beyond it exaggerated). False,
    // table untouched, with fewer than two points.
    bool curveToLut(const QMap<int, int> &points, unsigned char *table, double strength) const;
    // Each colour channel's table followed by the composite's; a missing colour
    // channel stays the identity.
    Lut toLut(double strength = 1.0) const;
};

Q_DECLARE_METATYPE(Curve)
