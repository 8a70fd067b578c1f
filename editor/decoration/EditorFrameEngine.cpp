// The frame engine: the template cache and the four layouts.
#include "EditorFrameEngine.h"

#include "EditorImageItem.h"
#include "FS.h"
#include "ImageUtil.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <climits>
#include <cmath>

namespace {

const QString kFrameRectKey = QStringLiteral("frameRect");
const QString kCropRectKey = QStringLiteral("cropRect");
const QString kZOrderKey = QStringLiteral("zOrder");
const QString kBackgroundKey = QStringLiteral("backgroundFile");
// Stands in for the reference size of a nine-part template that gives no positive one.
constexpr int kDefaultReferenceSize = 720;

// Values beyond this are no pixel length any layout can use.
constexpr double kFrameIntLimit = 1 << 30;

// Halves rounded up (-2.5 gives -2); false when the value is not finite or too large.
bool frameRound(double x, int &out)
{
    const double r = std::floor(x + 0.5);
    // The check comes before the cast, because converting a NaN or an out-of-range double to int
    // is undefined.
    if (!std::isfinite(r) || std::abs(r) > kFrameIntLimit)
        return false;
    out = int(r);
    return true;
}

// Cuts toward zero under the same limits, so 100.9 gives 100. The edge layout sizes its output
// with it, which keeps the image from being larger than the target.
bool frameTrunc(double x, int &out)
{
    const double r = std::trunc(x);
    if (!std::isfinite(r) || std::abs(r) > kFrameIntLimit)
        return false;
    out = int(r);
    return true;
}

// A piece length scaled in single precision, truncated.
int framePiece(float scale, int length)
{
    const float v = std::trunc(scale * float(length));
    // An unusable length becomes 0, and the drawing code skips pieces without width or height. In
    // the normal case 25 at scale 0.5 is 12.5 and gives 12.
    if (!std::isfinite(v) || std::abs(v) > float(kFrameIntLimit))
        return 0;
    return int(v);
}

struct FramePieces {
    QSize upLeft, upMid, upRight, ctLeft, ctRight, btLeft, btMid, btRight;
};

FramePieces framePieces(const EditorFrameTemplate &t, double scale)
{
    const float s = float(scale);
    auto sc = [s](QSize p) { return QSize(framePiece(s, p.width()), framePiece(s, p.height())); };
    return {sc(t.cornerUpLeft),  sc(t.cornerUpMid),  sc(t.cornerUpRight), sc(t.cornerCtLeft),
            sc(t.cornerCtRight), sc(t.cornerBtLeft), sc(t.cornerBtMid),   sc(t.cornerBtRight)};
}

// The four edge pieces in a drawing of w x h: between the corners, as thick as the
// edge pieces say.
struct FrameEdges {
    QRect top, bottom, left, right;
};

// Works on the already scaled pieces. With w = 400 and upper corners 50 and 60 wide, the top edge
// starts at 50 and is 290 wide. Corners that together exceed the side give a negative length,
// which the callers test for before drawing.
FrameEdges frameEdges(const FramePieces &p, int w, int h)
{
    return {QRect(p.upLeft.width(), 0, w - p.upRight.width() - p.upLeft.width(), p.upMid.height()),
            QRect(p.btLeft.width(), h - p.btMid.height(), w - p.btRight.width() - p.btLeft.width(), p.btMid.height()),
            QRect(0, p.upLeft.height(), p.ctLeft.width(), h - p.btLeft.height() - p.upLeft.height()),
            QRect(w - p.ctRight.width(), p.upRight.height(), p.ctRight.width(),
                  h - p.btRight.height() - p.upRight.height())};
}

bool frameFits(int w, int h)
{
    // The product is taken in 64 bits, since two int sides can overflow an int before the cap is
    // compared.
    return w > 0 && h > 0 && qint64(w) * h <= EditorImageItem::kMaxRenderPixels;
}

// A transparent premultiplied image, null above the pixel cap or without memory.
QImage frameCanvas(int w, int h)
{
    if (!frameFits(w, h))
        return QImage();
    return ImageUtil::newTransparentImage(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
}

// Puts neutral values under all four keys, so a layout that stops early leaves no geometry from a
// previous call in the map.
void frameZero(QVariantMap &data)
{
    data.insert(kFrameRectKey, QRectF(0, 0, 0, 0));
    data.insert(kCropRectKey, QRectF(0, 0, 0, 0));
    data.insert(kZOrderKey, 0);
    data.insert(kBackgroundKey, QString());
}

} // namespace

// The cache is keyed by the template name as the caller gave it, and is read and changed only
// while mutex is held.
struct EditorFrameEngine::Private {
    mutable QMutex mutex;
    mutable QHash<QString, EditorFrameTemplate> cache;
};

EditorFrameEngine::EditorFrameEngine()
    : d(new Private)
{
}

EditorFrameEngine::~EditorFrameEngine() = default;

EditorFrameEngine *EditorFrameEngine::instance()
{
    // Initialised once even when two threads ask at the same time.
    static EditorFrameEngine *const engine = new EditorFrameEngine;
    return engine;
}

EditorFrameTemplate EditorFrameEngine::cachedTemplate(const QString &file) const
{
    if (file.isEmpty())
        return EditorFrameTemplate();
    // Parsing happens under this lock too, so two threads asking for the same new template do not
    // both parse it. The mutex is not recursive: parseTemplate() must not come back to this
    // method.
    QMutexLocker lock(&d->mutex);
    auto it = d->cache.constFind(file);
    if (it != d->cache.constEnd() && it->valid) {
        // An entry counts only while the file still has the modification time noted in it; a file
        // without a valid time compares as 0. Invalid entries never match and are parsed again on
        // the next request.
        const QDateTime modified = QFileInfo(it->path).lastModified();
        if ((modified.isValid() ? modified.toMSecsSinceEpoch() : 0) == it->modifiedTime)
            return *it;
    }
    const EditorFrameTemplate t = parseTemplate(file);
    // Names outside the frames folder are never parsed, and are not kept either, so
    // that stored maps cannot grow the cache.
    if (!t.path.isEmpty())
        d->cache.insert(file, t);
    return t;
}

bool EditorFrameEngine::isBackgroundEnabled(const QString &file) const
{
    const EditorFrameTemplate t = cachedTemplate(file);
    return t.valid && !t.backgroundFile.isEmpty();
}

// With render false the result is a null image, but data still receives the geometry. A null image
// therefore does not by itself mean that the template is unknown.
QImage EditorFrameEngine::image(const QString &file, const QRectF &imageRect, bool render, QVariantMap &data)
{
    const EditorFrameTemplate t = cachedTemplate(file);
    if (!t.valid) {
        unknownFrame(data);
        return QImage();
    }
    return renderTemplate(t, imageRect, render, data);
}

QVector<EditorFrameEngine::EdgeCopy> EditorFrameEngine::edgeCopies(int resize, double start, double p, double e)
{
    QVector<EdgeCopy> copies;
    // Written as !(p > 0) so that a NaN length is refused along with zero and negative ones.
    if (!(p > 0) || !std::isfinite(e) || !std::isfinite(start))
        return copies;
    const double span = p + e;
    const double end = start + span;
    switch (resize) {
    case EditorFrameTemplate::StretchEdge:
        copies.append({start, span, p});
        break;
    case EditorFrameTemplate::StretchedTiles: {
        // e / p + 1 is the span measured in pieces. With p = 100 and e = 150 the span is 250, so
        // two whole pieces fit and each is stretched to 125. A negative e gives n = 0 and no
        // copies.
        const double n = std::trunc(e / p + 1);
        if (n < 1 || n > kFrameIntLimit)
            break;
        const double length = span / n;
        for (int k = 0; k < int(n); ++k)
            copies.append({start + k * length, length, p});
        break;
    }
    case EditorFrameTemplate::JustifiedTiles: {
        const double n = std::trunc(e / p + 1);
        if (n < 1 || n > kFrameIntLimit)
            break;
        // The pieces keep their length and the rest is shared among the gaps, including one before
        // the first and one after the last. With p = 100 and e = 150, two pieces leave 50 for
        // three gaps of about 16.7, so they start near 16.7 and 133.3 past start.
        const double gap = (span - n * p) / (n + 1);
        for (int k = 0; k < int(n); ++k)
            copies.append({start + gap + k * (p + gap), p, p});
        break;
    }
    default: {
        // Plain tiling rounds the count up and cuts the last copy at the end of the span. With p =
        // 100 and e = 150 there are three copies, at 0, 100 and 200 past start, the last one 50
        // long. The first copy is never cut.
        const double n = std::trunc(std::ceil(e / p + 1));
        if (n < 1 || n > kFrameIntLimit)
            break;
        for (int k = 0; k < int(n); ++k) {
            const double position = start + k * p;
            double length = p;
            if (k > 0) {
                if (position >= end)
                    break;
                if (position + p > end)
                    length = end - position;
            }
            copies.append({position, length, length});
        }
        break;
    }
    }
    return copies;
}

// Renders the whole drawing at the given size, without regard to its aspect ratio. A PNG that
// cannot be read gives a null image, while an SVG that cannot be read gives a transparent one.
QImage EditorFrameEngine::renderPieceImage(const EditorFrameTemplate &t, const QSize &size) const
{
    if (!frameFits(size.width(), size.height()))
        return QImage();
    if (t.format == EditorFrameTemplate::Png) {
        QImage drawing;
        if (!_readPngDrawing(t.pieceFile, &drawing).isValid())
            return QImage();
        // Converting to premultiplied before scaling keeps the colour of fully transparent pixels
        // from bleeding into the smoothed edges.
        return drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    bool ok = false;
    const QByteArray bytes = FS::readRegularFile(t.pieceFile, EditorImageItem::kMaxShapeFileBytes, &ok);
    QImage image = frameCanvas(size.width(), size.height());
    if (image.isNull() || !ok)
        return image;
    QSvgRenderer svg;
    if (!svg.load(bytes))
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(image.rect()));
    if (!t.maskFile.isEmpty()) {
        const QByteArray maskBytes = FS::readRegularFile(t.maskFile, EditorImageItem::kMaxShapeFileBytes, &ok);
        QSvgRenderer mask;
        if (ok && mask.load(maskBytes) && mask.isValid()) {
            // DestinationOut erases the drawing where the mask is opaque and leaves it where the
            // mask is transparent, so the mask has to be painted second.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            mask.render(&painter, QRectF(image.rect()));
        }
    }
    return image;
}

QImage EditorFrameEngine::renderTemplate(const EditorFrameTemplate &t, const QRectF &target, bool render,
                                         QVariantMap &data) const
{
    // The map is reset before any check, and each layout stores its rectangles before it looks at
    // render. A caller can thus ask for placement alone at little cost.
    frameZero(data);
    const double tx = target.x(), ty = target.y(), tw = target.width(), th = target.height();
    if (!t.valid || !(tw > 0) || !(th > 0) || !std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(tw)
        || !std::isfinite(th))
        return QImage();
    data.insert(kZOrderKey, t.zOrder);
    data.insert(kBackgroundKey, t.backgroundFile);

    const double ix = t.imageRect.x(), iy = t.imageRect.y(), iw = t.imageRect.width(), ih = t.imageRect.height();
    const double nx = t.innerRect.x(), ny = t.innerRect.y(), nw = t.innerRect.width(), nh = t.innerRect.height();

    if (t.type == EditorFrameTemplate::Stretch) {
        // Each axis is scaled on its own so that the inner rectangle lands exactly on the target.
        // With an image of 100 x 100, an inner rectangle of 80 x 80 at (10, 10) and a target of
        // 160 x 80 at the origin, the scales are 2 and 1 and the frame is 200 x 100 at (-20, -10).
        const double sx = tw / nw, sy = th / nh;
        const double fw = iw * sx, fh = ih * sy;
        data.insert(kFrameRectKey, QRectF(tx - nx * sx + ix * sx, ty - ny * sy + iy * sy, fw, fh));
        int w = 0, h = 0;
        if (!render || !frameRound(fw, w) || !frameRound(fh, h))
            return QImage();
        return renderPieceImage(t, QSize(w, h));
    }

    if (t.type == EditorFrameTemplate::Crop) {
        int rw = 0, rh = 0;
        if (!frameRound(tw, rw) || !frameRound(th, rh) || rw <= 0 || rh <= 0)
            return QImage();
        // Finds the largest size with the inner rectangle's proportions that fits into the target:
        // full height first, full width if that is too wide. An inner 100 x 100 in a target of 300
        // x 200 gives 200 x 200. The 64-bit products avoid overflow.
        const qint64 fitW = qint64(t.innerRect.width()) * rh / t.innerRect.height();
        const QSize fit =
            fitW <= rw ? QSize(int(fitW), rh) : QSize(rw, int(qint64(t.innerRect.height()) * rw / t.innerRect.width()));
        const double sx = double(fit.width()) / nw, sy = double(fit.height()) / nh;
        int ix2 = 0, iy2 = 0, iw2 = 0, ih2 = 0, nx2 = 0, ny2 = 0, nw2 = 0, nh2 = 0;
        if (!frameRound(ix * sx, ix2) || !frameRound(iy * sy, iy2) || !frameRound(iw * sx, iw2)
            || !frameRound(ih * sy, ih2) || !frameRound(nx * sx, nx2) || !frameRound(ny * sy, ny2)
            || !frameRound(nw * sx, nw2) || !frameRound(nh * sy, nh2))
            return QImage();
        // The offset puts the centre of the rounded inner rectangle on the target's centre. In
        // that example, with the inner rectangle at (10, 10), ox is 150 - (20 + 100) = 30 and the
        // crop rectangle starts at x = 50.
        const double ox = (tx + tw / 2) - (nx2 + nw2 / 2.0);
        const double oy = (ty + th / 2) - (ny2 + nh2 / 2.0);
        data.insert(kFrameRectKey, QRectF(ox + ix2, oy + iy2, iw2, ih2));
        data.insert(kCropRectKey, QRectF(ox + nx2, oy + ny2, nw2, nh2));
        if (!render)
            return QImage();
        return renderPieceImage(t, QSize(iw2, ih2));
    }

    if (t.type == EditorFrameTemplate::Edge) {
        // A top or bottom piece makes this a horizontal template, scaled by width; otherwise the
        // height decides and the left and right pieces are drawn. The frame rectangle is the
        // target itself, so the strips lie over the photo.
        const bool horizontal = (t.cornerUpMid.width() >= 1 && t.cornerUpMid.height() >= 1)
                                || (t.cornerBtMid.width() >= 1 && t.cornerBtMid.height() >= 1);
        const double s = horizontal ? tw / nw : th / nh;
        data.insert(kFrameRectKey, QRectF(tx, ty, tw, th));
        int w2 = 0, h2 = 0, nw2 = 0, nh2 = 0, outW = 0, outH = 0;
        if (!render || !frameRound(iw * s, w2) || !frameRound(ih * s, h2) || !frameRound(nw * s, nw2)
            || !frameRound(nh * s, nh2) || !frameTrunc(tw, outW) || !frameTrunc(th, outH))
            return QImage();
        const FramePieces p = framePieces(t, s);
        return _drawPieces(t, QSize(outW, outH), QSize(w2, h2), [&](QPainter &painter, const QImage &piece) {
            auto strip = [&](const QRect &source, const QPointF &at) {
                if (source.width() > 0 && source.height() > 0)
                    painter.drawImage(QRectF(at, QSizeF(source.size())), piece, QRectF(source));
            };
            const FrameEdges e = frameEdges(p, w2, h2);
            if (horizontal) {
                strip(e.top, QPointF(e.top.topLeft()));
                // The lower strip moves down by the difference between the target's height and the
                // scaled inner height, and the right strip below moves likewise by the widths. The
                // upper and left strips stay where the drawing has them.
                strip(e.bottom, QPointF(e.bottom.x(), th - nh2 + e.bottom.y()));
            } else {
                strip(e.left, QPointF(e.left.topLeft()));
                strip(e.right, QPointF(tw - nw2 + e.right.x(), e.right.y()));
            }
        });
    }

    // Nine parts: the corners keep their scaled size, the edges fill between them.
    const int reference = t.referenceSize > 0 ? t.referenceSize : kDefaultReferenceSize;
    // The shorter side sets the scale, so the frame is equally thick in portrait and landscape. A
    // target of 1440 x 1080 with reference 720 gives 1.5.
    const double s = std::min(tw, th) / reference;
    int w2 = 0, h2 = 0, ix2 = 0, iy2 = 0, nx2 = 0, ny2 = 0, nw2 = 0, nh2 = 0;
    if (!frameRound(iw * s, w2) || !frameRound(ih * s, h2) || !frameRound(ix * s, ix2) || !frameRound(iy * s, iy2)
        || !frameRound(nx * s, nx2) || !frameRound(ny * s, ny2) || !frameRound(nw * s, nw2) || !frameRound(nh * s, nh2))
        return QImage();
    // What the target has beyond the scaled inner rectangle; the edges take up this difference and
    // the corners are only shifted by it. An inner width of 900 in a target of 1440 gives dx =
    // 540. Both values are negative when the target is the smaller one.
    const double dx = tw - nw2, dy = th - nh2;
    data.insert(kFrameRectKey, QRectF(tx - nx2 + ix2, ty - ny2 + iy2, w2 + dx, h2 + dy));
    int outW = 0, outH = 0;
    if (!render || !frameRound(w2 + dx, outW) || !frameRound(h2 + dy, outH))
        return QImage();
    const FramePieces p = framePieces(t, s);
    return _drawPieces(t, QSize(outW, outH), QSize(w2, h2), [&](QPainter &painter, const QImage &piece) {
        auto corner = [&](const QRect &source, double ox, double oy) {
            if (source.width() > 0 && source.height() > 0)
                painter.drawImage(QRectF(source.x() + ox, source.y() + oy, source.width(), source.height()), piece,
                                  QRectF(source));
        };
        corner(QRect(0, 0, p.upLeft.width(), p.upLeft.height()), 0, 0);
        corner(QRect(w2 - p.upRight.width(), 0, p.upRight.width(), p.upRight.height()), dx, 0);
        corner(QRect(0, h2 - p.btLeft.height(), p.btLeft.width(), p.btLeft.height()), 0, dy);
        corner(QRect(w2 - p.btRight.width(), h2 - p.btRight.height(), p.btRight.width(), p.btRight.height()), dx, dy);

        // An edge piece repeated along its axis by the resize rule, shifted across it.
        auto edge = [&](const QRect &source, bool alongX, double shift, double extra) {
            if (source.width() <= 0 || source.height() <= 0)
                return;
            const double p0 = alongX ? source.width() : source.height();
            const double start = alongX ? source.x() : source.y();
            for (const EdgeCopy &c : edgeCopies(t.resize, start, p0, extra)) {
                if (alongX) {
                    painter.drawImage(QRectF(c.position, source.y() + shift, c.length, source.height()), piece,
                                      QRectF(source.x(), source.y(), c.sourceLength, source.height()));
                } else {
                    painter.drawImage(QRectF(source.x() + shift, c.position, source.width(), c.length), piece,
                                      QRectF(source.x(), source.y(), source.width(), c.sourceLength));
                }
            }
        };
        const FrameEdges e = frameEdges(p, w2, h2);
        // Top and bottom grow by dx and the sides by dy, the same amounts that move the far
        // corners, so the edges span the room between the corners.
        edge(e.top, true, 0, dx);
        edge(e.bottom, true, dy, dx);
        edge(e.left, false, 0, dy);
        edge(e.right, false, dx, dy);
    });
}

QImage EditorFrameEngine::_drawPieces(const EditorFrameTemplate &t, const QSize &outSize, const QSize &pieceSize,
                                      const std::function<void(QPainter &, const QImage &)> &draw) const
{
    // A drawing too large to make gives no frame at all, not an empty one.
    if (!frameFits(pieceSize.width(), pieceSize.height()))
        return QImage();
    QImage out = frameCanvas(outSize.width(), outSize.height());
    if (out.isNull())
        return QImage();
    const QImage piece = renderPieceImage(t, pieceSize);
    if (piece.isNull())
        return out;
    QPainter painter(&out);
    // Antialiasing would blend the fractional borders of neighbouring pieces with the transparent
    // ground and leave faint seams.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    draw(painter, piece);
    return out;
}
