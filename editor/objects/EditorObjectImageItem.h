#pragma once

#include "CoBrush.h"
#include "EditorGradient.h"
#include "EditorObjectItem.h"
#include "ScaledImageHolder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTransform>

class EditorObjectImageVector;
class QSvgRenderer;

// The picture object: bitmap content (any file the image layer reads, or an image
// handed over in memory) or vector content (SVG data held in the object, or a
// sticker: an SVG file of the resource bundle named by its path). Bitmaps take a
// clip (rounded rectangle, circle, ellipse) or a shape mask drawn from an SVG shape
// file; both kinds take a fill (brush or gradient, never both) that recolours what
// is painted, and a drop shadow whose direction stays fixed on screen while the
// object turns. Large bitmaps are drawn from reduced copies while zoomed out and
// vector content from a raster cache. The object paints into its own buffer, so the
// composition modes of masks and fills act on it alone. GUI thread only.
class EditorObjectImageItem : public EditorObjectItem
{
    Q_OBJECT

public:
    enum ImageMode { BitmapMode = 0, VectorMode = 1 };
    enum DecorationMode { ClipDecoration = 0, ShapeDecoration = 1 };
    enum ClipType { NoClip = 0, RoundClip = 1, CircleClip = 2, EllipseClip = 3 };

    // Side of the square hit mask of a shape.
    static constexpr int kShapeMaskSide = 128;
    // SVG text (plain, or inflated from compressed data) beyond this is not parsed,
    // and sticker and shape files beyond it are not read.
    static constexpr qint64 kMaxSvgBytes = qint64(16) * 1024 * 1024;
    // The vector raster never holds more pixels than this; a larger object stretches it.
    static constexpr qint64 kMaxVectorPixels = qint64(16) * 1024 * 1024;
    // Where sticker and shape files named by states may lie.
    static const char kResourceRoot[];

    explicit EditorObjectImageItem(QGraphicsItem *parent = nullptr);
    ~EditorObjectImageItem() override;

    int type() const override { return ImageItemType; }

    QString itemName() const override;
    QString titleText() const override;
    // The content alone, without decoration, fill or shadow: a bitmap fills the
    // thumbnail (what overflows is cut), vector content is letterboxed.
    QImage titleImage(const QSize &size) const override;
    bool isValid() const override;
    bool sizeGuideEnabled() const override;
    // Fitted to the content's proportions while they are kept and the object is not
    // distorted; content without a size keeps the rectangle as given.
    void setRect(const QRectF &rect, Qt::Alignment align = Qt::Alignment()) override;
    bool isFlipContentSupported() const override { return true; }
    void flipContent(bool horizontal) override;
    void resetFlipContent() override;
    bool inBoundingPath(const QPointF &itemPos, const QSizeF &minSize) const override;

    // ---- content; a size without area means nothing usable was loaded ----
    // SVG files (by their first bytes, never their name) as vector content, every
    // other file through the image layer. An empty or oversized SVG file leaves the
    // object as it was.
    QSize loadFile(const QString &path);
    // Shares the image's pixels.
    QSize loadImage(const QImage &image);
    // Only a file below the resource root is read; the path is kept either way.
    QSize loadSticker(const QString &path);
    QSize loadSvg(const QByteArray &bytes);
    // Metafiles are not drawn: always (0, 0), leaving vector mode without content.
    QSize loadEmf(const QByteArray &bytes);
    int imageMode() const { return mImageMode; }
    QImage bitmapImage() const { return mBitmapImage; }
    bool isSticker() const { return !mStickerPath.isEmpty(); }
    QString stickerPath() const { return mStickerPath; }
    QByteArray svgData() const { return mSvgData; }
    QByteArray emfData() const { return mEmfData; }
    // The bitmap's pixel size or the vector content's view box; empty without content.
    QSizeF naturalSize() const;
    // Drops the reduced copies and the vector raster.
    void resetPaintParameters();

    // ---- decoration (bitmaps only) ----
    int decorationMode() const { return mDecorationMode; }
    void setDecorationMode(int mode);
    int clipType() const { return mClipType; }
    void setClipType(int type);
    // Corner radius of the round clip in percent of half the shorter side.
    int roundAmount() const { return mRoundAmount; }
    void setRoundAmount(int amount);
    QString shapeFile() const { return mShapeFile; }
    // Only a file below the resource root is read; another path leaves no shape.
    void setShapeFile(const QString &path);
    bool shapeStretch() const { return mShapeStretch; }
    void setShapeStretch(bool stretch);
    // Inset of the shape on each side in 1/400 of its width and height.
    int shapeMargin() const { return mShapeMargin; }
    void setShapeMargin(int margin);
    QTransform shapeTransform() const { return mShapeTransform; }
    void flipShape(bool horizontal);
    bool isShapeValid() const;
    // The 128 x 128 hit mask while shape decoration is active, else null.
    QImage shapeMask() const { return mShapeMask; }
    void updateShapeMask();
    void paintShape(QPainter *painter, const QRectF &rect);

    // ---- fill ----
    bool fillBrushEnabled() const { return mFillBrushEnabled; }
    void setFillBrushEnabled(bool enabled);
    CoBrush fillBrush() const { return mFillBrush; }
    void setFillBrush(const CoBrush &brush);
    EditorGradient fillGradient() const { return mFillGradient; }
    void setFillGradient(const EditorGradient &gradient);

    // ---- drop shadow ----
    int dropShadowAngle() const { return mDropShadowAngle; }
    void setDropShadowAngle(int degrees);
    // Percent of 0.3 times the shorter side.
    int dropShadowLength() const { return mDropShadowLength; }
    void setDropShadowLength(int percent);
    // Percent of 0.1 times the shorter side.
    int dropShadowRadius() const { return mDropShadowRadius; }
    void setDropShadowRadius(int percent);
    QColor dropShadowColor() const { return mDropShadowColor; }
    void setDropShadowColor(const QColor &color);
    void updateShadow();

    // ---- sizing and scaling ----
    bool keepAspectRatio() const { return mKeepAspectRatio; }
    void setKeepAspectRatio(bool keep);
    bool checkKeepAspectRatio() const { return mKeepAspectRatio && !distortionEnabled(); }
    bool bmpAntiAlias() const { return mBmpAntiAlias; }
    void setBmpAntiAlias(bool smooth);
    QTransform contentTransform() const { return mContentTransform; }
    // Bitmaps only: the bitmap's size times factor, centred.
    void resizeTo(double factor);
    void resizeTo(const QSizeF &size, Qt::AspectRatioMode mode);
    // Fits the rectangle to the content's proportions about its centre; with check, a
    // rectangle more than 10 % off them switches keeping the proportions off instead.
    void updateSize(bool check);

    // ---- caches, for painting and its tests ----
    const ScaledImageHolder &scaledImageHolder() const { return mScaledImages; }
    QImage vectorRaster() const { return mVectorRaster; }
    double vectorRasterScale() const { return mVectorRasterScale; }
    void makeVectorImage(bool force);

    EditorObjectItem *clone() const override;

protected:
    QRectF onBoundingRect(const QRectF &content) const override { return content; }
    void onRectChanged(const QRectF &rect) override;
    void onAngleChanged(int angle) override;
    void onDistortionChanged(bool enabledChanged) override;
    void onPaint(QPainter *painter, const QRectF &content, const QRectF &exposed) override;
    void onPaintShadow(QPainter *painter, const QRectF &rect) override;
    void onState(QVariantMap &map, StateType type) const override;
    void onRestoreState(const QVariantMap &map, StateType type) override;

private:
    void _clearCaches();
    // After every load: the shape mask, the shadow and the titles follow the content.
    void _contentChanged();
    bool _shapeActive() const;
    void _shapeChanged(bool repaintBounds);
    void _paintImage(QPainter *painter, const QRectF &rect, bool withFill);
    void _paintVector(QPainter *painter, const QRectF &rect, bool withFill);
    void _paintFill(QPainter *painter, const QRectF &r);
    // Loads an SVG file below the resource root into the shape renderer (an empty
    // document for anything else).
    void _loadShapeRenderer(const QString &path);

    int mDecorationMode = ClipDecoration;
    int mClipType = RoundClip;
    int mRoundAmount = 0;
    QString mShapeFile;
    bool mShapeStretch = false;
    int mShapeMargin = 0;
    QTransform mShapeTransform;
    bool mFillBrushEnabled = false;
    CoBrush mFillBrush;
    EditorGradient mFillGradient;
    QString mStickerPath;
    QByteArray mSvgData;
    QByteArray mEmfData;
    int mDropShadowAngle = 45;
    int mDropShadowLength = 15;
    int mDropShadowRadius = 0;
    QColor mDropShadowColor;
    bool mKeepAspectRatio = true;
    bool mBmpAntiAlias = true;
    QTransform mContentTransform;
    int mImageMode = BitmapMode;
    QImage mBitmapImage;
    ScaledImageHolder mScaledImages;
    QSizeF mVectorRasterSize { -1, -1 };
    double mVectorRasterScale = 0;
    QImage mVectorRaster;
    QSvgRenderer *mShapeRenderer;
    QImage mShapeMask;
    EditorObjectImageVector *mVector;
};
