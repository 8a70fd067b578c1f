/*
 * Builds brush tips as 8-bit coverage images and stamps them onto a painter or an image, whole or
 * as a band of rows. The settings map goes into updateMask, which builds the tips only while none
 * are held, so clearImage has to come first when the shape, size, angle or file changes. Drawing
 * then takes a given tip or asks imageIndex for the next one, which moves a shared counter or
 * draws a random number. Runs of evenly spaced tips can be rendered ahead by makeMask or
 * makeFastMaskImages, registered with addMultipleMask and stamped in one go by drawMaskIndex.
 */
#include "BrushDrawMask.h"

#include "BrushDrawRandom.h"
#include "CoResource.h"
#include "IMGImage.h"

#include <QFileInfo>
#include <QPainter>
#include <QVector2D>

#include <algorithm>
#include <cmath>

namespace {

// Sides are raised to at least 1, as a QImage with a zero side is null and has no scan lines to
// write.
QImage drawMaskBlank(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Alpha8);
    image.fill(0);
    return image;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int drawMaskRoundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

BrushDrawMask::BrushDrawMask(BrushDrawRandom *random, QObject *parent) : QObject(parent), mRandom(random) {}

QStringList BrushDrawMask::tipRoots()
{
    return {QStringLiteral(":/res/brushes/draw"), QStringLiteral(":/res/brushes/scatter")};
}

// The first root that yields a file wins, so the order of tipRoots decides between equal names. An
// empty result means the path is refused.
QString BrushDrawMask::acceptedTipPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    for (const QString &root : tipRoots()) {
        const QString cleaned = CoResource::contentFile(path, root);
        if (cleaned.isEmpty())
            continue;
        if (cleaned.startsWith(QLatin1Char(':')))
            return cleaned;
        // A folder on disk: links must not lead out of the root.
        const QString base = QFileInfo(CoResource::path(root)).canonicalFilePath();
        const QString canonical = QFileInfo(cleaned).canonicalFilePath();
        // The added slash keeps a sibling folder whose name merely begins like the root from
        // matching. canonicalFilePath is empty for a file that does not exist, which fails here as
        // well.
        if (!base.isEmpty() && canonical.startsWith(base + QLatin1Char('/')))
            return canonical;
    }
    return QString();
}

// Side of the square that holds a square of side w after turning: for w = 100, 45 degrees gives
// 141.42, so 141, and 90 degrees gives 100 again.
int BrushDrawMask::rotatedSide(int w, int angle)
{
    if (angle == 0)
        return w;
    const double a = double(angle) * M_PI / 180.0;
    return drawMaskRoundHalfUp((std::fabs(std::sin(a)) + std::fabs(std::cos(a))) * w);
}

void BrushDrawMask::updateMask(const QVariantMap &settings)
{
    mMode = settings.value(QStringLiteral("mode")).toInt();
    mStrength = settings.value(QStringLiteral("strength")).toDouble();
    mAngle = settings.value(QStringLiteral("angle")).toInt();
    mAspect = settings.value(QStringLiteral("aspect")).toInt();
    const QVariant color = settings.value(QStringLiteral("color"));
    // The colour may arrive as a QColor or as its text form. Unreadable text gives an invalid
    // colour, which the tip loader treats as black.
    mColor = color.userType() == QMetaType::QColor ? color.value<QColor>() : QColor(color.toString());
    mPath = settings.value(QStringLiteral("path")).toString();
    mRadius = settings.value(QStringLiteral("radius")).toInt();
    // The values above are taken over on every call, so a new strength acts at once, but tips
    // already held stay as they are until clearImage.
    if (!mImages.isEmpty())
        return;
    // The disc is mRadius pixels across, so the extra 2 leave a pixel free on each side: 25 gives
    // a side of 27.
    const int side = std::max(mRadius + 2, 1);
    QImage base = drawMaskBlank(side, side);
    mImageCounter = 0;
    mImages.clear();
    mAlphaChannels.clear();
    QList<QImage> numbered;
    if (mMode == MaskInternal) {
        makeInternalMask(base);
    } else if (updateMask(mPath, base) && mPath.size() > 4) {
        // Cuts a four-character ending such as ".png", so "a.png" is followed by "a-1.png",
        // "a-2.png" and so on. The first number missing or unreadable ends the series.
        const QString stem = mPath.left(mPath.size() - 4);
        for (int n = 1;; ++n) {
            const QString name = stem + QStringLiteral("-%1.png").arg(n);
            if (!QFileInfo::exists(CoResource::path(name)))
                break;
            QImage tip = drawMaskBlank(side, side);
            if (!updateMask(name, tip))
                break;
            adjustMask(tip);
            numbered.append(tip);
        }
    }
    // The base is kept even if its file could not be loaded. It is then blank, and the list still
    // has its first tip, which the drawing methods fall back on.
    adjustMask(base);
    mMaskSize = base.size();
    mImages = numbered;
    mImages.insert(0, base);
}

// Fits the file into target, centred and with its proportions kept. On false the target is
// untouched, since every failure returns before the first write.
bool BrushDrawMask::updateMask(const QString &path, QImage &target)
{
    const QString accepted = acceptedTipPath(path);
    if (accepted.isEmpty())
        return false;
    IMG::Image reader;
    reader.readFile(accepted, unsigned(IMG::Image::pixelBound()), 0);
    if (reader.isNull())
        return false;
    const QImage tip = reader.qImage()
                           .scaled(target.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
    if (tip.isNull())
        return false;
    const int offsetX = (target.width() - tip.width()) / 2;
    const int offsetY = (target.height() - tip.height()) / 2;
    const bool alpha8 = target.format() == QImage::Format_Alpha8;
    const QRgb rgb = mColor.isValid() ? (mColor.rgb() & 0x00FFFFFFu) : 0u;
    for (int y = 0; y < tip.height(); ++y) {
        const int ty = y + offsetY;
        if (ty < 0 || ty >= target.height())
            continue;
        const QRgb *src = reinterpret_cast<const QRgb *>(tip.constScanLine(y));
        uchar *dst = target.scanLine(ty);
        for (int x = 0; x < tip.width(); ++x) {
            const int tx = x + offsetX;
            if (tx < 0 || tx >= target.width())
                continue;
            // The red channel serves as coverage: an 8-bit target stores it directly, a 32-bit one
            // stores it as alpha over the brush colour.
            const int red = qRed(src[x]);
            if (alpha8)
                dst[tx] = uchar(red);
            else if (target.depth() == 32)
                reinterpret_cast<QRgb *>(dst)[tx] = (QRgb(red) << 24) | rgb;
        }
    }
    return true;
}

// Writes one byte per pixel, so target must be Format_Alpha8.
void BrushDrawMask::makeInternalMask(QImage &target)
{
    const double cx = target.width() / 2.0;
    const double cy = target.height() / 2.0;
    const double R = mRadius / 2.0;
    if (R <= 0)
        return;
    // Only the rows and columns of the disc; the out-quad curve 2t - t² written as
    // the easing curve computes it.
    const int top = std::max(0, int(std::floor(cy - R)));
    const int bottom = std::min(target.height() - 1, int(std::ceil(cy + R)));
    const int left = std::max(0, int(std::floor(cx - R)));
    const int right = std::min(target.width() - 1, int(std::ceil(cx + R)));
    for (int y = top; y <= bottom; ++y) {
        uchar *line = target.scanLine(y);
        const double dy = y - cy;
        for (int x = left; x <= right; ++x) {
            const double dx = x - cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < R) {
                const double t = d / R;
                // Equals 192 * (1 - t)²: 192 at the centre, 48 halfway out (t = 0.5) and falling
                // to 0 at the rim.
                line[x] = uchar(int(192.0 * (1.0 - (-t * (t - 2)))));
            }
        }
    }
}

// Replaces image by a square one large enough for the turned tip. The side comes from the width
// alone, which suits the square tips updateMask makes. Returns false if there was nothing to
// change.
bool BrushDrawMask::adjustMask(QImage &image)
{
    if (mAngle == 0 && mAspect == 0)
        return false;
    const int w = image.width();
    const int h = image.height();
    const int side = std::max(rotatedSide(w, mAngle), 1);
    QImage turned(side, side, image.format());
    turned.fill(0);
    QPainter painter(&turned);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The last call acts on the pixels first: the tip is centred on the origin, squeezed along its
    // own axes, turned, then moved to the middle of the new square. Another order would skew it or
    // shift it off centre.
    QTransform transform;
    transform.translate(side / 2.0, side / 2.0);
    if (mAngle != 0)
        transform.rotate(mAngle);
    if (mAspect > 0)
        transform.scale(std::max(100 - mAspect, 10) / 100.0, 1);
    else if (mAspect < 0)
        transform.scale(1, std::max(100 + mAspect, 10) / 100.0);
    transform.translate(-w / 2.0, -h / 2.0);
    painter.setTransform(transform);
    painter.drawImage(0, 0, image);
    painter.end();
    image = turned;
    return true;
}

// Also lets the next updateMask build new tips. The masks added by addMultipleMask stay.
void BrushDrawMask::clearImage()
{
    mImages.clear();
    mAlphaChannels.clear();
    mImageCounter = 0;
}

// Any index outside the list appends. The deep copy makes the tip independent of the caller's
// pixels.
void BrushDrawMask::insertImage(const QImage &image, int index)
{
    if (index < 0 || index > mImages.size())
        mImages.append(image.copy());
    else
        mImages.insert(index, image.copy());
}

// Each call moves the sequence on, so a caller needing both the image and the alpha of one tip
// must ask once and pass that index to both.
int BrushDrawMask::imageIndex()
{
    const int n = int(mImages.size());
    int index = 0;
    if (mRandomOrder != 0) {
        // Scales the draw onto 0 to n - 1: with three tips, 1073741824 gives about 1.0, so index
        // 1. Rounding gives the first and last tip half the range of an inner one. With fewer than
        // two tips no number is used up.
        if (n >= 2)
            index = drawMaskRoundHalfUp(double(mRandom->getRandom()) * (n - 1) / 2147483647.0);
    } else {
        index = n > 0 ? std::min(mImageCounter, n - 1) : 0;
        // Wraps after the last tip, so three tips come as 0, 1, 2, 0.
        mImageCounter = index + 1 >= n ? 0 : index + 1;
    }
    if (mAlphaChannels.isEmpty()) {
        for (const QImage &tip : qAsConst(mImages))
            mAlphaChannels.append(tip.convertToFormat(QImage::Format_Alpha8));
    }
    return index;
}

// A negative index takes the next tip in order. At least one tip must be held, as the clamp has no
// valid range for an empty list.
const QImage &BrushDrawMask::image(int index)
{
    if (index < 0)
        index = imageIndex();
    return mImages.at(std::clamp(index, 0, int(mImages.size()) - 1));
}

// The list is filled by imageIndex, so an explicit index needs a call of that method since the
// last clearImage.
const QImage &BrushDrawMask::alphaChannel(int index)
{
    if (index < 0)
        index = imageIndex();
    return mAlphaChannels.at(std::clamp(index, 0, int(mAlphaChannels.size()) - 1));
}

// Returns the position of the first added mask, to be used as multiIndex in drawMaskIndex: with 3
// already held, the new ones start at 3.
int BrushDrawMask::addMultipleMask(const QList<QImage> &masks)
{
    const int first = int(mMultiMasks.size());
    mMultiMasks.append(masks);
    return first;
}

void BrushDrawMask::drawMask(double x, double y, QImage *target, double opacity, const QImage *tip, int firstRow,
                             int lastRow)
{
    QPainter painter(target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    drawMask(x, y, painter, opacity, tip, firstRow, lastRow);
}

void BrushDrawMask::drawMask(double x, double y, QPainter &painter, double opacity, const QImage *tip, int firstRow,
                             int lastRow)
{
    if (!tip) {
        if (mImages.isEmpty())
            return;
        tip = &mImages.first();
    }
    // A negative opacity stands for the brush strength. The value stays set on the painter after
    // the call.
    painter.setOpacity(opacity < 0 ? mStrength : opacity);
    const double w = tip->width();
    const double h = tip->height();
    if (firstRow < 0) {
        painter.drawImage(QPointF(x - w / 2, y - h / 2), *tip);
        return;
    }
    // The band includes lastRow and is moved down by firstRow, so it lands where the whole tip
    // would put it. A tip 27 high at y = 100 with rows 10 to 19 starts at 86.5 + 10 = 96.5 and is
    // 10 rows high.
    painter.drawImage(QPointF(x - w / 2, y - h / 2 + firstRow), *tip,
                      QRectF(0, firstRow, w, lastRow - firstRow + 1));
}

void BrushDrawMask::drawMaskIndex(double x, double y, QPainter &painter, double opacity, int tipIndex,
                                  int multiIndex, int firstRow, int lastRow)
{
    // Done before multiIndex is looked at, so a negative tipIndex advances the order even when a
    // prepared mask is drawn.
    if (tipIndex < 0)
        tipIndex = imageIndex();
    if (multiIndex >= 0) {
        if (multiIndex < mMultiMasks.size())
            drawMask(x, y, painter, 1.0, &mMultiMasks.at(multiIndex), firstRow, lastRow);
        return;
    }
    if (mImages.isEmpty())
        return;
    drawMask(x, y, painter, opacity, &mImages.at(std::clamp(tipIndex, 0, int(mImages.size()) - 1)), firstRow,
             lastRow);
}

// Room for one tip plus count - 1 steps, made even so that the centre falls on a whole pixel. A 27
// pixel tip, two of them 4 apart along x, gives 32 by 28.
QSize BrushDrawMask::_multiMaskSize(const QPointF &unit, double spacing, int count) const
{
    const int E = drawMaskRoundHalfUp(std::fabs(unit.x()) * spacing * (count - 1));
    const int F = drawMaskRoundHalfUp(std::fabs(unit.y()) * spacing * (count - 1));
    return QSize(((mMaskSize.width() + E) / 2) * 2 + 2, ((mMaskSize.height() + F) / 2) * 2 + 2);
}

// Renders count tips in a row, centred on the mask, at the brush strength. The rows limit each
// tip, not the finished mask. A zero direction stays zero when normalized, so all tips then fall
// on the centre.
QImage BrushDrawMask::makeMask(const QPointF &direction, double spacing, int count, int firstRow, int lastRow)
{
    QVector2D unit(direction);
    unit.normalize();
    const double u = unit.x();
    const double v = unit.y();
    const QSize size = _multiMaskSize(QPointF(u, v), spacing, count);
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    if (mImages.isEmpty() || mask.isNull())
        return mask;
    QPainter painter(&mask);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double cx = size.width() / 2.0;
    const double cy = size.height() / 2.0;
    const QImage *tip = &mImages.first();
    if (count % 2 == 1) {
        drawMask(cx, cy, painter, -1, tip, firstRow, lastRow);
        for (int i = 1; i <= count / 2; ++i) {
            drawMask(cx - u * i * spacing, cy - v * i * spacing, painter, -1, tip, firstRow, lastRow);
            drawMask(cx + u * i * spacing, cy + v * i * spacing, painter, -1, tip, firstRow, lastRow);
        }
    } else {
        for (int i = 0; i < count / 2; ++i) {
            // An even count has no tip in the middle, so the pairs start half a step out: four
            // tips 4 apart sit at -6, -2, 2 and 6.
            const double t = i * spacing + spacing / 2;
            drawMask(cx - u * t, cy - v * t, painter, -1, tip, firstRow, lastRow);
            drawMask(cx + u * t, cy + v * t, painter, -1, tip, firstRow, lastRow);
        }
    }
    return mask;
}

// Appends masks of 2, 4, 8 and more tips, one per level and at least one. Each is made from two
// stamps of the one before, so the work per level stays at two draws however many tips it holds.
void BrushDrawMask::makeFastMaskImages(QList<QImage> &out, const QPointF &direction, double spacing, int levels,
                                       int firstRow, int lastRow)
{
    // The list may already hold other masks, so the levels are counted from here.
    const int first = int(out.size());
    out.append(makeMask(direction, spacing, 2, firstRow, lastRow));
    if (levels < 2)
        return;
    QVector2D unit(direction);
    unit.normalize();
    const double u = unit.x();
    const double v = unit.y();
    int c = 2;
    for (int i = 0; i <= levels - 2; ++i) {
        c *= 2;
        QImage image(_multiMaskSize(QPointF(u, v), spacing, c), QImage::Format_Alpha8);
        image.fill(0);
        const QImage previous = out.at(first + i);
        // Half the length of the previous run. For c = 4 and spacing 4 it is 4, which moves the
        // pair at -2 and 2 to -6, -2, 2 and 6, the places makeMask would use.
        const double A = c * spacing * 0.25;
        // Strength and row limits went into the first mask, so the copies are drawn whole and at
        // full opacity.
        drawMask(image.width() / 2.0 - u * A, image.height() / 2.0 - v * A, &image, 1.0, &previous, -1, -1);
        drawMask(image.width() / 2.0 + u * A, image.height() / 2.0 + v * A, &image, 1.0, &previous, -1, -1);
        out.append(image);
    }
}
