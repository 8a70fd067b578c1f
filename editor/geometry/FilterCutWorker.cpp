#include "FilterCutWorker.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "FilterParamSpec.h"
#include "FilterRotateWorker.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

const QString FilterCutWorker::kShapeRoot = QStringLiteral(":/res/filter/cut");

namespace {

// The shape is drawn for a photo whose shorter side is this long.
constexpr double kCutDesignSide = 720;
constexpr double kCutMinScale = 50;
constexpr double kCutMaxScale = 200;
// The shape picture's sides, in multiples of the photo's longer side.
constexpr double kCutMaxShapeFactor = 4;

// The edge profiles of a shape: for every shape column the last row of the first
// piece and the first row of the second, as positions along the cut axis; a column
// without a cut pixel keeps 0. Empty without a usable shape.
struct CutProfile
{
    std::vector<float> first;
    std::vector<float> second;
};

// Rows of the shape picture rendered at a time: the scan stops at each column's
// first cut pixel from the top and from the bottom, so only the rows up to those
// are drawn and the whole picture is never held.
constexpr int kCutStripRows = 64;

// Renders rows y0..y0+rows-1 of the shape picture d x n.
QImage cutStrip(QSvgRenderer &renderer, int d, int n, int y0, int rows)
{
    QImage strip(d, rows, QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull())
        return strip;
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setClipRect(strip.rect());
    painter.translate(0, -y0);
    renderer.render(&painter, QRectF(0, 0, d, n));
    painter.end();
    return strip;
}

// The shape's profiles at its size for this photo; empty for a path outside the
// bundle's cut folder, an unreadable file or a size that rounds to 0.
CutProfile cutProfile(const QString &path, const QSize &photo, bool rows, double scale, double a, double b,
                      double baseline)
{
    CutProfile profile;
    const QString file = CoResource::contentFile(path, FilterCutWorker::kShapeRoot);
    if (file.isEmpty())
        return profile;
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return profile;
    const QRectF box = renderer.viewBoxF();
    const double vw = box.width();
    const double vh = box.height();
    if (!(vw > 0) || !(vh > 0) || !std::isfinite(vw) || !std::isfinite(vh))
        return profile;
    const double s = std::min(photo.width(), photo.height()) / kCutDesignSide;
    const double edge = rows ? photo.width() : photo.height();
    double k = FilterCutWorker::isStretchedShape(path) ? edge / vw : scale / 100.0 * s;
    // Bounded before anything is drawn: neither side beyond four longer sides.
    const double most = kCutMaxShapeFactor * std::max(photo.width(), photo.height());
    k = std::min({k, most / vw, most / vh});
    if (!(k > 0) || !std::isfinite(k))
        return profile;
    const int d = qRound(k * vw);
    const int n = qRound(k * vh);
    if (d <= 0 || n <= 0)
        return profile;

    const double g = n / vh * baseline;
    profile.first.assign(size_t(d), 0.0f);
    profile.second.assign(size_t(d), 0.0f);
    // Scans strips from one end; found[i] once column i met its first cut pixel.
    auto scan = [&](bool fromTop, std::vector<float> &values, double base) {
        std::vector<char> found(size_t(d), 0);
        int left = d;
        for (int done = 0; done < n && left > 0; done += kCutStripRows) {
            const int count = std::min(kCutStripRows, n - done);
            const int y0 = fromTop ? done : n - done - count;
            const QImage strip = cutStrip(renderer, d, n, y0, count);
            if (strip.isNull())
                return false;
            for (int r = 0; r < count && left > 0; ++r) {
                const int row = fromTop ? y0 + r : y0 + count - 1 - r;
                const QRgb *line = reinterpret_cast<const QRgb *>(strip.constScanLine(row - y0));
                for (int i = 0; i < d; ++i) {
                    if (found[size_t(i)] || qRed(line[i]) != 0)
                        continue;
                    found[size_t(i)] = 1;
                    --left;
                    values[size_t(i)] = float(double(row) - n * 0.5 + base);
                }
            }
        }
        return true;
    };
    if (!scan(true, profile.first, a + g - 1) || !scan(false, profile.second, b - g + 1))
        return CutProfile();
    return profile;
}

// Where each piece ends along the cut axis at every edge position: the first piece
// covers [0, firstEnd), the second [secondStart, L). Straight edges without a shape.
struct CutEdges
{
    std::vector<int> firstEnd;
    std::vector<int> secondStart;
};

CutEdges cutEdges(const CutProfile &profile, int edgeLength, int L, double a, double b)
{
    CutEdges edges;
    if (profile.first.empty()) {
        edges.firstEnd.assign(size_t(edgeLength), int(std::clamp(std::ceil(a), 0.0, double(L))));
        edges.secondStart.assign(size_t(edgeLength), int(std::clamp(std::ceil(b), 0.0, double(L))));
        return edges;
    }
    const size_t d = profile.first.size();
    // The shaped edges act only this close to the band's lines.
    const int firstLimit = std::min(int(std::trunc(a + FilterCutWorker::kEdgeReach)), L);
    const int secondLimit = std::max(int(std::trunc(b - FilterCutWorker::kEdgeReach)), 0);
    edges.firstEnd.resize(size_t(edgeLength));
    edges.secondStart.resize(size_t(edgeLength));
    for (int p = 0; p < edgeLength; ++p) {
        const double e1 = profile.first[size_t(p) % d];
        const double e2 = profile.second[size_t(p) % d];
        // Whole positions q <= e1 below firstLimit; q >= e2 from secondLimit on.
        const double end = std::clamp(std::floor(e1) + 1, 0.0, double(std::max(firstLimit, 0)));
        const double start = std::clamp(std::ceil(e2), double(secondLimit), double(L));
        edges.firstEnd[size_t(p)] = int(end);
        edges.secondStart[size_t(p)] = int(start);
    }
    return edges;
}

// Copies count pixels of one line: from src at step srcStep to dst at dstStep
// (steps in pixels; 1 along a row).
inline void cutCopyLine(const QRgb *src, qsizetype srcStep, QRgb *dst, qsizetype dstStep, int count)
{
    if (srcStep == 1 && dstStep == 1) {
        std::memcpy(dst, src, size_t(count) * sizeof(QRgb));
        return;
    }
    for (int i = 0; i < count; ++i)
        dst[i * dstStep] = src[i * srcStep];
}

double cutNumber(const QVariant &value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

bool FilterCutWorker::isStretchedShape(const QString &path)
{
    return QFileInfo(path).fileName().contains(QLatin1String("-s"));
}

FilterCutWorker::Band FilterCutWorker::getParameters(const QImage &image, const QVariantMap &parameters)
{
    Band band;
    const QRectF org = parameters.value(QStringLiteral("orgRect")).toRectF();
    const QVariantMap map = parameters.value(QStringLiteral("parameters")).toMap();
    const QPointF center = map.value(QStringLiteral("center")).toPointF();
    const bool rows = parameters.value(QStringLiteral("type"), 1).toInt() == 1;
    const double near = map.value(rows ? QStringLiteral("bottomPoint") : QStringLiteral("rightPoint")).toDouble();
    const double far = map.value(rows ? QStringLiteral("topPoint") : QStringLiteral("leftPoint")).toDouble();
    const double c = rows ? center.y() : center.x();
    const double span = rows ? org.height() : org.width();
    if (image.isNull() || !(span > 0) || !std::isfinite(span) || !std::isfinite(c) || !std::isfinite(near)
        || !std::isfinite(far))
        return band;
    const double L = rows ? image.height() : image.width();
    const double f = L / span;
    band.a = std::clamp((c - near) * f, 0.0, L);
    band.b = std::max(std::min((c - far) * f, L), band.a);
    band.valid = true;
    return band;
}

namespace {

CoBrush cutFill(const QVariantMap &parameters)
{
    CoBrush fill(Qt::transparent, QString(), 0);
    const QVariant saved = parameters.value(QStringLiteral("backgroundBrush"));
    if (saved.isValid())
        fill.restore(saved.toString());
    fill.setOpacity(std::clamp(fill.opacity(), 0, 255));
    return fill;
}

// A channel of the fill at its opacity. The painter's own opacity rounds 128 of 255
// down to 127; this is exact.
inline int cutAtOpacity(int value, int opacity)
{
    return (value * opacity + 127) / 255;
}

// The premultiplied pixel of a fill of one colour (or none); false for patterns
// and textures.
bool cutPlainFill(const CoBrush &fill, const QSize &size, QRgb *pixel)
{
    const int opacity = fill.opacity();
    if (opacity == 0) {
        *pixel = 0;
        return true;
    }
    CoBrush copy = fill;
    const QBrush brush = copy.qBrush(QSizeF(size), QSizeF(-1, -1));
    if (brush.style() != Qt::SolidPattern)
        return false;
    const QColor c = brush.color();
    const int a = cutAtOpacity(c.alpha(), opacity);
    *pixel = qRgba(cutAtOpacity(c.red() * c.alpha() / 255, opacity), cutAtOpacity(c.green() * c.alpha() / 255, opacity),
                   cutAtOpacity(c.blue() * c.alpha() / 255, opacity), a);
    return true;
}

} // namespace

void FilterCutWorker::fillImage(QImage &image, const QVariantMap &parameters)
{
    CoBrush fill = cutFill(parameters);
    QRgb pixel = 0;
    if (image.format() == QImage::Format_ARGB32_Premultiplied && cutPlainFill(fill, image.size(), &pixel)) {
        image.fill(pixel);
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied || fill.opacity() == 255) {
        FilterRotateWorker::fillImage(image, parameters);
        return;
    }
    // A pattern or texture painted whole, then its opacity applied exactly.
    const int opacity = fill.opacity();
    QVariantMap whole = parameters;
    fill.setOpacity(255);
    whole.insert(QStringLiteral("backgroundBrush"), fill.save());
    FilterRotateWorker::fillImage(image, whole);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(cutAtOpacity(qRed(p), opacity), cutAtOpacity(qGreen(p), opacity),
                            cutAtOpacity(qBlue(p), opacity), cutAtOpacity(qAlpha(p), opacity));
        }
    }
}

QImage FilterCutWorker::processImage(const QImage &input, const QVariantMap &parameters, int, int)
{
    const Band band = getParameters(input, parameters);
    if (!band.valid)
        return input;
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                              ? input
                              : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool rows = parameters.value(QStringLiteral("type"), 1).toInt() == 1;
    const int W = source.width();
    const int H = source.height();
    const int L = rows ? H : W;
    const int N = rows ? W : H;
    const double a = band.a;
    const double b = band.b;

    const QString path = parameters.value(QStringLiteral("path")).toString();
    // With a shape path the gap is a percentage of half the shorter side (the
    // design's 360 pixels scaled to the photo), else pixels.
    double gap = cutNumber(parameters.value(QStringLiteral("distance")));
    if (path.isEmpty())
        gap = std::clamp(gap, 0.0, double(L));
    else
        gap = std::clamp(gap, 0.0, 100.0) * std::min(W, H) / 200.0;
    const double baseline = cutNumber(parameters.value(QStringLiteral("baseline"), 100));
    const CutProfile profile =
        path.isEmpty() ? CutProfile()
                       : cutProfile(path, source.size(), rows,
                                    cutNumber(parameters.value(QStringLiteral("scale"), 100)), a, b, baseline);

    const int across = std::max(1, int(std::trunc(L - (b - a) + gap)));
    const QSize size = rows ? QSize(W, across) : QSize(across, H);
    if (qint64(size.width()) * size.height() > FilterScaleWorker::kMaxPixels)
        return QImage();
    // Zeroed memory: a transparent fill costs nothing, and a fill of one colour goes
    // only where neither piece lands.
    QImage result = ImageUtil::newTransparentImage(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    QRgb plain = 0;
    const bool isPlain = cutPlainFill(cutFill(parameters), size, &plain);
    if (!isPlain)
        fillImage(result, parameters);

    const CutEdges edges = cutEdges(profile, N, L, a, b);
    // Steps along the cut axis and along the edge, in pixels.
    const qsizetype srcLine = source.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype dstLine = result.bytesPerLine() / qsizetype(sizeof(QRgb));
    const QRgb *src = reinterpret_cast<const QRgb *>(source.constBits());
    QRgb *dst = reinterpret_cast<QRgb *>(result.bits());
    const qsizetype srcAxis = rows ? srcLine : 1;
    const qsizetype dstAxis = rows ? dstLine : 1;
    const qsizetype srcEdge = rows ? 1 : srcLine;
    const qsizetype dstEdge = rows ? 1 : dstLine;
    // The second piece lands at trunc(q + shift): q + floor(shift) where that is not
    // negative; a position in (-1, 0) truncates to 0 as well.
    const double shift = gap - (b - a);
    const int offset = int(std::floor(shift));

    auto copyRun = [&](int p, int from, int to, int by) {
        // Pixels from..to-1 of edge position p, moved by `by` along the axis.
        from = std::max({from, 0, -by});
        to = std::min({to, L, across - by});
        if (to > from)
            cutCopyLine(src + p * srcEdge + from * srcAxis, srcAxis, dst + p * dstEdge + (from + by) * dstAxis,
                        dstAxis, to - from);
    };
    auto copySecond = [&](int p, int from) {
        if (from >= L)
            return;
        const double first = from + shift;
        if (first < 0 && first > -1) {
            // Lands on 0; the next pixel overwrites it unless it is the last one.
            if (from + 1 >= L) {
                dst[p * dstEdge] = src[p * srcEdge + from * srcAxis];
                return;
            }
            ++from;
        }
        copyRun(p, from, L, offset);
    };

    const int firstMin = *std::min_element(edges.firstEnd.begin(), edges.firstEnd.end());
    const int firstMax = *std::max_element(edges.firstEnd.begin(), edges.firstEnd.end());
    const int secondMin = *std::min_element(edges.secondStart.begin(), edges.secondStart.end());
    const int secondMax = *std::max_element(edges.secondStart.begin(), edges.secondStart.end());
    if (isPlain && plain != 0) {
        // Below firstMin the first piece covers every edge position; from where
        // secondMax lands the second does, to the end.
        const int from = std::min(firstMin, across);
        int to = across;
        if (secondMax < L && L + shift >= 1)
            to = std::clamp(secondMax + offset, 0, across);
        to = std::max(to, from);
        if (rows) {
            for (int q = from; q < to; ++q)
                std::fill_n(dst + qsizetype(q) * dstLine, W, plain);
        } else {
            for (int y = 0; y < H; ++y)
                std::fill_n(dst + qsizetype(y) * dstLine + from, to - from, plain);
        }
    }

    if (rows) {
        // Whole rows where every column agrees, one pass per row: the copies run
        // along the rows in memory.
        for (int q = 0; q < std::min({firstMax, L, across}); ++q) {
            const QRgb *s = src + q * srcLine;
            QRgb *t = dst + q * dstLine;
            if (q < firstMin) {
                std::memcpy(t, s, size_t(W) * sizeof(QRgb));
                continue;
            }
            for (int x = 0; x < W; ++x)
                if (q < edges.firstEnd[size_t(x)])
                    t[x] = s[x];
        }
        for (int q = secondMin; q < L; ++q) {
            const double at = q + shift;
            if (at <= -1)
                continue;
            // A row landing on 0 from (-1, 0) is overwritten by the next one.
            if (at < 0 && q + 1 < L)
                continue;
            const int o = at < 0 ? 0 : q + offset;
            if (o >= across)
                break;
            const QRgb *s = src + q * srcLine;
            QRgb *t = dst + qsizetype(o) * dstLine;
            if (q >= secondMax) {
                std::memcpy(t, s, size_t(W) * sizeof(QRgb));
                continue;
            }
            for (int x = 0; x < W; ++x)
                if (q >= edges.secondStart[size_t(x)])
                    t[x] = s[x];
        }
    } else {
        for (int y = 0; y < H; ++y) {
            copyRun(y, 0, edges.firstEnd[size_t(y)], 0);
            copySecond(y, edges.secondStart[size_t(y)]);
        }
    }
    return result;
}

FilterParamSpec FilterCutWorker::parameterSpec() const
{
    // "distance" depends on the path (percent or pixels) and is bounded where it
    // is read; the band map is checked by getParameters.
    return FilterParamSpec()
        .addText(QStringLiteral("path"), QString())
        .addInt(QStringLiteral("baseline"), 100, -1000, 1000)
        .addReal(QStringLiteral("scale"), 100, kCutMinScale, kCutMaxScale)
        .addText(QStringLiteral("backgroundBrush"), QString())
        .addValue(QStringLiteral("orgRect"), QMetaType::QRect, QRect())
        .addValue(QStringLiteral("parameters"), QMetaType::QVariantMap, QVariantMap());
}

LV_FILTER_WORKER(FilterCutWorker);
