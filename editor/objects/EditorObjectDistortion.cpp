/*
 * Holds the distortion of one object and computes two independent effects from it: a projective
 * transform that moves a rectangle's corners onto mQuad, and a bend of a path through the chosen
 * TextWarpFilter. Both work in coordinates normalised to the rectangle, so the stored values do
 * not depend on its size. warpText() cuts lines and curves into short cubics in unwarped
 * coordinates and sends their points through _warpPoint(); warpFitPath() can scale such a result
 * to a target size. save() and restore() carry the state as a map. The calculations do not look at
 * mEnabled, so callers ask the two has... queries first.
 */
#include "EditorObjectDistortion.h"

#include "TextWarpFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The range the distortion dialog offers; beyond it some styles divide by zero
// or throw points to infinity, so stored values are held inside it.
constexpr int kDistortionAmountMin = -100;
constexpr int kDistortionAmountMax = 100;
constexpr int kDistortionOptionMin = 0;
constexpr int kDistortionOptionMax = 100;
// At most this many cubics replace one straight line.
constexpr float kDistortionMaxLinePieces = 33.0f;
// Halving stops at this depth (65536 pieces of one curve): only a curve hundreds of
// thousands of units long, or one with infinite points, would go deeper.
constexpr int kDistortionMaxCurveDepth = 16;

// The corners run top left, top right, bottom right, bottom left. perspectiveTransform() lists the
// corners of its source rectangle in the same order, so a change here must be made there too, or
// corners would be paired wrongly.
const std::array<QPointF, 4> kDistortionIdentityQuad = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};

double distortionClampUnit(double v)
{
    return std::max(std::min(v, 1.0), 0.0);
}

bool distortionFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

float distortionChord(const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return float(std::sqrt(dx * dx + dy * dy));
}

// At t = 0 this gives a and at t = 1 it gives b up to rounding, which is why warpText() takes
// exact end points where pieces have to meet.
QPointF distortionLerp(const QPointF &a, const QPointF &b, float t)
{
    return a + (b - a) * double(t);
}

} // namespace

// Measuring through three inner points keeps a curve that returns to its start from counting as
// zero length. The chords cut corners, so the result is a low estimate of the true arc, apart from
// rounding.
float EditorObjectDistortion::_Bezier::length() const
{
    const QPointF q0 = point(0.0f);
    const QPointF q1 = point(0.25f);
    const QPointF q2 = point(0.5f);
    const QPointF q3 = point(0.75f);
    const QPointF q4 = point(1.0f);
    return distortionChord(q0, q1) + distortionChord(q1, q2) + distortionChord(q2, q3) + distortionChord(q3, q4);
}

// De Casteljau's scheme: three rounds of interpolation reduce four points to three, two and
// finally one.
QPointF EditorObjectDistortion::_Bezier::point(float t) const
{
    const QPointF p01 = distortionLerp(p[0], p[1], t);
    const QPointF p12 = distortionLerp(p[1], p[2], t);
    const QPointF p23 = distortionLerp(p[2], p[3], t);
    const QPointF p012 = distortionLerp(p01, p12, t);
    const QPointF p123 = distortionLerp(p12, p23, t);
    return distortionLerp(p012, p123, t);
}

// Runs the same rounds as point() but keeps the intermediate points: the first of each round
// control the left part, the last of each round the right part. With x values 0, 0, 8, 8 and t =
// 0.5 the parts are 0, 0, 2, 4 and 4, 6, 8, 8. Both share the split point, so no gap opens between
// them.
std::pair<EditorObjectDistortion::_Bezier, EditorObjectDistortion::_Bezier>
EditorObjectDistortion::_Bezier::divide(float t) const
{
    const QPointF p01 = distortionLerp(p[0], p[1], t);
    const QPointF p12 = distortionLerp(p[1], p[2], t);
    const QPointF p23 = distortionLerp(p[2], p[3], t);
    const QPointF p012 = distortionLerp(p01, p12, t);
    const QPointF p123 = distortionLerp(p12, p23, t);
    const QPointF p0123 = distortionLerp(p012, p123, t);
    return {_Bezier{{p[0], p01, p012, p0123}}, _Bezier{{p0123, p123, p23, p[3]}}};
}

// Without this start value the array would hold four points at (0, 0), a quad collapsed to a
// single point.
EditorObjectDistortion::EditorObjectDistortion()
    : mQuad(kDistortionIdentityQuad)
{
}

bool EditorObjectDistortion::hasPerspectiveTransform() const
{
    if (!mEnabled)
        return false;
    for (int i = 0; i < 4; ++i) {
        // The small tolerance lets a quad that differs from the identity by rounding alone count
        // as undistorted.
        if (std::abs(mQuad[i].x() - kDistortionIdentityQuad[i].x()) > 1e-12
            || std::abs(mQuad[i].y() - kDistortionIdentityQuad[i].y()) > 1e-12)
            return true;
    }
    return false;
}

QPolygonF EditorObjectDistortion::perspectiveQuad() const
{
    return QPolygonF({mQuad[0], mQuad[1], mQuad[2], mQuad[3]});
}

void EditorObjectDistortion::setPerspectiveQuad(const QPolygonF &quad)
{
    if (quad.size() < 4)
        return;
    // A NaN survives clamping and the transform would then paint nothing sensible.
    for (int i = 0; i < 4; ++i) {
        if (!distortionFinite(quad.at(i)))
            return;
    }
    // Runs only after all four points have passed the check above, so a rejected quad never leaves
    // mQuad half replaced. A point such as (1.2, -0.1) is stored as (1, 0).
    for (int i = 0; i < 4; ++i)
        mQuad[i] = QPointF(distortionClampUnit(quad.at(i).x()), distortionClampUnit(quad.at(i).y()));
}

bool EditorObjectDistortion::hasTextWarp() const
{
    return mEnabled && mTextWarpFilter;
}

void EditorObjectDistortion::setTextWarpFilter(const QString &id)
{
    // The style is borrowed from the factory: this class never deletes it, and copies of the
    // object share the same pointer.
    mTextWarpFilter = TextWarpFilterFactory::instance()->filter(id);
    mTextWarpAmount = mTextWarpFilter ? mTextWarpFilter->amountDefaultValue() : 50;
    mTextWarpOption = mTextWarpFilter ? mTextWarpFilter->optionDefaultValue() : 50;
}

// The quad is written even while the switch is off, so switching off does not lose it. The "warp"
// entry exists only when a style is set, and restore() reads its absence as no style.
QVariant EditorObjectDistortion::save() const
{
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), mEnabled);
    QVariantList quad;
    for (const QPointF &p : mQuad)
        quad.append(p);
    map.insert(QStringLiteral("perspective"), quad);
    if (mTextWarpFilter) {
        QVariantMap warp;
        // The id stands in for the pointer, which would mean nothing in another run; restore()
        // looks the style up again.
        warp.insert(QStringLiteral("id"), mTextWarpFilter->id());
        warp.insert(QStringLiteral("amount"), mTextWarpAmount);
        warp.insert(QStringLiteral("option"), mTextWarpOption);
        warp.insert(QStringLiteral("orientation"), mTextWarpOrientation == Qt::Vertical ? QStringLiteral("vertical")
                                                                                        : QStringLiteral("horizontal"));
        map.insert(QStringLiteral("warp"), warp);
    }
    return map;
}

// Going through setPerspectiveQuad() gives stored points the same finite check and clamping as new
// ones. A state with fewer than four points leaves the current quad in place, while the text warp
// is always replaced.
void EditorObjectDistortion::restore(const QVariant &state)
{
    const QVariantMap map = state.toMap();
    mEnabled = map.value(QStringLiteral("enabled")).toBool();

    const QVariantList list = map.value(QStringLiteral("perspective")).toList();
    if (list.size() >= 4) {
        QPolygonF quad;
        for (int i = 0; i < 4; ++i)
            quad.append(list.at(i).toPointF());
        setPerspectiveQuad(quad);
    }

    // Reset before the early return below, so that a state without a warp clears the one held so
    // far.
    mTextWarpFilter = nullptr;
    mTextWarpAmount = 50;
    mTextWarpOption = 50;
    mTextWarpOrientation = Qt::Horizontal;
    const QVariantMap warp = map.value(QStringLiteral("warp")).toMap();
    if (warp.isEmpty())
        return;
    mTextWarpFilter = TextWarpFilterFactory::instance()->filter(warp.value(QStringLiteral("id")).toString());
    // A stored 250 becomes 100. A missing or unreadable number reads as 0 from toInt(), not as the
    // default of 50.
    mTextWarpAmount = std::clamp(warp.value(QStringLiteral("amount")).toInt(), kDistortionAmountMin, kDistortionAmountMax);
    mTextWarpOption = std::clamp(warp.value(QStringLiteral("option")).toInt(), kDistortionOptionMin, kDistortionOptionMax);
    mTextWarpOrientation =
        warp.value(QStringLiteral("orientation")).toString() == QLatin1String("vertical") ? Qt::Vertical : Qt::Horizontal;
}

// Scales each normalised corner to the rectangle: for a rect at (10, 20) of 200 by 100, the corner
// (0.2, 0) lands on (50, 20). Source and target use the same rounded width and height, so an
// identity quad gives identical corners.
QTransform EditorObjectDistortion::perspectiveTransform(const QRectF &rect) const
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = float(rect.width());
    const double h = float(rect.height());
    const QPolygonF source({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
    QPolygonF target;
    for (const QPointF &q : mQuad)
        target.append(QPointF(x + q.x() * w, y + q.y() * h));
    QTransform transform;
    // quadToQuad() fails for shapes it cannot map, such as a rectangle without area or a collapsed
    // quad; the drawing then stays undistorted.
    if (!QTransform::quadToQuad(source, target, transform))
        return QTransform();
    return transform;
}

// Normalises the point to rect, lets the style move it and scales it back. The caller must have
// checked that a style is set, and w and h must not be zero because they are divisors.
QPointF EditorObjectDistortion::_warpPoint(const QPointF &point, float x0, float y0, float w, float h) const
{
    const float u = (float(point.x()) - x0) / w;
    const float v = (float(point.y()) - y0) / h;
    double X;
    double Y;
    if (mTextWarpOrientation == Qt::Vertical) {
        // A vertical warp is the horizontal one with the axes exchanged: the inputs are swapped on
        // the way in and the results swapped back. A point at u = 0.25, v = 0.5 goes in as (0.5,
        // 0.25), and the x that comes out is used as Y.
        const QPointF r = mTextWarpFilter->map(v, u, mTextWarpAmount, mTextWarpOption);
        X = r.y();
        Y = r.x();
    } else {
        const QPointF r = mTextWarpFilter->map(u, v, mTextWarpAmount, mTextWarpOption);
        X = r.x();
        Y = r.y();
    }
    return QPointF(x0 + X * w, y0 + Y * h);
}

QPainterPath EditorObjectDistortion::warpText(const QPainterPath &path, const QRectF &rect, int tolerance) const
{
    if (!mTextWarpFilter)
        return path;
    // A tolerance below 1 would leave lines without a piece and curves without a
    // bound on their halving.
    tolerance = std::max(tolerance, 1);
    const float x0 = float(rect.x());
    const float y0 = float(rect.y());
    const float w = float(rect.width());
    const float h = float(rect.height());
    // Both limits are in path units: a tolerance of 100 gives 3 for lines and 5 for curves, and a
    // smaller tolerance gives more pieces.
    const float lineTolerance = 3.0f * float(tolerance) / 100.0f;
    const float curveTolerance = 5.0f * float(tolerance) / 100.0f;
    auto M = [&](const QPointF &p) { return _warpPoint(p, x0, y0, w, h); };

    QPainterPath result;
    result.setFillRule(path.fillRule());
    // Glyph outlines come out about four times as long; growing the element
    // list step by step cost a quarter of the time.
    result.reserve(4 * path.elementCount());
    // The current point in unwarped coordinates. Cutting has to happen before the warp, so the
    // warped end point must never be stored here.
    QPointF s;
    // Depth-first, the first half first, as the pieces are appended in order.
    std::vector<std::pair<_Bezier, int>> pending;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF ep(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            result.moveTo(M(ep));
            s = ep;
            break;
        case QPainterPath::LineToElement: {
            const float length = distortionChord(s, ep);
            float n = 1.0f;
            if (length > lineTolerance)
                n = std::min(std::ceil(length / lineTolerance), kDistortionMaxLinePieces);
            const int pieces = int(n);
            const QPointF d = ep - s;
            for (int j = 1; j <= pieces; ++j) {
                const QPointF a = s + d * double(j - 1) / double(pieces);
                // The last piece ends exactly on ep rather than on a computed value, so rounding
                // cannot open a gap before the next element.
                const QPointF b = j == pieces ? ep : s + d * double(j) / double(pieces);
                // Controls at one and two thirds make a cubic that equals the straight piece; it
                // bends only because each point goes through the warp.
                result.cubicTo(M(a + (b - a) / 3.0), M(a + 2.0 * (b - a) / 3.0), M(b));
            }
            s = ep;
            break;
        }
        case QPainterPath::CurveToElement: {
            // QPainterPath stores a cubic as this element plus two data elements; a curve cut
            // short at the end of the path is dropped.
            if (i + 2 >= count)
                break;
            const QPainterPath::Element k2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            const QPointF endPoint(end.x, end.y);
            pending.clear();
            pending.push_back({_Bezier{{s, ep, QPointF(k2.x, k2.y), endPoint}}, 0});
            while (!pending.empty()) {
                // A copy, not a reference, because pop_back() destroys the element.
                const auto [piece, depth] = pending.back();
                pending.pop_back();
                const float length = piece.length();
                // At tolerance 100 an evenly spaced straight curve of 18 units is halved to 9 and
                // then to 4.5, giving four pieces. The finite check stops at once on an infinite
                // length, which halving would never bring under the limit.
                if (length > curveTolerance && std::isfinite(length) && depth < kDistortionMaxCurveDepth) {
                    const auto halves = piece.divide(0.5f);
                    pending.push_back({halves.second, depth + 1});
                    pending.push_back({halves.first, depth + 1});
                } else {
                    result.cubicTo(M(piece.p[1]), M(piece.p[2]), M(piece.p[3]));
                }
            }
            // Skips the two data elements just used; the loop's own increment then moves on to the
            // next element.
            i += 2;
            s = endPoint;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return result;
}

QPainterPath EditorObjectDistortion::warpFitPath(const QRectF &from, const QRectF &to, const QPainterPath &path)
{
    float sx = float(to.width() / from.width());
    float sy = float(to.height() / from.height());
    // An outline of zero width or height (or a target of none) has no scale along
    // that axis: it is only moved, instead of thrown to infinity.
    if (!std::isfinite(sx) || sx == 0.0f)
        sx = 1.0f;
    if (!std::isfinite(sy) || sy == 0.0f)
        sy = 1.0f;
    // With a real scale factor this comes to zero up to rounding. It matters for an axis whose
    // factor was set to 1: an outline of zero width in a target of 100 is moved by 50, to the
    // middle.
    const double dx = (to.width() / sx - from.width()) / 2.0;
    const double dy = (to.height() / sy - from.height()) / 2.0;
    // Moved by −from.topLeft(), then by (dx, dy), then scaled: one pass over the path.
    QTransform transform;
    // QTransform applies the operation added last to the points first, so these calls stand in the
    // reverse of the order in which they take effect.
    transform.scale(sx, sy);
    transform.translate(dx - from.x(), dy - from.y());
    return transform.map(path);
}
