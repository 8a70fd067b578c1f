#pragma once

#include <QColor>
#include <QGradient>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QBrush;
class QRectF;

// The gradient fill of text, shape and image objects: an on/off switch, the kind in
// use (duo, mono or poly) with the settings of all three kept side by side, and an
// angle. It makes the brush for an object's rectangle and keeps itself in a state
// map; its derived stops are cached behind one dirty flag, so one value is painted
// by one thread at a time (copies are independent). Travels in variants as the meta
// type "EditorGradient".
class EditorGradient
{
public:
    enum Type { Duo = 0, Mono = 1, Poly = 2 };

    // The course a duo ramp takes when nothing else is chosen.
    static const char kDefaultDuoCurve[];

    EditorGradient();

    bool enabled() const { return mEnabled; }
    // These setters mark the caches stale even when the value is unchanged.
    void setEnabled(bool enabled);
    int type() const { return mType; }
    void setType(int type);
    QColor monoColor() const { return mMonoColor; }
    void setMonoColor(const QColor &color);

    // These setters mark the caches stale only when the value changes, so that
    // repeating a setting rebuilds nothing.
    QColor duoColor0() const { return mDuoColor0; }
    void setDuoColor0(const QColor &color);
    QColor duoColor1() const { return mDuoColor1; }
    void setDuoColor1(const QColor &color);
    int angle() const { return mAngle; }
    void setAngle(int angle);

    QString duoCurve() const { return mDuoCurve; }
    // An empty path picks the default curve; the same path again does nothing. The
    // red table of the curve shapes the ramp; an unreadable file gives a straight one.
    void setDuoCurve(const QString &path);

    void monoGradients(QGradient &color, QGradient &opacity) const;
    void setMonoGradients(const QGradient &color, const QGradient &opacity);
    void polyGradients(QGradient &color, QGradient &opacity) const;
    void setPolyGradients(const QGradient &color, const QGradient &opacity);

    // The state map (a QVariantMap) with every key; restore() takes any variant that
    // converts to a map, a default for each key it lacks. A curve path that does not
    // lie under the resource root reads as missing (the default curve). The straight
    // course of a value whose curve was never set is kept as a text of its own and
    // reads back straight, so a value paints the same after a round trip.
    QVariant save() const;
    void restore(const QVariant &state);

    // A solid brush of duoColor0 when disabled; otherwise a linear gradient from the
    // top edge to the bottom edge, turned by the angle about the centre and stretched
    // so that its ends reach the outermost corners along the turned axis.
    QBrush createBrush(const QRectF &rect);
    // The 256 stops of the duo ramp, at i / 255, taken through the curve table.
    void updateDuoGradientStops();

    bool isDirty() const { return mDirty; }

private:
    bool mEnabled = false;
    int mType = Duo;
    QColor mDuoColor0;
    QColor mDuoColor1;
    QString mDuoCurve;
    QColor mMonoColor;
    QGradient mMonoColorGradient;
    QGradient mMonoOpacityGradient;
    QGradient mMonoCache;
    QGradient mPolyColorGradient;
    QGradient mPolyOpacityGradient;
    QGradient mPolyCache;
    int mAngle = 0;
    unsigned char mCurveTable[256];
    QGradientStops mDuoStops;
    bool mDirty = true;
};

Q_DECLARE_METATYPE(EditorGradient)
