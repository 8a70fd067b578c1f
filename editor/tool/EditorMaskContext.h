#pragma once

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QVariantMap>

#include <functional>
#include <memory>

class FilterWorker;
class FilterWorkerController;
class QBrush;
class QPainter;

// The model of one adjustment mask: where it is opaque a filter's result shows,
// where it is transparent the unfiltered image stays. The mask is either a gradient
// shape described by a parameter map (mode "shape"), or an 8-bit alpha bitmap
// painted with soft strokes (mode "brush"). The context turns stroke segments into
// mask pixels, draws the mask for the canvas preview, thumbnails and the final
// blend, and reads and writes the mask parameter map, the one form in which a mask
// travels (history entries, recent masks, the clipboard):
//   "mode": "shape" or "brush"; "size": the image size when written (not read back);
//   "shapeParameters": the gradient shape's map (shape mode);
//   "bitmapImage": the Alpha8 bitmap (brush mode).
//
// Shapes are turned into brushes by the effects area's gradient shape, which
// registers its brush maker; without one a shape paints nothing. Strokes are softened by the blur
// worker that the context's owner gives it; without one they keep a hard edge.
//
// updatePathImage runs on the filter controller's thread and touches only the path
// and blurred path images and the blur worker; everything else is GUI-thread work.
// The owner never has two stroke requests in flight, so no lock is taken.
class EditorMaskContext : public QObject
{
    Q_OBJECT

public:
    // Builds the brush of a shape parameter map laid out for size; false (brush
    // unset) for an empty map or a shape it does not know.
    using ShapeBrushMaker = std::function<bool(const QVariantMap &parameters, const QSizeF &size, QBrush &brush)>;
    static void setShapeBrushMaker(ShapeBrushMaker maker);
    static bool createShapeBrush(const QVariantMap &parameters, const QSizeF &size, QBrush &brush);

    explicit EditorMaskContext(QObject *parent = nullptr);
    ~EditorMaskContext() override;

    // The context owns the worker; null: strokes are not softened.
    void setBlurWorker(FilterWorker *worker);
    FilterWorker *blurWorker() const { return mBlurWorker.get(); }

    QSize imageSize() const { return mImageSize; }
    // A valid size allocates the bitmap, stroke, path and blurred path images at it,
    // all 0; another size makes them null. Either way the mask counts as holding
    // content.
    void setImageSize(const QSize &size);

    QImage sourceImage() const { return mSourceImage; }
    void setSourceImage(const QImage &image) { mSourceImage = image; }
    QImage bitmapImage() const { return mBitmapImage; }
    // Draws image into the existing bitmap (initBitmapImage).
    void setBitmapImage(const QImage &image);
    // Same size: copied; another size: fitted, centred, aspect kept (an image more
    // than twice too large is reduced smoothly first). Pixels outside stay. Nothing
    // without a bitmap.
    void initBitmapImage(const QImage &image);
    QImage strokeImage() const { return mStrokeImage; }
    QImage pathImage() const { return mPathImage; }
    QImage blurredPathImage() const { return mBlurredPathImage; }

    // Anything but "brush" counts as "shape".
    QString mode() const { return mMode; }
    void setMode(const QString &mode) { mMode = mode; }
    bool isBrushMode() const;
    double brushRadius() const { return mBrushRadius; }
    void setBrushRadius(double radius) { mBrushRadius = radius; }
    int brushHardness() const { return mBrushHardness; }
    void setBrushHardness(int hardness) { mBrushHardness = hardness; }
    // The hard core's radius and the soft edge's width of the current brush; either
    // pointer may be null.
    void calcBrushSize(double *core, double *blur) const;

    void invertBrush();
    void fillBrush();
    void clearBrush();
    bool isBrushEmpty() const { return mContentCounter <= 0; }
    int contentCounter() const { return mContentCounter; }

    QVariantMap shapeParameters() const { return mShapeParameters; }
    void setShapeParameters(const QVariantMap &parameters) { mShapeParameters = parameters; }

    QVariantMap parameters() const;
    static QVariantMap makeEmptyBrushParameters(const QSize &size, const QImage &bitmap);
    // Replaces the state from a mask parameter map (only "mode", "shapeParameters"
    // and "bitmapImage" are read). A bitmap above the image layer's pixel limit is
    // refused (the brush mask is cleared), a shape map with a number that is not
    // finite reads as an empty shape.
    void loadParameters(const QVariantMap &parameters);
    // A shape is always modified; a brush mask once it holds content.
    bool isModified() const;

    // ---- strokes ----
    void startStroke();
    void addStrokeSegment(const QPainterPath &segment);
    QPainterPath strokePath() const { return mStrokePath; }
    bool isStrokeLastSegment() const { return mStrokeLastSegment; }
    void setStrokeLastSegment(bool last) { mStrokeLastSegment = last; }
    void endStroke(bool plus);
    // Controller thread: draws the segment into the path image, softens its
    // neighbourhood into the blurred path image and answers the region written
    // (empty when the segment lies outside the image).
    QRectF updatePathImage(const QPainterPath &segment, FilterWorkerController *controller, int progressStart,
                           int progressEnd);
    // Copies region of the blurred path image into the stroke image.
    void updateStrokeImage(const QRect &region);
    // Merges the stroke into the bitmap: added with plus, erased without.
    void updateImage(bool plus);

    // ---- drawing ----
    // size: what a shape is laid out for; target: the painted rectangle; source: the
    // matching rectangle of the bitmap and source image in image pixels.
    void drawShape(QPainter *painter, const QSizeF &size, const QRectF &target);
    void drawBrush(QPainter *painter, const QSizeF &size, const QRectF &target, const QRectF &source);
    void drawMask(QPainter *painter, const QSizeF &size, const QRectF &target, const QRectF &source);
    // The preview layer: the unfiltered image where the mask is not (weighted by one
    // minus its opacity), nothing where it is opaque.
    void draw(QPainter *painter, const QSizeF &size, const QRectF &target, const QRectF &source);

private:
    QSize mImageSize = QSize(-1, -1);
    QImage mSourceImage;
    QImage mBitmapImage;
    QImage mStrokeImage;
    QImage mPathImage;
    QImage mBlurredPathImage;
    QString mMode = QStringLiteral("shape");
    double mBrushRadius = 1.0;
    int mBrushHardness = 100;
    QVariantMap mShapeParameters;
    int mContentCounter = 0;
    QPainterPath mStrokePath;
    bool mStrokeLastSegment = false;
    std::unique_ptr<FilterWorker> mBlurWorker;
};
