// Spectral painters: the chromatic fan and hoop (short strokes whose pen runs
// through a red-green-blue spectrum), the rainbow or two-colour ring and the
// shimmer, with the arc window that cuts a sector out of the last two.
#include "LensflareRenderers.h"

#include "CoParallel.h"
#include "GradientEngine.h"
#include "KernelSimd.h"
#include "LensflareEngine.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace LensflareEngine {

namespace {

// Bounds on the loops of a stored or generated description.
constexpr int kMaxChromaStrokes = 100000;
// Multiplies the stroke count: a fan paints strokes x cycles lines, and twice that when it has two
// opposite halves.
constexpr int kMaxChromaCycles = 64;
// Each group yields eight borders and each border at most 40 stops, so 4096 groups hold the stop
// list to 1,310,720 entries.
constexpr int kMaxShimmerGroups = 4096;

// Violet (row 0) through blue, green, yellow and red to magenta (row 99).
const unsigned char kRingSpectrum[100][3] = {
    {163, 0, 206}, {157, 0, 210}, {150, 0, 215}, {141, 0, 219}, {133, 0, 223}, {125, 0, 227}, {116, 0, 230},
    {107, 0, 233}, {98, 12, 236},  {88, 24, 239},  {78, 35, 241},  {68, 46, 243},  {58, 57, 245},  {48, 67, 246},
    {37, 77, 247}, {25, 87, 248},  {13, 97, 249},  {2, 106, 249},  {0, 115, 249},  {0, 124, 248},  {0, 132, 248},
    {0, 140, 247}, {0, 149, 245},  {0, 156, 244},  {0, 163, 242},  {0, 170, 240},  {0, 177, 237},  {0, 183, 235},
    {0, 189, 231}, {0, 195, 228},  {0, 200, 224},  {0, 205, 221},  {0, 210, 216},  {0, 215, 212},  {0, 219, 207},
    {0, 223, 202}, {0, 227, 196},  {0, 230, 191},  {2, 234, 185},  {13, 236, 178}, {25, 239, 172}, {36, 241, 165},
    {47, 243, 158}, {58, 245, 150}, {69, 246, 143}, {79, 247, 134}, {89, 248, 126}, {98, 249, 118}, {108, 249, 109},
    {116, 249, 99}, {125, 248, 90}, {133, 248, 80}, {142, 246, 70}, {149, 245, 60}, {157, 243, 49}, {164, 241, 38},
    {171, 239, 26}, {178, 237, 15}, {184, 233, 3},  {190, 231, 0},  {196, 227, 0},  {202, 223, 0},  {207, 220, 0},
    {211, 216, 0}, {215, 211, 0},  {220, 206, 0},  {223, 201, 0},  {227, 196, 0},  {230, 190, 0},  {234, 184, 0},
    {236, 178, 0}, {239, 171, 0},  {241, 164, 0},  {244, 156, 0},  {245, 149, 0},  {247, 141, 0},  {247, 133, 0},
    {248, 125, 0}, {249, 116, 0},  {249, 107, 1},  {249, 98, 12},  {248, 88, 24},  {247, 78, 35},  {246, 68, 46},
    {245, 58, 57}, {243, 47, 68},  {241, 36, 78},  {239, 25, 87},  {236, 13, 97},  {233, 2, 106},  {230, 0, 115},
    {227, 0, 124}, {223, 0, 133},  {219, 0, 141},  {215, 0, 149},  {210, 0, 156},  {205, 0, 163},  {200, 0, 170},
    {195, 0, 177}, {189, 0, 183}};

// The stroke painters use this number directly as their pen width; an absent key reads as 0.
double spectraImageScale(const QVariantMap &map)
{
    return map.value(QStringLiteral("imageScale")).toDouble();
}

// A stroke count read as a number: NaN and infinities draw nothing.
int spectraStrokes(double n)
{
    if (!std::isfinite(n))
        return 0;
    // A negative count becomes 0, on which the callers return before they divide by it.
    return std::clamp(truncatedInt(n), 0, kMaxChromaStrokes);
}

// Takes the stops by value, so the caller's spectrum stays as it was and can be reused for the
// next stroke. The alpha replaces the one in each stop; it does not multiply it.
QGradientStops spectraWithAlpha(QGradientStops stops, int alpha)
{
    for (auto &stop : stops)
        stop.second.setAlpha(std::clamp(alpha, 0, 255));
    return stops;
}

// The gradient runs exactly from a to b, so a stroke shows the whole spectrum along its length
// whatever its direction. Beyond the ends, under the square caps, the first and last stop colours
// continue.
void spectraLine(QPainter &painter, const QPointF &a, const QPointF &b, const QGradientStops &stops, double width)
{
    QLinearGradient gradient(a, b);
    gradient.setStops(stops);
    painter.setPen(streakPen(gradient, width));
    painter.drawLine(a, b);
}

// Positions in 0 .. 1 of a gradient, collected first and sorted at once (a later
// stop at an equal position replaces the earlier one); a shimmer has tens of
// thousands of them, too many to insert one by one.
struct SpectraStops
{
    std::vector<std::pair<double, QColor>> stops;
    void add(double position, const QColor &color)
    {
        // A position that is not a number fails both comparisons and is dropped as well.
        if (position >= 0.0 && position <= 1.0)
            stops.emplace_back(position, color);
    }
    QGradientStops finish()
    {
        // The sort must be stable: equal positions keep the order in which they were added, and
        // the loop below lets the last of them win.
        std::stable_sort(stops.begin(), stops.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QGradientStops out;
        out.reserve(int(stops.size()));
        for (const auto &s : stops) {
            if (!out.isEmpty() && out.last().first == s.first)
                out.last().second = s.second;
            else
                out.append(qMakePair(s.first, s.second));
        }
        return out;
    }
};

// The sector window of a ring or shimmer: black in the window centred on nine
// o'clock, a the fraction of the circle it covers, p the easing of its edges.
void spectraArcWindow(QPainter &painter, const QPointF &centre, double radius, double a, double p, bool ring)
{
    // Position 0 is three o'clock and positions grow anticlockwise, so 0.5 is nine o'clock; a =
    // 0.25 covers 0.375 to 0.625. The caller's composition mode decides the effect: DestinationOut
    // erases under the window, SourceOver paints it black.
    QConicalGradient window(centre, 0);
    const QColor black(0, 0, 0);
    if (p == 0) {
        // The transparent stops lie 0.0001 of a turn outside the window, which gives a practically
        // hard edge.
        addStop(window, 0.5 - a / 2 - 0.0001, withAlpha(black, 0));
        addStop(window, 0.5 - a / 2, black);
        addStop(window, 0.5 + a / 2, black);
        addStop(window, 0.5 + a / 2 + 0.0001, withAlpha(black, 0));
    } else {
        // v is the width of the eased ramp inside each edge. With a = 0.25 and p = 0.25 it is
        // 0.03125, so the ramps cover 0.375 to 0.40625 and 0.59375 to 0.625; at p = 1 they meet in
        // the middle.
        double v = p * a / 2;
        // For a ring, p from -1 to 0 still gives a positive width when a lies between 0 and 1: a =
        // 0.25 and p = -0.5 give 0.875 * 0.125 = 0.109375.
        if (ring && p < 0)
            v = ((1 - a) * (p + 1) - p) * a / 2;
        for (int i = 0; i <= 50; ++i)
            addStop(window, 0.5 - a / 2 + i * v / 50,
                    withAlpha(black, 255 * easeValue(QEasingCurve::InQuad, i / 50.0)));
        // 1 - OutQuad(t) equals (1 - t) squared, the mirror image of the InQuad ramp above, so
        // both edges fade alike.
        for (int j = 0; j <= 50; ++j)
            addStop(window, 0.5 + a / 2 - v + j * v / 50,
                    withAlpha(black, 255 * (1 - easeValue(QEasingCurve::OutQuad, j / 50.0))));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(window);
    painter.drawEllipse(centre, radius, radius);
}

// A polynomial arc tangent of eight points, within 1e-5 radians.
LV_KERNEL_INLINE void spectraAtan2x8(const KernelSimd::v8f &y, const KernelSimd::v8f &x, KernelSimd::v8f &angleOut)
{
    using KernelSimd::v8f;
    using KernelSimd::v8i;
    // Clearing the sign bit of each lane gives its absolute value; memcpy moves the bits between
    // the float and integer vectors without converting them.
    const v8i magnitude = v8i{} + 0x7fffffff;
    v8i xb, yb;
    std::memcpy(&xb, &x, sizeof xb);
    std::memcpy(&yb, &y, sizeof yb);
    xb &= magnitude;
    yb &= magnitude;
    v8f ax, ay;
    std::memcpy(&ax, &xb, sizeof ax);
    std::memcpy(&ay, &yb, sizeof ay);
    const v8f zero = {};
    const v8f most = ax < ay ? ay : ax;
    const v8f least = ay < ax ? ay : ax;
    // Dividing the smaller magnitude by the larger keeps the ratio in 0 .. 1, the range the
    // polynomial is used on. At the origin this is 0 / 0, which the last line replaces with 0.
    const v8f a = least / most;
    const v8f s = a * a;
    v8f angle = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
    // Undoes the reductions in this order: swapped axes, then negative x, then negative y. For x =
    // y = -1 the angle goes from about pi/4 to 3pi/4 to -3pi/4, so results lie in -pi .. pi as
    // with atan2.
    angle = ay > ax ? 1.57079637f - angle : angle;
    angle = x < zero ? 3.14159274f - angle : angle;
    angle = y < zero ? -angle : angle;
    angleOut = most == zero ? zero : angle;
}

// The shimmer's mask: black whose alpha is the conical gradient of the stops
// (anticlockwise from three o'clock) inside the circle of radius r, faded out
// towards the very centre. The angle's alpha comes from a table far finer than
// the gradients' own; the easing is 1 from 0.52 r on. Rows are independent, so
// the mask is made a band or a strip of rows at a time.
struct SpectraSectorMask
{
    SpectraSectorMask(QSize size, const QPointF &centre, double r, const QGradientStops &stops)
        : mCx(centre.x()), mCy(centre.y()), mR(r), mFade(QEasingCurve::OutQuint)
    {
        // Leaves the table empty, which touches() and rows() take as a mask without pixels; the
        // negated test also catches a radius that is not a number.
        if (!(r > 0) || stops.isEmpty())
            return;
        // One entry more than the number of steps, so that an angle rounded up to a full turn
        // still has a slot.
        mTable.resize(kTable + 1);
        // s only moves forward while p rises, so one pass fills the table. This needs stops in
        // strictly rising order, as SpectraStops::finish() returns them; equal positions could
        // make the division below one by zero.
        int s = 0;
        for (int i = 0; i <= kTable; ++i) {
            const double p = double(i) / kTable;
            while (s + 1 < stops.size() && stops[s + 1].first <= p)
                ++s;
            double alpha;
            // Before the first stop and from the last one on, the end stop's alpha is held;
            // nothing is interpolated across three o'clock.
            if (p <= stops.first().first || s + 1 >= stops.size()) {
                alpha = (p <= stops.first().first ? stops.first() : stops[s]).second.alpha();
            } else {
                // Stops at 0.25 with alpha 0 and at 0.5 with alpha 200 give t = 0.2 and alpha 40
                // at p = 0.3.
                const double t = (p - stops[s].first) / (stops[s + 1].first - stops[s].first);
                alpha = stops[s].second.alpha() * (1 - t) + stops[s + 1].second.alpha() * t;
            }
            mTable[size_t(i)] = std::clamp(int(alpha + 0.5), 0, 255);
        }
        // The bounds are inclusive and clipped to the image, so rows() and the row loop need no
        // further checks. A circle wholly outside leaves a first bound above its last, and the
        // loops do not run.
        mY0 = std::max(0, int(std::floor(mCy - r)));
        mY1 = std::min(size.height() - 1, int(std::ceil(mCy + r)));
        mX0 = std::max(0, int(std::floor(mCx - r)));
        mX1 = std::min(size.width() - 1, int(std::ceil(mCx + r)));
        // Beyond 0.53 r the distance is surely at least 0.52 r, whatever the rounding.
        mPlainFrom = 0.53 * 0.53 * r * r;
    }

    // Whether rows first .. end - 1 hold any pixel of the mask.
    bool touches(int first, int end) const { return !mTable.empty() && first <= mY1 && end > mY0; }

    // Writes rows first .. end - 1 into image, whose row 0 is mask row top; the
    // rows must be transparent.
    void rows(QImage &image, int top, int first, int end) const;

    static constexpr int kTable = 4096;
    double mCx, mCy, mR;
    QEasingCurve mFade;
    std::vector<int> mTable;
    // The defaults describe an empty box, since the last index lies below the first.
    int mY0 = 0, mY1 = -1, mX0 = 0, mX1 = -1;
    double mPlainFrom = 0;
};

// One row y of the mask.
LV_KERNEL_CLONES void spectraMaskRow(const SpectraSectorMask &m, QRgb *row, int y)
{
    const double r2 = m.mR * m.mR;
    // Table entries per radian, about 651.9.
    const float turn = float(SpectraSectorMask::kTable / (2 * M_PI));
    // The angle and the inside test use the pixel's centre, while fy and fx measure the fade
    // distance from its integer coordinates.
    const double py = y + 0.5 - m.mCy;
    const double fy = m.mCy - y;
    // Eight pixels at a time: their angles in the lanes of one vector.
    const KernelSimd::v8f vy = KernelSimd::v8f{} + float(-py);
    for (int x8 = m.mX0; x8 <= m.mX1; x8 += 8) {
        // The last group may hold fewer than eight pixels; its spare lanes stay 0 and are not read
        // back.
        const int lanes = std::min(8, m.mX1 + 1 - x8);
        KernelSimd::v8f vx = {};
        // Bit l is set when the pixel in lane l lies inside the circle; a group with no bit set
        // skips the arc tangent.
        int inside = 0;
        for (int l = 0; l < lanes; ++l) {
            const double px = x8 + l + 0.5 - m.mCx;
            vx[l] = float(px);
            inside |= (px * px + py * py > r2 ? 0 : 1) << l;
        }
        if (!inside)
            continue;
        KernelSimd::v8f angle;
        // vy holds the negated row offset because image rows grow downwards while the table runs
        // anticlockwise.
        spectraAtan2x8(vy, vx, angle);
        angle = angle < 0.0f ? angle + float(2 * M_PI) : angle;
        // Adding 0.5 before the truncating conversion rounds to the nearest entry: an angle of pi,
        // nine o'clock, gives 2048.
        const KernelSimd::v8i index = __builtin_convertvector(angle * turn + 0.5f, KernelSimd::v8i);
        for (int l = 0; l < lanes; ++l) {
            if (!(inside >> l & 1))
                continue;
            const int x = x8 + l;
            int alpha = m.mTable[size_t(std::clamp(int(index[l]), 0, SpectraSectorMask::kTable))];
            const double fx = m.mCx - x;
            const double d2 = fx * fx + fy * fy;
            // Pixels far enough out keep the table's alpha and skip the square root and the
            // easing.
            if (!(d2 >= m.mPlainFrom)) {
                // The fade runs over 0.02 to 0.52 of the radius, stretched to 0 .. 1. At 0.27 the
                // progress is 0.5 and OutQuint gives 0.96875, so an alpha of 200 becomes 193.
                const double dist = std::sqrt(d2) / m.mR;
                if (dist <= 0.02)
                    alpha = 0;
                else if (dist < 0.52)
                    alpha = clampedAlpha(m.mFade.valueForProgress((dist - 0.02) * 2) * alpha);
            }
            // Black in premultiplied form has zero colour channels, so the alpha byte is the whole
            // pixel. It is stored, not blended.
            row[x] = QRgb(alpha) << 24;
        }
    }
}

void SpectraSectorMask::rows(QImage &image, int top, int first, int end) const
{
    if (mTable.empty())
        return;
    // Several bands call this on one image at once, and bits() copies the pixels of an image that
    // is shared. The image must therefore have no other holder while the bands run.
    uchar *bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    for (int y = std::max(first, mY0); y < end && y <= mY1; ++y)
        spectraMaskRow(*this, reinterpret_cast<QRgb *>(bits + (y - top) * bpl), y);
}

// Lays the mask of the box over the painter's device with SourceOver. Without a
// transform each strip of rows is drawn as soon as it is made, with no
// box-sized image; through one, the whole mask is made first (a strip's edge
// would show where the smooth transform reads across it).
void spectraDrawSectorMask(QPainter &painter, QSize size, const SpectraSectorMask &mask)
{
    const int w = size.width(), h = size.height();
    const int bands = ElementThreads::bandsFor(qint64(w) * h);
    // The mode is not restored: the arc window that drawShimmer paints afterwards relies on
    // SourceOver still being set.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (painter.transform().type() == QTransform::TxNone) {
        // Up to 64 rows for each band: with 4 bands, a height of 1000 is drawn in strips of 256,
        // 256, 256 and 232 rows.
        const int stripRows = std::min(h, 64 * bands);
        QImage strip(w, stripRows, QImage::Format_ARGB32_Premultiplied);
        for (int top = 0; top < h && !strip.isNull(); top += stripRows) {
            const int rows = std::min(stripRows, h - top);
            if (!mask.touches(top, top + rows))
                continue; // a transparent strip leaves the canvas as it is
            // The strip is reused, and the mask writes only pixels inside the circle, so the
            // previous strip's rows must be cleared first.
            strip.fill(Qt::transparent);
            // Band rows count from the strip's start; adding top turns them into mask rows, and
            // rows() subtracts it again to find the image row.
            CoParallel::inBands(rows, std::min(bands, rows),
                                [&](int first, int end) { mask.rows(strip, top, top + first, top + end); });
            painter.drawImage(QRectF(0, top, w, rows), strip, QRectF(0, 0, w, rows));
        }
        return;
    }
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    if (whole.isNull())
        return;
    whole.fill(Qt::transparent);
    CoParallel::inBands(h, bands, [&](int first, int end) { mask.rows(whole, 0, first, end); });
    painter.drawImage(QPointF(0, 0), whole);
}

} // namespace

int getChromaColorValue(double x, double c)
{
    if (x < c - 0.25 || x >= c + 0.25)
        return 0;
    if (x <= c)
        return truncatedInt(255 - 1020 * (c - x));
    return truncatedInt(1020 * (c + 0.25 - x));
}

QGradientStops makeChromaStops(double chroma)
{
    const double k = std::abs(chroma) / 4;
    const double m1 = 0.5 - k;
    const double m2 = 0.5 + k;
    // The start, peak and end of each triangle, plus 0 and 1. The channels are straight between
    // these points, so no other stops are needed. The order does not matter, and a repeated
    // position computes the same colour again.
    const double positions[] = {0, m1 - 0.25, m1, m1 + 0.25, 0.25, 0.5, 0.75, m2 - 0.25, m2, m2 + 0.25, 1};
    QGradient gradient = GradientEngine::stopsOnly();
    for (double x : positions) {
        int r = getChromaColorValue(x, m1);
        const int g = getChromaColorValue(x, 0.5);
        int b = getChromaColorValue(x, m2);
        if (chroma < 0)
            std::swap(r, b);
        addStop(gradient, x, QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
    }
    return gradient.stops();
}

void drawChromafan(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    // Equal seeds repeat the same fan; without the key the strokes continue the thread's current
    // random sequence.
    if (map.contains(QStringLiteral("random")))
        seedRandom(unsigned(getDrawInt(QStringLiteral("random"), map, 0)));
    // Plus adds the channels of overlapping strokes, so displaced reds, greens and blues build up
    // towards white.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const double width = spectraImageScale(map);
    const bool taper = map.value(QStringLiteral("taper")).toBool();
    const double density = getDrawDouble(QStringLiteral("density"), map, 0);
    const double spread = getDrawDouble(QStringLiteral("spread"), map, 0.5);
    const double arc = getDrawDouble(QStringLiteral("arc"), map, 0);
    const double offset = getDrawDouble(QStringLiteral("offset"), map, 0.75);
    const double noise = getDrawDouble(QStringLiteral("noise"), map, 0.5);
    const int cycles = std::clamp(getDrawInt(QStringLiteral("cycles"), map, 1), 0, kMaxChromaCycles);
    // A density of 0 gives 56 strokes and 0.5 gives 280.
    const int n = spectraStrokes(std::trunc((density * 16 + 2) * 28));
    const QGradientStops spectrum = makeChromaStops(getDrawDouble(QStringLiteral("chroma"), map, 0.5));
    if (n <= 0)
        return;
    const double r = std::min(size.width(), size.height()) / 2.0;
    // With the default offset of 0.75, o is 0.5 and the strokes run from 0.25 r to 0.75 r from the
    // centre; their length stays r / 2 for any offset.
    const double o = offset - 0.25;
    // A non-zero arc makes one fan of arc * 360 degrees; otherwise two opposite fans of spread *
    // 180 degrees each are drawn.
    const double total = arc != 0 ? arc * 360 : spread * 180;
    // Each stroke is pushed forward by up to 3 * noise stroke spacings, 1.5 at the default noise.
    const double jitter = total / n * 3 * noise;
    const double y0 = -o * r / 2, y1 = y0 - r / 2;
    const double y2 = o * r / 2, y3 = y2 + r / 2;
    const int half = n / 2;
    for (int s = 0; s < n; ++s) {
        // One draw per stroke, shared by both fans; an extra draw here would change each seeded
        // picture.
        const double u = randomFraction();
        const double angle = u * jitter + total * s / n - total / 2;
        const QTransform turn = QTransform().rotate(angle);
        const QPointF a0 = turn.map(QPointF(0, y0)) + centre, a1 = turn.map(QPointF(0, y1)) + centre;
        const QPointF b0 = turn.map(QPointF(0, y2)) + centre, b1 = turn.map(QPointF(0, y3)) + centre;
        int base = 255;
        // The alpha rises from 0 at the first stroke to 255 at the middle and falls again: 0, 127,
        // 255, 127 for n = 4. A single stroke has half = 0 and must skip the division.
        if (taper && half > 0)
            base = (s <= half ? s : n - s) * 255 / half;
        for (int j = 0; j < cycles; ++j) {
            // Each cycle is fainter than the one before: three cycles at base 255 get alpha 255,
            // 191 and 127. A single cycle keeps the full base.
            const QGradientStops stops = spectraWithAlpha(spectrum, (cycles + 1 - j) * base / (cycles + 1));
            const auto piece = [&](const QPointF &from, const QPointF &to) {
                QPointF start = from + (to - from) * (double(j) / cycles);
                QPointF end = from + (to - from) * (double(j + 1) / cycles);
                // Neighbouring pieces reach a quarter of their length into each other so that
                // their spectra overlap; the stroke's two outer ends stay where they are.
                const QPointF quarter = (end - start) / 4;
                if (j > 0)
                    start -= quarter;
                if (j < cycles - 1)
                    end += quarter;
                spectraLine(painter, start, end, stops, width);
            };
            piece(a0, a1);
            if (arc == 0)
                piece(b0, b1);
        }
    }
}

void drawChromahoop(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const double width = spectraImageScale(map);
    const double W = size.width();
    double sf = getDrawDouble(QStringLiteral("softness"), map, 1.01);
    // At exactly 1 the inner and outer points of each stroke would coincide, leaving the line and
    // its gradient without a direction.
    if (sf == 1)
        sf = 1.01;
    const double ap = getDrawDouble(QStringLiteral("apogee"), map, 0);
    const double noise = getDrawDouble(QStringLiteral("noise"), map, 0.5);
    const double arc = getDrawDouble(QStringLiteral("arc"), map, 0);
    const int n = map.contains(QStringLiteral("density"))
                      ? spectraStrokes(std::trunc(getDrawDouble(QStringLiteral("density"), map, 0) * 840 + 60))
                      : 60;
    double yOff = 0.75 * ap * W / 5;
    if (sf > 1)
        yOff += W / 5 * (sf + ap - 1) / 2;
    const QGradientStops spectrum = makeChromaStops(getDrawDouble(QStringLiteral("chroma"), map, 0.5));
    if (n <= 0)
        return;
    // Shifts the outer outline so that it meets the inner one at 180 degrees, the top of the hoop.
    // Strokes have no length there and grow towards the bottom, where the two points lie 2 * (sf -
    // 1) * W / 5 apart.
    const double d = (1 - ap) * W / 5 - sf * (1 - ap) * W / 5;
    const double total = (1 - arc) * 360;
    const double jitter = total / n * 3 * noise;
    const int half = n / 2;
    const double halfReal = n / 2.0;
    // The opening is centred on the top. With arc = 0.25 the total is 270 and the gap 90, so
    // before jitter the first half of the strokes covers 0 to 135 degrees and the second 225 to
    // 360.
    const double gap = (180 - total / 2) * 2;
    const QPointF inner(centre.x(), centre.y() - yOff);
    const QPointF outer(centre.x(), centre.y() - yOff - d);
    for (int i = 0; i < n; ++i) {
        double angle = randomFraction() * jitter + total * i / n;
        if (i >= half)
            angle += gap;
        // The apogee makes the hoop eccentric: the radius is scaled by 1 + ap at the bottom and by
        // 1 - ap at the top.
        const double k = 1 + ap * std::cos(angle * M_PI / 180.0);
        const QTransform turn = QTransform().rotate(angle);
        const QPointF p1 = turn.map(QPointF(0, k * W / 5)) + inner;
        const QPointF p2 = turn.map(QPointF(0, k * sf * W / 5)) + outer;
        // Full in the lower half, falling to 0 between 90 and 150 degrees and returning between
        // 210 and 270; at 120 degrees it is 127.
        double shade = 255;
        if (angle > 90 && angle <= 180)
            shade = angle < 150 ? std::trunc((150 - angle) * 255 / 60) : 0;
        else if (angle > 180 && angle < 270)
            shade = angle > 210 ? std::trunc((angle - 210) * 255 / 60) : 0;
        // Fades by stroke index, from 1 at the first stroke to 0 at the middle and back up; for n
        // = 60, strokes 15 and 45 both get 0.5.
        const double fade = i < half ? 1 - i / halfReal : (i - halfReal) / halfReal;
        spectraLine(painter, p1, p1 + (p2 - p1) * 1.4, spectraWithAlpha(spectrum, clampedAlpha(fade * shade)), width);
    }
}

void drawRing(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double thickness = getDrawDouble(QStringLiteral("thickness"), map, 0.5);
    const double inside = getDrawDouble(QStringLiteral("inside"), map, 0.25);
    // The lower limit keeps the outer fade from shrinking to zero width when the thickness is not
    // 0.
    const double out = std::max(0.01, getDrawDouble(QStringLiteral("outside"), map, 0.25));
    const double arc = getDrawDouble(QStringLiteral("arc"), map, 0);
    const double padding = getDrawDouble(QStringLiteral("padding"), map, 0);
    const bool twoColours = getDrawBool(QStringLiteral("gradient"), map, false);
    const bool reverse = getDrawBool(QStringLiteral("reverse"), map, false);
    const double r = std::min(size.width(), size.height()) / 2.0;
    // The painted circle is larger than r to leave room for the outer fade. The defaults give R =
    // 1.0625 r.
    const double R = r + r * thickness * 0.5 * out;
    if (!(R > 0))
        return;
    const double q = r / R;
    // Gradient positions are fractions of R: q is the nominal outer edge r and base the inner
    // edge, about 0.941 and 0.471 with the defaults.
    const double base = (1 - thickness) * q;

    QGradient colours = GradientEngine::stopsOnly();
    if (twoColours) {
        QColor inner = getDrawColor(QStringLiteral("innercolor"), map);
        QColor outer = getDrawColor(QStringLiteral("outercolor"), map);
        if (reverse)
            std::swap(inner, outer);
        addStop(colours, base, inner);
        addStop(colours, base + thickness * q, outer);
    } else {
        for (int i = 0; i < 100; ++i) {
            // Without reverse the table is read backwards, which puts its magenta end on the inner
            // edge and violet on the outer.
            const unsigned char *row = kRingSpectrum[reverse ? i : 99 - i];
            addStop(colours, base + i / 99.0 * thickness * q, QColor(row[0], row[1], row[2]));
        }
    }
    QGradient alphas = GradientEngine::stopsOnly();
    const double t = thickness / 2;
    // Each fade straddles its edge: alpha rises from base - e to base + e and falls from q - f to
    // q + f.
    const double e = std::max(0.01, inside) * t * q;
    const double f = t * out * q;
    const QColor black(0, 0, 0);
    addStop(alphas, base - e, withAlpha(black, 0));
    addStop(alphas, base + e, black);
    addStop(alphas, q - f, black);
    // q + f equals 1 by the choice of R; the minimum stops a rounding error from pushing it past
    // 1, where addStop would drop the final transparent stop.
    addStop(alphas, std::min(1.0, q + f), withAlpha(black, 0));

    QRadialGradient band(centre, R);
    band.setStops(GradientEngine::concatGradient(colours, alphas).stops());
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawEllipse(centre, R, R);
    if (arc != 0) {
        // The ring must already be painted, since this mode removes alpha from what lies on the
        // canvas under the window.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        spectraArcWindow(painter, centre, R, arc, padding, true);
    }
}

void drawShimmer(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double complexity = getDrawDouble(QStringLiteral("complexity"), map, 0.5);
    const double detail = getDrawDouble(QStringLiteral("detail"), map, 0.5);
    const double arc = getDrawDouble(QStringLiteral("arc"), map, 0);
    const double padding = getDrawDouble(QStringLiteral("padding"), map, 0.25);
    const double curve = getDrawDouble(QStringLiteral("curve"), map, 0.5);
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    const bool reseed = map.contains(QStringLiteral("random"));
    const unsigned seed = unsigned(map.value(QStringLiteral("random")).toInt());
    const double r = std::min(size.width(), size.height()) / 2.0;

    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    // All light is painted before the sector mask, which then darkens it; in the other order the
    // light would cover the sectors.
    drawGlowCenter(painter, centre, r, color, curve);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    QRadialGradient core(centre, r / 2);
    for (int i = 0; i <= 50; ++i)
        addStop(core, i / 50.0, withAlpha(color, 164 * (1 - easeValue(QEasingCurve::OutQuint, i / 50.0))));
    painter.setPen(Qt::NoPen);
    painter.setBrush(core);
    painter.drawEllipse(centre, r / 2, r / 2);

    // Sector borders, eight per group.
    const double groupsValue = std::trunc(complexity * 60 + 1);
    // A complexity of 0.5 gives 31 groups and so 248 borders. With no groups the stop list stays
    // empty and the mask draws nothing.
    const int groups = std::isfinite(groupsValue) ? std::clamp(truncatedInt(groupsValue), 0, kMaxShimmerGroups) : 0;
    if (reseed)
        seedRandom(seed);
    std::vector<double> borders;
    borders.reserve(size_t(groups) * 8);
    for (int g = 0; g < groups; ++g) {
        // A, B and C each lie between 22.5 and 67.5 degrees. C turns the whole group, while A and
        // B split its alternate quarter turns.
        const double A = (randomFraction() - 0.5) * 45 + 45;
        const double B = (randomFraction() - 0.5) * 45 + 45;
        const double C = (randomFraction() - 0.5) * 45 + 45;
        for (double angle : {C, A + C, 90 + C, 90 + B + C, 180 + C, 180 + A + C, 270 + C, 270 + B + C})
            borders.push_back(angle > 360 ? angle - 360 : angle);
    }
    // Sorted so that the neighbour before each border in the list is also its neighbour on the
    // circle.
    std::sort(borders.begin(), borders.end());

    QEasingCurve J(QEasingCurve::BezierSpline);
    J.addCubicBezierSegment(QPointF(0, 0), QPointF(0.4, 1), QPointF(1, 1));
    // Seeding again makes the sector alphas start from the same sequence whatever number of draws
    // the borders took.
    if (reseed)
        seedRandom(seed);
    const double dt = detail * 0.3;
    SpectraStops stops;
    const QColor black(0, 0, 0);
    for (size_t j = 0; j < borders.size(); ++j) {
        const double aj = borders[j];
        const double ap = borders[j == 0 ? borders.size() - 1 : j - 1];
        double gap = aj - ap;
        // The first border pairs with the last across 360 degrees: borders at 10 and 350 give
        // -340, corrected to 20.
        if (gap < 0)
            gap += 360;
        const double half = gap / 2;
        const double a = randomFraction() * dt;
        const double b = randomFraction() * dt;
        const double c = randomFraction() * dt;
        // a and b are the alphas at the sector's two borders and peak the one towards its middle,
        // as fractions of 255.
        const double peak = c + (a + b) / 2 + 0.07;
        // Walks from the lower border to the middle in steps of 2.5 degrees. The easing reaches
        // the peak at k = 9, 22.5 degrees in: a = 0.1 and peak = 0.3 go from alpha 25 to 76.
        for (int k = 0; k < 20; ++k) {
            const double P = ap + 2.5 * k;
            if (!(P < ap + half))
                break;
            const double alpha = std::min(255.0, std::trunc((J.valueForProgress(std::min(1.0, k / 9.0)) * (peak - a) + a) * 255));
            stops.add(P / 360 > 1 ? P / 360 - 1 : P / 360, withAlpha(black, alpha));
        }
        // The mirrored walk back from the upper border. It includes the exact middle, which the
        // first walk leaves out, so two borders at the same angle still give one stop.
        for (int l = 0; l < 20; ++l) {
            const double P = aj - 2.5 * l;
            if (!(P >= aj - half))
                break;
            const double alpha = std::min(255.0, std::trunc((J.valueForProgress(std::min(1.0, l / 9.0)) * (peak - b) + b) * 255));
            // Positions that cross three o'clock are wrapped by a full turn; otherwise add() would
            // drop them.
            stops.add(P / 360 < 0 ? P / 360 + 1 : P / 360, withAlpha(black, alpha));
        }
    }
    // Adjoining sectors both add a stop at their common border; finish() keeps the one added last,
    // so the border has a single alpha.
    spectraDrawSectorMask(painter, size, SpectraSectorMask(size, centre, r, stops.finish()));
    if (arc != 0)
        spectraArcWindow(painter, centre, r, arc, padding, false);
}

} // namespace LensflareEngine
