#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class BrushDrawRandom;
class QPainter;

// The jitter of the image-tip brush: fifteen value lists read from the
// "jitter-…" keys, and the varied colour, angle, opacity, size, position, count
// and tip order of each dab. A list of one value gives that value; two or more
// describe a range of equally likely segments between neighbours. Every draw takes
// the next number of the random source, so the order of the calls is part of the
// result.
class JitterVariable : public QObject
{
    Q_OBJECT

public:
    enum JitterType {
        JitterColor = 0,
        JitterAngleType,
        JitterAngle,
        JitterOpacity,
        JitterColorType,
        JitterUserHue,
        JitterHue,
        JitterSaturation,
        JitterLightness,
        JitterScale,
        JitterPosition,
        JitterPositionX,
        JitterPositionY,
        JitterCount,
        JitterImageOrder,
        JitterTypeCount
    };

    // Values kept per list; saved settings come from outside.
    static constexpr int kMaxValues = 64;

    JitterVariable(BrushDrawRandom *random, QObject *parent = nullptr);

    int hueRange() const { return mHueRange; }
    void setHueRange(int range) { mHueRange = range; }
    void setJitterParams(const QVariantMap &params);
    const QList<QVariant> &list(JitterType type) const { return mJitterLists[type]; }

    static QList<QVariant> getJitterIntParams(const QVariantMap &params, const QString &key);
    static QList<QVariant> getJitterRealParams(const QVariantMap &params, const QString &key);
    static QList<QVariant> getJitterStringParams(const QVariantMap &params, const QString &key);
    static QString keyOf(JitterType type);

    bool containsValue(JitterType type) const { return !mJitterLists[type].isEmpty(); }
    double getMaxValue(JitterType type) const;
    double getMinValue(JitterType type) const;
    double getJitterValueInt(JitterType type, double defaultValue);
    double getJitterValueReal(JitterType type, double defaultValue);

    // The value of a list of two or more entries at u in [0, 1] (Algorithm of the
    // draws without the draw); the default when no segment holds u.
    double valueAt(JitterType type, double u, double defaultValue, bool asInt) const;

    bool useJitter();
    bool useJitterColor() const;
    bool useJitterOpacity() const;
    int imageOrder();
    bool followAngle() const;
    QString getColortype() const;
    double getOpacity();
    double getUserHueVlaue();
    QColor getJitterColor(const QColor &base);
    QPointF positionJitter();
    double getAngle(double angle);
    QPointF getPosition(const QPointF &point, const QSize &size);
    double getScale();
    QPointF applyJitter(QPainter *painter, const QPointF &point, const QSize &size, double angle);
    int calcPad(int radius) const;
    int jitterCount();

private:
    double _value(JitterType type, double defaultValue, bool asInt);
    double _random();

    QList<QVariant> mJitterLists[JitterTypeCount];
    BrushDrawRandom *mJitterRandom;
    int mHueRange = 0;
};
