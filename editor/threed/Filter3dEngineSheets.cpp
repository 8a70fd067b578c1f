// The two-sided sheet of the plane effects and the steps that curl, wave, bend,
// dome and fold it.
#include "Filter3dEngine.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kSheetPi = 3.14159265358979323846;
const QSize kSheetGrid(100, 100);

// faces has to be 0 for both sides, 1 for the front alone or 2 for the back alone.
int sheetFaceCount(int faces)
{
    return faces == 0 ? 2 : 1;
}

bool usableSheetGrid(const QSize &grid, int faces)
{
    // The product is taken in 64 bits so that a huge grid cannot overflow int and pass. One face
    // of 256 by 256 just fits.
    return grid.width() >= 2 && grid.height() >= 2
        && qint64(grid.width()) * grid.height() * sheetFaceCount(faces) <= 65536;
}

float *sheetFloats(QByteArray &vertices)
{
    return reinterpret_cast<float *>(vertices.data());
}

int sheetVertexCount(const QByteArray &vertices)
{
    return vertices.size() / int(8 * sizeof(float));
}

// Rolls a position over the cylinder of radius r whose axis runs through p across
// the fold direction u; the part past the roll lies face down on top of it.
void rollSheetVertex(float *v, const QVector2D &u, const QVector2D &p, float r)
{
    const QVector2D xy(v[0], v[1]);
    const float d = QVector2D::dotProduct(xy - p, u);
    if (d <= 0)
        return;
    QVector2D moved;
    // Up to half the circumference the vertex rides the cylinder; beyond that it lies flat at
    // height 2r, and the cases meet at d = pi * r. With u = (1, 0), p = (0, 0) and r = 0.1, x =
    // 0.157 goes to x = 0.1, z = 0.1, while x = 0.5 goes to about x = -0.186, z = 0.2. A radius of
    // 0 never reaches the division.
    if (d - float(kSheetPi) * r <= 0) {
        moved = xy - d * u + float(r * std::sin(double(d) / r)) * u;
        // The height is set, not added to, so a later roll that reaches the vertex replaces an
        // earlier one's height.
        v[2] = float(r * (1 - std::cos(double(d) / r)));
    } else {
        moved = xy - (2 * d - float(kSheetPi) * r) * u;
        v[2] = 2 * r;
    }
    v[0] = moved.x();
    v[1] = moved.y();
}

// directions and points are paired by position and have to be equally long. A later roll starts
// from the x and y an earlier one left, so their order affects the result.
void rollSheet(QByteArray &vertices, const QVector<QVector2D> &directions, const QVector<QVector2D> &points, float r)
{
    float *v = sheetFloats(vertices);
    const int count = sheetVertexCount(vertices);
    for (int k = 0; k < count; ++k, v += 8)
        for (int roll = 0; roll < directions.size(); ++roll)
            rollSheetVertex(v, QVector2D(directions[roll].x(), -directions[roll].y()), points[roll], r);
}

} // namespace

QByteArray Filter3dEngine::createCurlingVertexData(float width, float height, const QSize &grid, int faces)
{
    if (!usableSheetGrid(grid, faces))
        return QByteArray();
    const int columns = grid.width(), rows = grid.height();
    QByteArray data(columns * rows * sheetFaceCount(faces) * 8 * int(sizeof(float)), Qt::Uninitialized);
    float *v = sheetFloats(data);
    const float columnStep = width / float(columns - 1), rowStep = height / float(rows - 1);
    const float uStep = float(1.0 / (columns - 1)), vStep = float(1.0 / (rows - 1));
    // The front face comes first, row by row, then the back face with the same positions and
    // texture floats but its own normal. The index builder and the column arithmetic of makeBend
    // and makeDome rely on this order.
    for (int face = 0; face < 2; ++face) {
        if ((face == 0 && faces == 2) || (face == 1 && faces == 1))
            continue;
        const float nz = face == 0 ? 1.0f : -1.0f;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                *v++ = columnStep * float(j) - width / 2;
                *v++ = rowStep * float(i) - height / 2;
                *v++ = 0;
                *v++ = float(j) * uStep;
                *v++ = float(i) * vStep;
                *v++ = 0;
                *v++ = 0;
                *v++ = nz;
            }
        }
    }
    return data;
}

QByteArray Filter3dEngine::createCurlingIndexData(const QSize &grid, int faces)
{
    if (!usableSheetGrid(grid, faces))
        return QByteArray();
    const int columns = grid.width(), rows = grid.height();
    const int perFace = (columns - 1) * (rows - 1) * 6;
    QByteArray data(perFace * sheetFaceCount(faces) * int(sizeof(quint16)), Qt::Uninitialized);
    auto *out = reinterpret_cast<quint16 *>(data.data());
    // The back face swaps corners to wind the other way. With 100 columns the first front cell is
    // 0, 1, 100, 100, 1, 101; the first back cell, shifted by 10,000, is 10000, 10100, 10001,
    // 10100, 10101, 10001.
    const auto cells = [&](bool front, int shift) {
        for (int i = 0; i < rows - 1; ++i) {
            for (int j = 0; j < columns - 1; ++j) {
                const auto k = quint16(shift + i * columns + j), l = quint16(k + 1);
                const auto m = quint16(k + columns), n = quint16(m + 1);
                const quint16 tri[6] = {k, l, m, m, l, n};
                const quint16 back[6] = {k, m, l, m, n, l};
                std::copy(front ? tri : back, (front ? tri : back) + 6, out);
                out += 6;
            }
        }
    };
    if (faces != 2)
        cells(true, 0);
    if (faces != 1)
        cells(false, faces == 0 ? columns * rows : 0);
    return data;
}

// Gives two rolls, the right one first. A missing key reads as 0. The level tilts a roll: 100
// gives its direction a y of 0.5, 0 gives 0 and -100 gives -0.5.
void Filter3dEngine::_getCurl2Param(
    const QVariantMap &map, float aspect, float &radius, QVector<QVector2D> &directions, QVector<QVector2D> &points)
{
    const int h = map.value(QStringLiteral("curlheight")).toInt();
    const int la = map.value(QStringLiteral("curlleftamount")).toInt();
    const int ll = map.value(QStringLiteral("curlleftlevel")).toInt();
    const int ra = map.value(QStringLiteral("curlrightamount")).toInt();
    const int rl = map.value(QStringLiteral("curlrightlevel")).toInt();
    float e = 0.5f * float(h);
    if (aspect < 1)
        e = e * (aspect * aspect * 1.3f);
    radius = e * 0.07f / 100 + 0.02f;
    float s = radius / 18;
    if (aspect < 1)
        s = s / aspect;
    const QEasingCurve ease(QEasingCurve::OutQuad);
    directions = {QVector2D(1, 0.5f - float(100 - rl) / 200), QVector2D(-1, 0.5f - float(100 - ll) / 200)};
    // The amount moves the axis inward through an easing curve, which turns 0.7 into 0.7 * (2 -
    // 0.7) = 0.91. With radius 0.0375, s is about 0.00208, so a right level and amount of 100 put
    // the axis at 0.7 - 91 * s, about 0.51.
    points = {QVector2D(0.7f - s * (float(100 - std::abs(rl)) * 0.5f + 100 * float(ease.valueForProgress(0.7 * ra / 100))), 0),
        QVector2D(s * (float((100 - std::abs(ll)) / 2) + 100 * float(ease.valueForProgress(0.7 * la / 100))) - 0.7f, 0)};
}

void Filter3dEngine::GeometryEngine::_getCurl1Param(
    const QVariantMap &map, float aspect, float &radius, QVector<QVector2D> &directions, QVector<QVector2D> &points)
{
    const float a = aspect <= 1 ? aspect : 1 / aspect;
    // The margin is the least that reach() gives for keys from 0 up, and it grows as the sheet
    // gets narrower. Aspect 2 gives a = 0.5 and margin 50, so keys of 0, 50 and 100 reach 0.5,
    // 0.75 and 1.
    const int n = int(a * 100);
    const int margin = n > 0 ? 100 - std::min(n, 100) : 100;
    const auto reach = [&](const char *key) {
        const float k = float(map.value(QLatin1String(key)).toInt());
        return std::clamp(((k / 100) * float(100 - margin) + float(margin)) / 100, 0.0f, 1.0f);
    };
    radius = float(map.value(QStringLiteral("curlheight")).toInt()) * 0.03f / 100 + 0.02f;
    // After the sign change in rollSheet these point to the upper left, upper right, lower right
    // and lower left; points has to keep the same order.
    directions = {QVector2D(-0.7f, -0.7f), QVector2D(0.7f, -0.7f), QVector2D(0.7f, 0.7f), QVector2D(-0.7f, 0.7f)};
    points = {QVector2D(0.5f * reach("curlpostl") - 1, 0), QVector2D(1 - 0.5f * reach("curlpostr"), 0),
        QVector2D(1 - 0.5f * reach("curlposbr"), 0), QVector2D(0.5f * reach("curlposbl") - 1, 0)};
}

// Wraps the sheet round a cone, then turns it about the y axis by pi * t. At t = 0 theta is a
// right angle, which leaves the sheet flat; at t = 1 it is flat again and turned half round. t has
// to be 0 or more, because the root of a negative s is NaN.
void Filter3dEngine::GeometryEngine::makeCurling(float t, QByteArray &vertices)
{
    t = std::min(t, 1.0f);
    double theta, apex;
    // The phases join without a jump: at t = 0.15 both formulas give theta 0.1396 and apex -1.5,
    // at t = 0.4 both give 0.1047 and -3.5. A constant changed in one phase needs its neighbour
    // changed too.
    if (t <= 0.15f) {
        const float s = float(t / 0.15);
        theta = 1.5707964 - 1.43117 * std::sin(std::pow(double(s), 0.05) * kSheetPi / 2);
        apex = 13.5 * std::sin(std::sqrt(double(s)) * kSheetPi / 2) - 15;
    } else if (t <= 0.4f) {
        const float s = float((t - 0.15) * 4);
        theta = 0.13962634 - 0.03490658 * s;
        apex = -1.5 - 2.0 * s;
    } else {
        const float s = float((t - 0.4) / 0.6);
        theta = 0.10471976 + 1.4660766 * std::sin(std::pow(double(s), 10) * kSheetPi / 2);
        apex = -3.5 - 11.5 * std::sin(double(s) * s * kSheetPi / 2);
    }
    const float a = float(apex);
    const double sinTheta = std::sin(float(theta)), cosTheta = std::cos(float(theta));
    const double rho = kSheetPi * t;
    const double cosRho = std::cos(rho), sinRho = std::sin(rho);
    float *v = sheetFloats(vertices);
    const int count = sheetVertexCount(vertices);
    for (int k = 0; k < count; ++k, v += 8) {
        const double x = v[0], y = v[1];
        // The distance from the apex, by which x is divided below. The apex never rises above y =
        // -1.5, so a sheet lying wholly above that keeps it positive.
        const double big = std::sqrt(x * x + (y - a) * (y - a));
        const double r = big * sinTheta;
        // Dividing by sinTheta makes the arc r * beta as long as the arc big * asin(x / big) on
        // the flat sheet, so the wrapping does not stretch it.
        const double beta = std::asin(x / big) / sinTheta;
        const double px = r * std::sin(beta);
        const double py = big + a - r * (1 - std::cos(beta)) * sinTheta;
        const double pz = r * (1 - std::cos(beta)) * cosTheta;
        v[0] = float(px * cosRho - pz * sinRho);
        v[1] = float(py);
        v[2] = float(px * sinRho + pz * cosRho);
    }
}

void Filter3dEngine::GeometryEngine::makeCurling1(const QVariantMap &map, QByteArray &vertices, float aspect)
{
    float radius = 0;
    QVector<QVector2D> directions, points;
    _getCurl1Param(map, aspect, radius, directions, points);
    rollSheet(vertices, directions, points, radius);
}

void Filter3dEngine::GeometryEngine::makeCurling2(const QVariantMap &map, QByteArray &vertices, float aspect)
{
    float radius = 0;
    QVector<QVector2D> directions, points;
    Filter3dEngine::_getCurl2Param(map, aspect, radius, directions, points);
    rollSheet(vertices, directions, points, radius);
}

void Filter3dEngine::GeometryEngine::makeWave(float width, float amplitude, float count, QByteArray &vertices)
{
    float *v = sheetFloats(vertices);
    const int n = sheetVertexCount(vertices);
    // One period holds half a sine wave: width 2 and count 2 give period 1, and x from -1 to 1
    // takes the sine from -pi to pi. For a count of 0 the quotient goes unused and z is set to 0.
    const double period = double(width) / count;
    for (int k = 0; k < n; ++k, v += 8)
        v[2] = count == 0 ? 0.0f : float(amplitude * std::sin(v[0] * kSheetPi / period));
}

void Filter3dEngine::GeometryEngine::makeBend(float width, float amount, const QSize &grid, QByteArray &vertices)
{
    if (amount == 0)
        return;
    const double theta = 2 * kSheetPi * amount;
    const double radius = width / theta;
    const int columns = grid.width();
    // The angle depends on the column alone.
    std::vector<float> across(static_cast<size_t>(columns)), depth(static_cast<size_t>(columns));
    for (int j = 0; j < columns; ++j) {
        const double alpha = j * theta / (columns - 1) - theta / 2;
        across[size_t(j)] = float(radius * std::sin(alpha));
        depth[size_t(j)] = float(radius * (1 - std::cos(alpha)));
    }
    float *v = sheetFloats(vertices);
    const int n = sheetVertexCount(vertices);
    for (int k = 0; k < n; ++k, v += 8) {
        v[0] = across[size_t(k % columns)];
        v[2] = depth[size_t(k % columns)];
    }
}

// Curves both directions by pi * amount. z is the negated mean of the two depths, so a positive
// amount takes the edges towards -z, opposite to makeBend. With sizes of 2 and amount 1 a corner
// ends at z = -0.637.
void Filter3dEngine::GeometryEngine::makeDome(
    float width, float height, float amount, const QSize &grid, QByteArray &vertices)
{
    if (amount == 0)
        return;
    const double theta = kSheetPi * amount;
    const double rx = width / theta, ry = height / theta;
    const int columns = grid.width(), rows = grid.height();
    // Each direction's angle depends on the column or the row alone.
    std::vector<float> xs(static_cast<size_t>(columns)), xDepth(static_cast<size_t>(columns)), ys(static_cast<size_t>(rows)),
        yDepth(static_cast<size_t>(rows));
    for (int j = 0; j < columns; ++j) {
        const double alpha = j * theta / (columns - 1) - theta / 2;
        xs[size_t(j)] = float(rx * std::sin(alpha));
        xDepth[size_t(j)] = float(rx * (1 - std::cos(alpha)));
    }
    for (int i = 0; i < rows; ++i) {
        const double beta = i * theta / (rows - 1) - theta / 2;
        ys[size_t(i)] = float(ry * std::sin(beta));
        yDepth[size_t(i)] = float(ry * (1 - std::cos(beta)));
    }
    float *v = sheetFloats(vertices);
    const int n = sheetVertexCount(vertices);
    for (int k = 0; k < n; ++k, v += 8) {
        // The row starts again at 0 on the back face: with a 100 by 100 grid, k = 10000 gives 100
        // % 100 = 0.
        const size_t i = size_t((k / columns) % rows), j = size_t(k % columns);
        v[0] = xs[j];
        v[1] = ys[i];
        v[2] = float(-(double(xDepth[j]) + double(yDepth[i])) / 2);
    }
}

void Filter3dEngine::GeometryEngine::makeFold(float width, float depth, int count, QByteArray &vertices)
{
    if (count < 1)
        return;
    const float panel = width / float(count);
    float *v = sheetFloats(vertices);
    const int n = sheetVertexCount(vertices);
    for (int k = 0; k < n; ++k, v += 8) {
        const float q = std::abs(v[0] + width / 2);
        const int index = int(q / panel);
        float rho = q - float(index) * panel;
        // Odd panels are measured backwards so that they join their neighbours. Width 2 and count
        // 4 give panels of 0.5: z is depth / 2 at the left edge, -depth / 2 at q = 0.5 and depth /
        // 2 again at q = 1.
        if (index % 2 == 1)
            rho = panel - rho;
        v[2] = (panel - rho) * depth / panel - depth / 2;
    }
}

void Filter3dEngine::GeometryEngine::makeFold1(float width, float angle, QByteArray &vertices)
{
    // The outer quarters swing about hinges at a quarter of the width either side of the centre;
    // the angle is in radians. Width 2 and angle pi / 2 bring the right edge from x = 1 to x =
    // 0.5, z = 0.5.
    const float line = width / 4;
    const float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
    float *v = sheetFloats(vertices);
    const int n = sheetVertexCount(vertices);
    for (int k = 0; k < n; ++k, v += 8) {
        if (v[0] < -line) {
            const float e = -line - v[0];
            v[0] = -line - e * c;
            v[2] = e * s;
        } else if (v[0] > line) {
            const float e = v[0] - line;
            v[0] = line + e * c;
            v[2] = e * s;
        }
    }
}

// shape runs before makeNormals so that the normals are made from the moved positions. It is
// called here and not kept, so the callers' lambdas can capture their parameters by reference.
void Filter3dEngine::GeometryEngine::_initSheet(
    float width, float height, int faces, bool flatNormals, const std::function<void(QByteArray &)> &shape)
{
    QByteArray vertices = createCurlingVertexData(width, height, kSheetGrid, faces);
    const QByteArray indices = createCurlingIndexData(kSheetGrid, faces);
    shape(vertices);
    if (!flatNormals)
        makeNormals(vertices, indices);
    _setMesh(vertices, indices);
}

void Filter3dEngine::GeometryEngine::initCurlingGeometry(float width, float height, float t)
{
    _initSheet(width, height, 0, true, [t](QByteArray &v) { makeCurling(t, v); });
}

void Filter3dEngine::GeometryEngine::initCurling1Geometry(
    float width, float height, float, const QVariantMap &map, int faces)
{
    _initSheet(width, height, faces, false, [&](QByteArray &v) { makeCurling1(map, v, width / height); });
}

void Filter3dEngine::GeometryEngine::initCurling2Geometry(
    float width, float height, float, const QVariantMap &map, float aspect, int faces)
{
    _initSheet(width, height, faces, false, [&](QByteArray &v) { makeCurling2(map, v, aspect); });
}

void Filter3dEngine::GeometryEngine::initWaveGeometry(float width, float height, float amplitude, float count)
{
    _initSheet(width, height, 0, false, [&](QByteArray &v) { makeWave(width, amplitude, count, v); });
}

void Filter3dEngine::GeometryEngine::initBendGeometry(float width, float height, float amount)
{
    // The grid passed on has to be the one _initSheet builds with, or makeBend would assign
    // vertices to the wrong columns.
    _initSheet(width, height, 0, false, [&](QByteArray &v) { makeBend(width, amount, kSheetGrid, v); });
}

void Filter3dEngine::GeometryEngine::initDomeGeometry(float width, float height, float amount)
{
    _initSheet(width, height, 0, false, [&](QByteArray &v) { makeDome(width, height, amount, kSheetGrid, v); });
}

void Filter3dEngine::GeometryEngine::initFoldGeometry(float width, float height, float depth, int count)
{
    _initSheet(width, height, 0, false, [&](QByteArray &v) { makeFold(width, depth, count, v); });
}

void Filter3dEngine::GeometryEngine::initFold1Geometry(float width, float height, float angle)
{
    _initSheet(width, height, 0, false, [&](QByteArray &v) { makeFold1(width, angle, v); });
}
