#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <QVariant>

#include <array>
#include <utility>

class TextWarpFilter;

// The distortion every editor object carries: an on/off switch, a perspective quad
// (where the corners of the object's rectangle go, normalised to that rectangle)
// and a text warp (a style of TextWarpFilterFactory with its amount, option and
// orientation). A plain value on the GUI thread; its state map is what projects and
// the clipboard keep under the object's "distortion" key.
class EditorObjectDistortion
{
public:
    // A cubic Bézier segment (start, two controls, end), cut up by warpText.
    struct _Bezier
    {
        std::array<QPointF, 4> p;

        // The length of the polyline through the points at t = 0, ¼, ½, ¾ and 1.
        float length() const;
        QPointF point(float t) const;
        std::pair<_Bezier, _Bezier> divide(float t) const;
    };

    EditorObjectDistortion();

    bool enabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

    // Enabled and the quad is not the identity.
    bool hasPerspectiveTransform() const;
    QPolygonF perspectiveQuad() const;
    // Takes the first four points, each coordinate clamped to [0, 1]; fewer points,
    // or a point that is not finite, leave the quad as it was.
    void setPerspectiveQuad(const QPolygonF &quad);

    // Enabled and a style is set.
    bool hasTextWarp() const;
    TextWarpFilter *textWarpFilter() const { return mTextWarpFilter; }
    // The style of that id with its default amount and option; an unknown (or
    // empty) id clears the style and sets both to 50. The orientation stays.
    void setTextWarpFilter(const QString &id);
    int textWarpAmount() const { return mTextWarpAmount; }
    void setTextWarpAmount(int amount) { mTextWarpAmount = amount; }
    int textWarpOption() const { return mTextWarpOption; }
    void setTextWarpOption(int option) { mTextWarpOption = option; }
    Qt::Orientation textWarpOrientation() const { return mTextWarpOrientation; }
    void setTextWarpOrientation(Qt::Orientation orientation) { mTextWarpOrientation = orientation; }

    QVariant save() const;
    void restore(const QVariant &state);

    // The projective map of rect onto the quad; the identity when there is none.
    // The switch is not looked at: callers ask hasPerspectiveTransform() first.
    QTransform perspectiveTransform(const QRectF &rect) const;
    // The path bent by the text warp over rect. Straight lines become chains of at
    // most 33 cubics; curves are halved until each piece is at most 5·tolerance/100
    // long. Without a style the path comes back as it was.
    QPainterPath warpText(const QPainterPath &path, const QRectF &rect, int tolerance) const;
    // Scales a warped path from its bounds (from) into the size of to, placed at
    // (0, 0). An axis along which from is empty is only moved, not scaled.
    static QPainterPath warpFitPath(const QRectF &from, const QRectF &to, const QPainterPath &path);

private:
    QPointF _warpPoint(const QPointF &point, float x0, float y0, float w, float h) const;

    bool mEnabled = false;
    std::array<QPointF, 4> mQuad;
    TextWarpFilter *mTextWarpFilter = nullptr;
    int mTextWarpAmount = 50;
    int mTextWarpOption = 50;
    Qt::Orientation mTextWarpOrientation = Qt::Horizontal;
};
