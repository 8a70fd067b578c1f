#pragma once

#include "CoBrush.h"
#include "GraphicsObject.h"
#include "ScaledImageHolder.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPainterPath>
#include <QTransform>
#include <QVariant>

#include <functional>

class EditorShadowGenerator;
class QSvgRenderer;
class QTimer;

namespace IMG {
class Holder;
}

// The canvas item of the picture being edited, drawn inside its whole-image
// decoration: a border (margins with a fill, rounded or cut corners, an elliptic or
// circular crop, a stroke and a drop shadow), a shape mask (an SVG shape the
// picture shows through) or a frame template around it. It also shows the overlay
// of an animated change, draws from reduced copies while the view is zoomed out,
// and makes detached copies of itself for saving and sharing.
//
// The image is centred on the item's origin; one unit is one image pixel. The item
// paints through the scene's shared off-screen buffer, so its composition modes act
// on its own pixels only. The decoration is stored and restored as a variant map
// (history, project files, batch recipes). GUI thread only; the shadow is blurred
// on the shadow generator's thread.
class EditorImageItem : public GraphicsObject
{
    Q_OBJECT

public:
    // A render of the item is refused above this many pixels (16384 x 16384).
    static constexpr qint64 kMaxRenderPixels = qint64(1) << 28;
    // Shape files larger than this are not loaded.
    static constexpr qint64 kMaxShapeFileBytes = 4 * 1024 * 1024;

    explicit EditorImageItem(QGraphicsItem *parent = nullptr);
    ~EditorImageItem() override;

    // ---- image and overlay ----
    void setImage(const QImage &image);
    QImage qImage() const { return mImage; }
    QRectF imageRect() const { return mImageRect; }
    QPainterPath imageClipPath() const { return mClipPath; }
    QRectF pathRect() const { return mPathRect; }
    QPainterPath strokePath() const { return mStrokePath; }
    // The reduced copy of the image at the last paint's zoom level (made now when
    // missing), with its factor in *scale; a null image and 0 while the view shows
    // the picture at more than half size.
    QImage scaledImage(double *scale = nullptr);
    // Does not repaint.
    void setOverlayImage(const QImage &image, int mode);
    void setOverlayPosition(double position);
    void clearOverlayImage();
    QImage overlayImage() const { return mOverlayImage; }
    int overlayMode() const { return mOverlayMode; }
    double overlayPosition() const { return mOverlayPosition; }

    // ---- geometry ----
    QRectF boundingRect() const override;
    // The extent the decoration gives an image of rect at full resolution.
    QRectF boundingRectFor(const QRectF &imageRect);
    QMargins calculateMargins(const QRectF &rect, double pixelScale) const;
    QRectF calculateBoundingRect(const QRectF &imageRect, const QRectF &pathRect, const QRectF &shadowRect,
                                 const QRectF &frameRect, double pixelScale) const;
    void calculatePath(const QRectF &rect, QPainterPath &clipPath, QPainterPath &strokePath, QRectF &pathRect) const;
    int calculateShadowDistance(const QRectF &rect, double pixelScale) const;
    int calculateShadowBlurRadius(const QRectF &rect, double pixelScale) const;
    QRectF calculateShadowRect(const QRectF &rect, int distance, int blurRadius) const;
    void updatePath();

    // ---- rebuilding ----
    // Drops the shadow and makes it again: at once, or after 500 ms without a
    // further call on the generator's thread.
    void updateShadow(bool immediate);
    // The next setImage() makes the shadow again even when the size stays.
    void invalidateShadow();
    void updateFrameImage();
    void updateFrameBackground();
    void clearTextureCache();
    QRectF shadowRect() const { return mShadowRect; }
    QImage shadowImage() const { return mShadowImage; }
    bool isShadowPending() const;

    // ---- decoration ----
    int decorationMode() const { return mDecorationMode; }
    void setDecorationMode(int mode);
    bool decorationEnabled() const { return mDecorationEnabled; }
    void setDecorationEnabled(bool enabled);
    double decorationPixelScale() const { return mDecorationPixelScale; }
    void setDecorationPixelScale(double scale);

    QString borderType() const { return mBorderType; }
    void setBorderType(const QString &type);
    QMargins margins() const { return mMargins; }
    QString marginsUnit() const { return mMarginsUnit; }
    void setMargins(const QMargins &margins, const QString &unit);
    int roundType() const { return mRoundType; }
    int roundAmount() const { return mRoundAmount; }
    int roundCorners() const { return mRoundCorners; }
    void setRound(int type, int amount, int corners);
    int strokeType() const { return mStrokeType; }
    int strokeAmount() const { return mStrokeAmount; }
    void setStroke(int type, int amount);
    QColor strokeColor() const { return mStrokeColor; }
    void setStrokeColor(const QColor &color);
    CoBrush backgroundBrush() const { return mBackgroundBrush; }
    void setBackgroundBrush(const CoBrush &brush);

    bool shadowEnabled() const { return mShadowEnabled; }
    void setShadowEnabled(bool enabled);
    int shadowDistance() const { return mShadowDistance; }
    QString shadowDistanceUnit() const { return mShadowDistanceUnit; }
    void setShadowDistance(int distance, const QString &unit);
    int shadowAngle() const { return mShadowAngle; }
    void setShadowAngle(int angle);
    int shadowBlurRadius() const { return mShadowBlurRadius; }
    QString shadowBlurRadiusUnit() const { return mShadowBlurRadiusUnit; }
    void setShadowBlurRadius(int radius, const QString &unit);
    QColor shadowColor() const { return mShadowColor; }
    void setShadowColor(const QColor &color);

    QString shapeFile() const { return mShapeFile; }
    void setShapeFile(const QString &file);
    QString shapeSelectedFile() const { return mShapeSelectedFile; }
    void setShapeSelectedFile(const QString &file);
    int shapeStretch() const { return mShapeStretch; }
    void setShapeStretch(int stretch);
    CoBrush shapeBrush() const { return mShapeBrush; }
    void setShapeBrush(const CoBrush &brush);
    int shapeMargin() const { return mShapeMargin; }
    void setShapeMargin(int margin);
    int shapeBackgroundMode() const { return mShapeBackgroundMode; }
    void setShapeBackgroundMode(int mode);
    QTransform shapeTransform() const { return mShapeTransform; }
    void flipShape(bool horizontal);
    // Whether the applied shape file, a file of the bundle's shapes folder, was
    // loaded as an SVG.
    bool isShapeValid() const;

    QString frameFile() const { return mFrameFile; }
    void setFrameFile(const QString &file);
    QString frameSelectedFile() const { return mFrameSelectedFile; }
    void setFrameSelectedFile(const QString &file);
    void setFrameData(const QString &file, const QImage &image, const QVariantMap &data);
    QImage frameImage() const { return mFrameImage; }
    QRectF frameRect() const { return mFrameRect; }
    QRectF cropRect() const { return mCropRect; }
    int zOrder() const { return mZOrder; }
    QString backgroundFile() const { return mBackgroundFile; }
    int frameBackgroundMode() const { return mFrameBackgroundMode; }
    void setFrameBackgroundMode(int mode);
    CoBrush frameBackgroundBrush() const { return mFrameBackgroundBrush; }
    void setFrameBackgroundBrush(const CoBrush &brush);

    // ---- reset, state and restore ----
    void resetDecoration();
    // {"decoration": the decoration map, with the selected shape or frame file in
    // place of the applied one when selected}. Where nothing was picked (a list
    // shown with its entry already ticked, an item restored from a map), the applied
    // file stands: the picture shows it.
    QVariant state(bool selected) const;
    // The decoration map with the selected files (the applied ones where none is
    // selected).
    QVariant saveDecoration() const;
    // immediate makes the shadow at once instead of after the quiet period.
    void restoreState(const QVariant &state, bool immediate);
    void restoreDecoration(const QVariant &decoration, bool immediate);

    // ---- copies and holders ----
    // A detached copy owned by the caller; with the shadow made at once when asked.
    EditorImageItem *clone(bool withShadow) const;
    // A holder owned by parent that follows the item's image.
    IMG::Holder *createImageHolder(QObject *parent);

    // The item at full resolution, decoration included, in a premultiplied ARGB
    // image of its bounding rectangle rounded out to whole pixels (transparent where
    // nothing is drawn), painted in row bands on every core where the decoration
    // allows. Null, with the reason in *error, when the image is null, the extent
    // holds more than kMaxRenderPixels or memory runs short.
    enum RenderError { RenderOk = 0, RenderNoImage, RenderTooLarge, RenderOutOfMemory };
    QImage renderImage(RenderError *error = nullptr);
    // Whether a render of an extent (item coordinates) is allowed.
    static bool isRenderable(const QRectF &extent);

    using GraphicsObject::paint;
    void paint(QPainter *painter, const QRectF &exposed) override;

Q_SIGNALS:
    void imageChanged(QImage image);
    void marginsChanged();

private Q_SLOTS:
    void onShadowTimeout();
    void onShadowGenerated(QImage image);

private:
    enum class Draw { View, Render };
    // What one paint reads that render threads must not share: the paths, whose
    // caches fill in lazily, and the fills, which lay textures out on first use.
    struct PaintParts {
        QPainterPath clip;
        QPainterPath stroke;
        CoBrush background;
        CoBrush shape;
        CoBrush frameBackground;
    };
    // Copies of the item's parts; detached ones share no data with the item.
    PaintParts _paintParts(bool detached) const;

    void _paint(QPainter *painter, const QRectF &exposed, Draw draw, PaintParts &parts);
    void paintShape(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush);
    void paintFrameBackground(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush);
    void paintFrame(QPainter *painter, const QRectF &rect, bool useScaled);
    void paintOverlay(QPainter *painter, const QRectF &rect, bool useScaled);
    void paintTexture(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush);
    void paintTextureFill(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush);
    // The texture brush of qb drawn from its reduced copy when useScaled and one exists.
    QBrush _textureBrush(const QBrush &qb, bool useScaled);
    bool _canRenderInBands() const;

    // What a decoration setter does after storing, while its mode is shown.
    enum Effect { Geometry = 1, Paths = 2, Texture = 4, FrameImage = 8, Shadow = 16, Signal = 32 };
    // Runs store; while active (the setter's mode is shown), announces the geometry
    // change first and afterwards rebuilds what effects name, repaints and signals.
    void _change(bool active, int effects, const std::function<void()> &store);

    QVariantMap _saveDecoration(bool selected) const;
    void _restoreDecoration(const QVariant &value);
    void _rebuildDecoration(bool immediate);
    void _repaint();
    void _dropFrameCopy();
    void _shadowRequest(QRectF &rect, int &blurRadius) const;
    static void _loadSvg(QSvgRenderer *renderer, const QString &path);
    // Loads a shape file only when it lies below the bundle's shapes folder; any
    // other path leaves the renderer invalid (the item keeps the text it was given).
    static void _loadShape(QSvgRenderer *renderer, const QString &file);

    // image and geometry
    QImage mImage;
    QRectF mImageRect;
    QRectF mPathRect;
    QPainterPath mClipPath;
    QPainterPath mStrokePath;

    // decoration
    int mDecorationMode = 0;
    bool mDecorationEnabled = true;
    double mDecorationPixelScale = 1.0;
    QString mBorderType;
    QMargins mMargins;
    QString mMarginsUnit = QStringLiteral("%");
    int mRoundType = 0;
    int mRoundAmount = 0;
    int mRoundCorners = 15;
    int mStrokeType = 0;
    int mStrokeAmount = 0;
    QColor mStrokeColor = QColor(255, 255, 255, 255);
    CoBrush mBackgroundBrush = CoBrush(QColor(255, 255, 255), QString(), 0);
    bool mShadowEnabled = false;
    int mShadowDistance = 10;
    QString mShadowDistanceUnit = QStringLiteral("%");
    int mShadowAngle = 45;
    int mShadowBlurRadius = 10;
    QString mShadowBlurRadiusUnit = QStringLiteral("%");
    QColor mShadowColor = QColor(0, 0, 0, 255);
    QString mShapeFile;
    QString mShapeSelectedFile;
    int mShapeStretch = 2;
    CoBrush mShapeBrush = CoBrush(QColor(255, 255, 255), QString(), 255);
    int mShapeMargin = 10;
    int mShapeBackgroundMode = 0;
    QTransform mShapeTransform;
    QString mFrameFile;
    QString mFrameSelectedFile;
    QImage mFrameImage;
    QRectF mFrameRect;
    QRectF mCropRect;
    int mZOrder = 1;
    int mFrameBackgroundMode = 0;
    CoBrush mFrameBackgroundBrush = CoBrush(QColor(255, 255, 255), QString(), 255);
    QString mBackgroundFile;

    // shadow, overlay and caches
    QRectF mShadowRect;
    QImage mShadowImage;
    bool mShadowInvalid = false;
    bool mShadowRequested = false;
    QTimer *mShadowTimer = nullptr;
    EditorShadowGenerator *mShadowGenerator = nullptr;
    QImage mOverlayImage;
    int mOverlayMode = 1;
    double mOverlayPosition = 0.0;
    ScaledImageHolder mScaledImageHolder;
    QSvgRenderer *mShapeRenderer = nullptr;
    QSvgRenderer *mBackgroundRenderer = nullptr;
};
