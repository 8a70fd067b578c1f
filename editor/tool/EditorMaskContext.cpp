/*
 * Holds a mask either as an 8-bit alpha bitmap painted by strokes or as a parameter map that a
 * registered maker turns into a brush, and draws whichever the mode selects. A stroke flows
 * through the buffers in order: startStroke clears the path and stroke images, updatePathImage
 * draws a segment and softens it, updateStrokeImage copies the softened region, and updateImage
 * merges the result into the bitmap. setImageSize must come first, since these steps do nothing on
 * null images.
 */
#include "EditorMaskContext.h"

#include "FilterWorker.h"
#include "IMGJpeg.h"

#include <QBrush>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <cmath>

namespace {

const QString kBrush = QStringLiteral("brush");

EditorMaskContext::ShapeBrushMaker &shapeBrushMaker()
{
    // A function-local static exists from its first use, so a maker can be registered even during
    // another file's static initialisation.
    static EditorMaskContext::ShapeBrushMaker maker;
    return maker;
}

bool finiteNumber(double value)
{
    return std::isfinite(value);
}

// Whether every number in the value is finite; texts count only when they read as a number.
bool finiteValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return finiteNumber(value.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        return !ok || finiteNumber(number);
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return finiteNumber(p.x()) && finiteNumber(p.y());
    }
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        return finiteNumber(s.width()) && finiteNumber(s.height());
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return finiteNumber(r.x()) && finiteNumber(r.y()) && finiteNumber(r.width()) && finiteNumber(r.height());
    }
    case QMetaType::QLineF: {
        const QLineF l = value.toLineF();
        return finiteNumber(l.x1()) && finiteNumber(l.y1()) && finiteNumber(l.x2()) && finiteNumber(l.y2());
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!finiteValue(it.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant &item : list) {
            if (!finiteValue(item))
                return false;
        }
        return true;
    }
    // Integers and flags cannot be infinite or NaN; other types not listed pass unexamined.
    default:
        return true;
    }
}

void fillImage(QImage &image, uint value)
{
    if (!image.isNull())
        image.fill(value);
}

// The region of bounds grown by margin, whole pixels outward, inside the image.
QRect grownRegion(const QRectF &bounds, double margin, const QRect &imageRect)
{
    // Rounding outward keeps partly covered edge pixels. A region wholly outside the image comes
    // back empty, which updatePathImage tests for.
    return bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect() & imageRect;
}

} // namespace

void EditorMaskContext::setShapeBrushMaker(ShapeBrushMaker maker)
{
    shapeBrushMaker() = std::move(maker);
}

bool EditorMaskContext::createShapeBrush(const QVariantMap &parameters, const QSizeF &size, QBrush &brush)
{
    const ShapeBrushMaker &maker = shapeBrushMaker();
    return maker && !parameters.isEmpty() && maker(parameters, size, brush);
}

EditorMaskContext::EditorMaskContext(QObject *parent)
    : QObject(parent)
{
}

EditorMaskContext::~EditorMaskContext() = default;

void EditorMaskContext::setBlurWorker(FilterWorker *worker)
{
    mBlurWorker.reset(worker);
}

void EditorMaskContext::setImageSize(const QSize &size)
{
    mImageSize = size;
    if (size.width() >= 1 && size.height() >= 1) {
        for (QImage *image : {&mBitmapImage, &mStrokeImage, &mPathImage, &mBlurredPathImage}) {
            *image = QImage(size, QImage::Format_Alpha8);
            // A QImage made from a size starts with undefined pixels, so each one must be cleared.
            fillImage(*image, 0);
        }
    } else {
        for (QImage *image : {&mBitmapImage, &mStrokeImage, &mPathImage, &mBlurredPathImage})
            *image = QImage();
    }
    mContentCounter = 1;
}

void EditorMaskContext::setBitmapImage(const QImage &image)
{
    initBitmapImage(image);
}

void EditorMaskContext::initBitmapImage(const QImage &image)
{
    if (mBitmapImage.isNull() || image.isNull())
        return;
    QPainter painter(&mBitmapImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (image.size() == mBitmapImage.size()) {
        painter.drawImage(0, 0, image);
        return;
    }
    const int bw = mBitmapImage.width();
    const int bh = mBitmapImage.height();
    double f = qMin(double(bw) / image.width(), double(bh) / image.height());
    QImage drawn = image;
    // Below half size a smooth painter transform would skip source pixels, so the reduction is
    // done beforehand. A 4000x3000 image for a 1000x1000 bitmap gives f = 0.25, a 1000x750 copy
    // drawn at f = 1 and an offset of (0, 125).
    if (f < 0.5) {
        const QSize reduced(qMax(1, int(image.width() * f)), qMax(1, int(image.height() * f)));
        drawn = image.scaled(reduced, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        f = 1.0;
    }
    const double w = drawn.width() * f;
    const double h = drawn.height() * f;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(std::trunc((bw - w) / 2), std::trunc((bh - h) / 2));
    painter.scale(f, f);
    painter.drawImage(0, 0, drawn);
}

bool EditorMaskContext::isBrushMode() const
{
    return mMode == kBrush;
}

void EditorMaskContext::calcBrushSize(double *core, double *blur) const
{
    // Hardness of 0 or less is fully soft, 100 or more fully hard. Radius 20 at hardness 50 gives
    // blur 10 and core 15: half the blur lies inside the radius, so core + blur / 2 equals the
    // radius.
    const float softness = mBrushHardness > 0 ? float(100 - qMin(mBrushHardness, 100)) / 100.0f : 1.0f;
    const double blurWidth = double(softness) * mBrushRadius;
    if (blur)
        *blur = blurWidth;
    if (core)
        *core = mBrushRadius - blurWidth / 2;
}

void EditorMaskContext::invertBrush()
{
    bool any = false;
    if (!mBitmapImage.isNull()) {
        const int width = mBitmapImage.width();
        for (int y = 0; y < mBitmapImage.height(); ++y) {
            uchar *line = mBitmapImage.scanLine(y);
            for (int x = 0; x < width; ++x) {
                line[x] = uchar(255 - line[x]);
                any = any || line[x] != 0;
            }
        }
    }
    // Inverting a completely full mask leaves nothing, so the counter drops to 0 and isModified()
    // turns false in brush mode.
    mContentCounter = any ? 1 : 0;
    // Dropped so that a later updateImage cannot merge a stroke made before the inversion.
    fillImage(mStrokeImage, 0);
}

void EditorMaskContext::fillBrush()
{
    fillImage(mBitmapImage, 255);
    fillImage(mStrokeImage, 0);
    mContentCounter = 1;
}

void EditorMaskContext::clearBrush()
{
    fillImage(mBitmapImage, 0);
    fillImage(mStrokeImage, 0);
    mContentCounter = 0;
}

QVariantMap EditorMaskContext::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), mMode);
    map.insert(QStringLiteral("size"), mImageSize);
    // Only the active mode's data goes in. The QImage shares its pixels with the member until one
    // of them is painted on.
    if (isBrushMode())
        map.insert(QStringLiteral("bitmapImage"), mBitmapImage);
    else
        map.insert(QStringLiteral("shapeParameters"), mShapeParameters);
    return map;
}

QVariantMap EditorMaskContext::makeEmptyBrushParameters(const QSize &size, const QImage &bitmap)
{
    QVariantMap map;
    // Uses the keys that parameters() writes in brush mode, so loadParameters can read the map; a
    // null bitmap loads as a blank mask.
    map.insert(QStringLiteral("mode"), kBrush);
    map.insert(QStringLiteral("size"), size);
    map.insert(QStringLiteral("bitmapImage"), bitmap);
    return map;
}

void EditorMaskContext::loadParameters(const QVariantMap &parameters)
{
    mShapeParameters.clear();
    // Set before the test below because isBrushMode() reads it. Anything but the brush mode, a
    // missing entry included, loads as a shape.
    mMode = parameters.value(QStringLiteral("mode")).toString();
    if (!isBrushMode()) {
        const QVariant shape = parameters.value(QStringLiteral("shapeParameters"));
        // One non-finite number anywhere drops the whole shape; the map then stays empty and
        // createShapeBrush refuses it, so drawShape paints nothing.
        if (finiteValue(shape))
            mShapeParameters = shape.toMap();
        fillImage(mBitmapImage, 0);
    } else {
        QImage bitmap = parameters.value(QStringLiteral("bitmapImage")).value<QImage>();
        // Multiplied in 64 bits because 50000 x 50000 already exceeds int. A bitmap above the
        // limit is treated as missing and gives a blank mask.
        if (qint64(bitmap.width()) * bitmap.height() > IMG::Jpeg::kMaxPixels)
            bitmap = QImage();
        if (bitmap.isNull()) {
            fillImage(mBitmapImage, 0);
        } else {
            if (bitmap.format() != QImage::Format_Alpha8)
                bitmap = bitmap.convertToFormat(QImage::Format_Alpha8);
            initBitmapImage(bitmap);
        }
    }
    fillImage(mStrokeImage, 0);
    mContentCounter = 1;
}

bool EditorMaskContext::isModified() const
{
    // A shape always counts. A brush mask counts by its counter, not its pixels: loading or sizing
    // sets it to 1, each finished stroke raises it, and clearing sets it to 0.
    return !isBrushMode() || mContentCounter > 0;
}

void EditorMaskContext::startStroke()
{
    fillImage(mPathImage, 0);
    fillImage(mStrokeImage, 0);
    mStrokePath = QPainterPath();
    mStrokeLastSegment = false;
}

void EditorMaskContext::addStrokeSegment(const QPainterPath &segment)
{
    if (!segment.isEmpty())
        mStrokePath.addPath(segment);
}

void EditorMaskContext::endStroke(bool)
{
    // Erasing strokes count as well as painting ones; merging the pixels is left to updateImage.
    ++mContentCounter;
    mStrokePath = QPainterPath();
    mStrokeLastSegment = false;
}

// Returns the image region whose softened pixels were rewritten, or an empty rectangle when there
// was nothing to do.
QRectF EditorMaskContext::updatePathImage(const QPainterPath &segment, FilterWorkerController *controller,
                                          int progressStart, int progressEnd)
{
    if (mPathImage.isNull() || mBlurredPathImage.isNull())
        return QRectF();
    const QRectF bounds = segment.boundingRect();
    // NaN and infinity have no meaningful conversion to the whole-pixel rectangles below.
    if (!finiteNumber(bounds.x()) || !finiteNumber(bounds.y()) || !finiteNumber(bounds.width())
        || !finiteNumber(bounds.height()))
        return QRectF();
    double core = 0;
    double blur = 0;
    calcBrushSize(&core, &blur);

    {
        // The path image gathers the hard line of the whole stroke, so the blur of a new segment
        // also sees its predecessors and the joints stay smooth.
        QPainter painter(&mPathImage);
        QPen pen(Qt::white, std::trunc(2 * core), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPath(segment);
    }

    const QRect imageRect(QPoint(0, 0), QPoint(mPathImage.width() - 1, mPathImage.height() - 1));
    const QRect changed = grownRegion(bounds, blur + core, imageRect);
    // The line reaches core beyond the path and its blur a further blur, which bounds the changed
    // pixels; those in turn need neighbours one more blur away. With core 15 and blur 10 the
    // margins are 25 and 35.
    const QRect piece = grownRegion(bounds, 2 * blur + core, imageRect);
    if (piece.isEmpty() || changed.isEmpty())
        return QRectF();

    QImage soft = mPathImage.copy(piece);
    if (mBlurWorker) {
        mBlurWorker->setController(controller);
        QVariantMap parameters;
        parameters.insert(QStringLiteral("radius"), blur);
        const QImage blurred = mBlurWorker->processImage(soft, parameters, progressStart, progressEnd);
        // Without a worker, or when its result has another size or format, the unblurred piece is
        // used and the edge stays hard.
        if (blurred.size() == soft.size() && blurred.format() == QImage::Format_Alpha8)
            soft = blurred;
    }

    QPainter painter(&mBlurredPathImage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The outer rim of the piece was blurred against a cut edge, so only the changed region is
    // taken over.
    painter.setClipRect(changed);
    painter.drawImage(piece.topLeft(), soft);
    return QRectF(changed);
}

// The region should be one that updatePathImage returned for this stroke: startStroke does not
// clear the blurred image, so other places can still hold an earlier stroke.
void EditorMaskContext::updateStrokeImage(const QRect &region)
{
    if (mStrokeImage.isNull() || mBlurredPathImage.isNull())
        return;
    QPainter painter(&mStrokeImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(region.topLeft(), mBlurredPathImage, region);
}

void EditorMaskContext::updateImage(bool plus)
{
    if (mBitmapImage.isNull() || mStrokeImage.isNull())
        return;
    // Painting adds the stroke to the mask, erasing scales the mask down by it: bitmap 128 with
    // stroke 128 becomes about 192 or about 64. The stroke image is kept, so a second call applies
    // it again.
    QPainter painter(&mBitmapImage);
    painter.setCompositionMode(plus ? QPainter::CompositionMode_SourceOver
                                    : QPainter::CompositionMode_DestinationOut);
    painter.drawImage(0, 0, mStrokeImage);
}

void EditorMaskContext::drawShape(QPainter *painter, const QSizeF &size, const QRectF &target)
{
    QBrush brush;
    if (!createShapeBrush(mShapeParameters, size, brush))
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The brush is laid out for size from the painter's origin, not from target, so a smaller
    // target shows just its part of the shape.
    painter->fillRect(target, brush);
}

void EditorMaskContext::drawBrush(QPainter *painter, const QSizeF &, const QRectF &target, const QRectF &source)
{
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!mBitmapImage.isNull())
        painter->drawImage(target, mBitmapImage, source);
}

void EditorMaskContext::drawMask(QPainter *painter, const QSizeF &size, const QRectF &target, const QRectF &source)
{
    if (isBrushMode())
        drawBrush(painter, size, target, source);
    else
        drawShape(painter, size, target);
}

void EditorMaskContext::draw(QPainter *painter, const QSizeF &size, const QRectF &target, const QRectF &source)
{
    drawMask(painter, size, target, source);
    // Keeps the source image where the mask is transparent and removes it where the mask is
    // opaque; mask alpha 64 leaves about three quarters. Whatever the device already holds counts
    // as mask too, so it should start transparent. Without a source image the mask itself remains.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    if (!mSourceImage.isNull())
        painter->drawImage(target, mSourceImage, source);
}
